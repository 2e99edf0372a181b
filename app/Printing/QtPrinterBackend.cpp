#include "app/Printing/QtPrinterBackend.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>

namespace lumivelle::printing {

namespace {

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

int Pixels(double value)
{
    return static_cast<int>(std::lround(value));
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
    const QString fallback = QPrinterInfo::defaultPrinterName();
    if (!fallback.isEmpty()) {
        list.Default = fallback;
    }
    return list;
}

std::optional<PrinterSettings> QtPrinterBackend::DefaultSettings(const QString &printer) const
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    if (info.isNull()) {
        return std::nullopt;
    }
    PrinterSettings settings;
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
    const std::unique_ptr<QPrinter> device = CreatePrinter(printer, settings);
    if (!device || !device->isValid()) {
        return std::nullopt;
    }
    return PaperOf(*device);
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

void QtPrinterBackend::Configure(QPrinter &printer, const PrinterSettings &settings)
{
    printer.setPageSize(settings.PaperSize);
    printer.setPageOrientation(settings.PaperOrientation);
    printer.setCopyCount(std::clamp(settings.Copies, 1, PrinterSettings::MaxCopies));
    printer.setCollateCopies(settings.Collate);
    printer.setColorMode(settings.Color ? QPrinter::Color : QPrinter::GrayScale);
    printer.setDuplex(ToQt(settings.Duplex));
}

PaperGeometry QtPrinterBackend::PaperOf(const QPrinter &printer)
{
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF printable = printer.pageRect(QPrinter::DevicePixel);
    return PaperGeometry {Pixels(paper.width()), Pixels(paper.height()), Pixels(printable.x()), Pixels(printable.y()),
        Pixels(printable.width()), Pixels(printable.height()), printer.resolution()};
}

} // namespace lumivelle::printing
