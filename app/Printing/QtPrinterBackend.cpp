/*
 * Answers questions about printers by asking Qt's printer classes, and the lpoptions program for
 * what is read from the driver's own listing. An empty printer name stands for printing to a PDF
 * file and takes its own branch, with fixed options and a sheet that is printable to its edges.
 * For a named queue, the settings are written into a QPrinter, and the sheet's geometry is read
 * back from that device, so layout and job rest on the same configuration. An unknown queue yields
 * an empty result and not an exception.
 */
#include "app/Printing/QtPrinterBackend.h"

#include "app/Printing/QtPrinting.h"

#include <QLocale>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace lumivelle::printing {

namespace {

// One-sided leaves the switch and shares the final return, which also covers a value outside the
// enumeration.
QPrinter::DuplexMode ToQt(PrintDuplex duplex)
{
    switch (duplex) {
    case PrintDuplex::LongEdge:
        return QPrinter::DuplexLongSide;
    case PrintDuplex::ShortEdge:
        return QPrinter::DuplexShortSide;
    case PrintDuplex::OneSided:
        break;
    }
    return QPrinter::DuplexNone;
}

// Qt's automatic mode has no counterpart in PrintDuplex and becomes one-sided, like no duplex at
// all.
PrintDuplex FromQt(QPrinter::DuplexMode mode)
{
    switch (mode) {
    case QPrinter::DuplexLongSide:
        return PrintDuplex::LongEdge;
    case QPrinter::DuplexShortSide:
        return PrintDuplex::ShortEdge;
    default:
        return PrintDuplex::OneSided;
    }
}

// Rounds to the nearest pixel: 4958.5 becomes 4959, where a plain cast would give 4958.
int Pixels(double value)
{
    return static_cast<int>(std::lround(value));
}

// The longest wait for lpoptions to finish, in milliseconds; the calling thread is blocked
// meanwhile.
constexpr int listingTimeoutMs = 10000;

// The paper a document is usually printed on where the user lives.
QPageSize LocalPaper()
{
    // Only the US system selects Letter; the UK's imperial system is a separate value in Qt and
    // gets A4.
    return QPageSize(
        QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4);
}

// What the PDF printer offers: the common office sizes, and a lower resolution for smaller files.
PrinterOptions PdfPrinterOptions()
{
    // Sources stays empty, so the sheet offers just the printer default there.
    PrinterOptions options;
    for (const QPageSize::PageSizeId id : {QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::B5,
             QPageSize::Letter, QPageSize::Legal, QPageSize::Tabloid, QPageSize::Executive}) {
        options.PaperSizes.emplace_back(id);
    }
    options.Resolutions = {150, QtPrinting::MaxDpi};
    return options;
}

// The queue's driver options as the print system lists them; empty when it has no driver description
// (a raw queue) or does not answer. The queue's name is one argument of its own, never read by a shell.
QString DriverOptionListing(const QString &printer)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("lpoptions"));
    if (program.isEmpty()) {
        return {};
    }
    QProcess process;
    process.start(program, {QStringLiteral("-p"), printer, QStringLiteral("-l")});
    // Also false when the program could not be started. After a timeout the QProcess destructor
    // kills the process that is still running.
    if (!process.waitForFinished(listingTimeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

PrinterList QtPrinterBackend::ListPrinters() const
{
    PrinterList list;
    for (const QString &name : QPrinterInfo::availablePrinterNames()) {
        if (!name.isEmpty()) {
            list.Names.append(name);
        }
    }
    // Without a default printer the system returns an empty name, and list.Default is left as it
    // was constructed.
    const QString fallback = QPrinterInfo::defaultPrinterName();
    if (!fallback.isEmpty()) {
        list.Default = fallback;
    }
    return list;
}

std::optional<PrinterSettings> QtPrinterBackend::DefaultSettings(const QString &printer) const
{
    // The PDF file has no driver to ask, so everything but the paper keeps the PrinterSettings
    // defaults.
    if (printer.isEmpty()) {
        PrinterSettings file;
        file.PaperSize = LocalPaper();
        return file;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    if (info.isNull()) {
        return std::nullopt;
    }
    PrinterSettings settings;
    // A queue that reports no valid default size keeps the A4 of PrinterSettings.
    if (const QPageSize paper = info.defaultPageSize(); paper.isValid()) {
        settings.PaperSize = paper;
    }
    settings.Color = info.defaultColorMode() != QPrinter::GrayScale;
    settings.Duplex = FromQt(info.defaultDuplexMode());
    return settings;
}

std::optional<PaperGeometry> QtPrinterBackend::Paper(
    const QString &printer, const std::optional<PrinterSettings> &settings) const
{
    if (printer.isEmpty()) {
        // Dereferenced without a check, because CreateSpool returns null only for a named queue.
        return PaperOf(*QtPrinting::CreateSpool(printer, settings));
    }
    const std::unique_ptr<QPrinter> device = CreatePrinter(printer, settings);
    if (!device || !device->isValid()) {
        return std::nullopt;
    }
    return PaperOf(*device);
}

PrinterOptions QtPrinterBackend::Options(const QString &printer) const
{
    if (printer.isEmpty()) {
        return PdfPrinterOptions();
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    if (info.isNull()) {
        return {};
    }
    PrinterOptions options;
    for (const QPageSize &size : info.supportedPageSizes()) {
        if (size.isValid()) {
            options.PaperSizes.push_back(size);
        }
    }
    for (const int dpi : info.supportedResolutions()) {
        if (dpi > 0) {
            options.Resolutions.push_back(dpi);
        }
    }
    // std::unique drops only neighbouring duplicates, so the sort must come first: 600, 300, 600
    // becomes 300, 600.
    std::sort(options.Resolutions.begin(), options.Resolutions.end());
    options.Resolutions.erase(
        std::unique(options.Resolutions.begin(), options.Resolutions.end()), options.Resolutions.end());
    // Runs lpoptions and waits for it, so this call can take as long as listingTimeoutMs. A failed
    // listing leaves the sources empty and the other options intact.
    options.Sources = ChoicesOf(DriverOptionListing(printer), QStringLiteral("InputSlot"));
    return options;
}

// The first line whose keyword matches decides. In "InputSlot/Media Source: *Auto Tray1", the part
// before the colon is cut at the slash to InputSlot, and the rest gives Auto and Tray1.
std::vector<PrinterChoice> QtPrinterBackend::ChoicesOf(const QString &listing, const QString &option)
{
    for (const QString &line : listing.split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QStringLiteral(": "));
        if (colon < 0 || line.left(colon).section(QLatin1Char('/'), 0, 0) != option) {
            continue;
        }
        std::vector<PrinterChoice> choices;
        // Starts two characters on, past the colon and its space; skipping empty parts lets
        // choices stand several spaces apart.
        for (QString key : line.mid(colon + 2).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (key.startsWith(QLatin1Char('*'))) {
                key.remove(0, 1); // the marked choice is the queue's default
            }
            if (!key.isEmpty()) {
                // The listing carries no separate text for a choice, so the keyword is also the
                // name shown.
                choices.push_back(PrinterChoice {key, key});
            }
        }
        return choices;
    }
    return {};
}

std::unique_ptr<QPrinter> QtPrinterBackend::CreatePrinter(
    const QString &printer, const std::optional<PrinterSettings> &settings)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    if (info.isNull()) {
        return nullptr;
    }
    auto device = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (settings) {
        Configure(*device, *settings);
    }
    return device;
}

// Source is not written here: it reaches the queue as the InputSlot option that
// QtPrinting::SubmitArguments builds.
void QtPrinterBackend::Configure(QPrinter &printer, const PrinterSettings &settings)
{
    printer.setPageSize(settings.PaperSize);
    printer.setPageOrientation(settings.PaperOrientation);
    // Clamped again, since settings need not have come through WithChoices.
    printer.setCopyCount(std::clamp(settings.Copies, 1, PrinterSettings::MaxCopies));
    printer.setCollateCopies(settings.Collate);
    printer.setColorMode(settings.Color ? QPrinter::Color : QPrinter::GrayScale);
    printer.setDuplex(ToQt(settings.Duplex));
    // Without a positive value the device keeps the resolution it was created with.
    if (settings.Resolution && *settings.Resolution > 0) {
        printer.setResolution(*settings.Resolution);
    }
}

// The numbers are pixels at the printer's current resolution, which is why that is returned with
// them; a device configured afterwards needs a new reading. A sheet 5000 wide with margins of 100
// gives a printable x of 100 and width of 4800.
PaperGeometry QtPrinterBackend::PaperOf(const QPrinter &printer)
{
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF printable = printer.pageRect(QPrinter::DevicePixel);
    return PaperGeometry {Pixels(paper.width()), Pixels(paper.height()), Pixels(printable.x()), Pixels(printable.y()),
        Pixels(printable.width()), Pixels(printable.height()), printer.resolution()};
}

} // namespace lumivelle::printing
