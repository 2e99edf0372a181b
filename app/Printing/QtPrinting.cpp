#include "app/Printing/QtPrinting.h"

#include "app/Printing/QtPrinterBackend.h"
#include "platform/core/Errors.h"
#include "platform/core/RunOnPool.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <exception>

namespace lumivelle::printing::QtPrinting {

using quorin::core::IOException;
using quorin::pdfengine::PdfPageSize;
using quorin::pdfengine::worker::PdfPageRender;

namespace {

constexpr int submitTimeoutMs = 120000;

IOException NotAccepted()
{
    return IOException(QStringLiteral("The printer did not accept the document."));
}

// A job being drawn into its spool file. The steps run on the thread pool, strictly one after another;
// a session dropped before Finish leaves a partial spool that nobody submits.
class SpoolSession
{
public:
    explicit SpoolSession(std::unique_ptr<QPrinter> device)
        : m_device(std::move(device))
    { }
    SpoolSession(const SpoolSession &) = delete;
    SpoolSession &operator=(const SpoolSession &) = delete;
    ~SpoolSession()
    {
        if (m_painter.isActive()) {
            m_painter.end();
        }
    }

    void Start(const QString &documentName, const QString &file)
    {
        m_device->setDocName(documentName);
        m_device->setOutputFileName(file);
        if (!m_painter.begin(m_device.get())) {
            throw NotAccepted();
        }
        // Stretching the raster up to the device smooths it, as a printer driver's halftoning would.
        m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    }

    [[nodiscard]] PaperGeometry Paper() const { return QtPrinterBackend::PaperOf(*m_device); }

    void Draw(bool newSheet, QImage image, const PagePlacement &placement)
    {
        if (newSheet && !m_device->newPage()) {
            throw IOException(QStringLiteral("The printer did not accept a page."));
        }
        // Drawn as the worker's premultiplied pixels always are, whatever image the renderer made of them.
        if (image.format() != QImage::Format_ARGB32_Premultiplied) {
            image.convertTo(QImage::Format_ARGB32_Premultiplied);
        }
        // The painter's origin is the printable area's top-left corner, where the placement counts from.
        m_painter.drawImage(QRect(placement.X, placement.Y, placement.Width, placement.Height), image);
    }

    void Finish()
    {
        if (!m_painter.end()) {
            throw IOException(QStringLiteral("The printer did not finish the document."));
        }
    }

private:
    std::unique_ptr<QPrinter> m_device;
    QPainter m_painter; // declared after the device: it ends before the device goes
};

void Submit(const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("lp"));
    if (program.isEmpty()) {
        throw NotAccepted();
    }
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(submitTimeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        throw NotAccepted();
    }
}

void Deliver(const QString &spool, const QString &outputFile)
{
    QFile::remove(outputFile);
    if (!QFile::copy(spool, outputFile)) {
        throw IOException(QStringLiteral("The printer did not finish the document."));
    }
}

// The request's pages as they are rendered (at the paper's resolution capped at MaxDpi: the painter
// stretches the raster to the device) and placed on their sheets, in the request's order.
struct JobPages {
    std::vector<PdfPageRender> Renders;
    std::vector<PagePlacement> Placements;
};

JobPages PlanPages(const PrintRequest &request, const std::vector<PdfPageSize> &sizes, const PaperGeometry &paper)
{
    const double renderScale = std::min(1.0, static_cast<double>(MaxDpi) / std::max(paper.Dpi, 1));
    JobPages pages;
    for (const int index : request.Pages) {
        const PagePlacement placement
            = PrintLayout::Place(sizes[index], paper.PrintableWidth, paper.PrintableHeight, paper.Dpi, request.Scale);
        pages.Renders.push_back({index, std::max(1, PrintLayout::Truncate(placement.Width * renderScale)),
            std::max(1, PrintLayout::Truncate(placement.Height * renderScale)), placement.Turned ? 1 : 0});
        pages.Placements.push_back(placement);
    }
    return pages;
}

// Draws each page into the session as the renderer hands it over, in order, reporting each; a page out of
// order, of another size or missing is a page the printer cannot get.
QCoro::Task<> DrawAsync(PagesRenderer render, std::shared_ptr<SpoolSession> session, JobPages pages,
    PrintProgress progress, std::stop_token stop)
{
    const auto drawn = std::make_shared<std::size_t>(0);
    const PageTake draw
        = [session, pages, progress, drawn, stop](std::size_t index, QImage image, std::stop_token) -> QCoro::Task<> {
        if (stop.stop_requested()) {
            throw quorin::core::OperationCanceledException();
        }
        if (index != *drawn || image.size() != QSize(pages.Renders[index].Width, pages.Renders[index].Height)) {
            throw IOException(QStringLiteral("The page could not be sent to the printer."));
        }
        co_await quorin::core::RunOnPool([session, image = std::move(image), placement = pages.Placements[index],
                                             index] { session->Draw(index > 0, image, placement); });
        ++*drawn;
        if (progress) {
            progress(static_cast<int>(*drawn));
        }
    };
    co_await render(pages.Renders, draw, stop);
    if (*drawn != pages.Renders.size()) {
        throw IOException(QStringLiteral("The page could not be sent to the printer."));
    }
}

QString SidesOption(PrintDuplex duplex)
{
    switch (duplex) {
    case PrintDuplex::LongEdge:
        return QStringLiteral("sides=two-sided-long-edge");
    case PrintDuplex::ShortEdge:
        return QStringLiteral("sides=two-sided-short-edge");
    case PrintDuplex::OneSided:
        break;
    }
    return QStringLiteral("sides=one-sided");
}

} // namespace

std::unique_ptr<QPrinter> CreateSpool(const QString &printer, const std::optional<PrinterSettings> &settings)
{
    auto spool = std::make_unique<QPrinter>(QPrinter::HighResolution);
    spool->setOutputFormat(QPrinter::PdfFormat);
    if (printer.isEmpty()) {
        if (settings) {
            spool->setPageSize(settings->PaperSize);
            spool->setPageOrientation(settings->PaperOrientation);
        }
        // A file has no border that a printer cannot reach: the whole sheet is printable.
        spool->setPageMargins(QMarginsF(0, 0, 0, 0));
        if (settings && settings->Resolution && *settings->Resolution > 0) {
            spool->setResolution(*settings->Resolution);
        }
        return spool;
    }
    const std::unique_ptr<QPrinter> queue = QtPrinterBackend::CreatePrinter(printer, settings);
    if (!queue || !queue->isValid()) {
        return nullptr;
    }
    spool->setResolution(queue->resolution());
    spool->setPageLayout(queue->pageLayout());
    return spool;
}

QStringList SubmitArguments(const QString &printer, const std::optional<PrinterSettings> &settings,
    const QString &documentName, const QString &spoolFile)
{
    QStringList arguments {QStringLiteral("-d"), printer, QStringLiteral("-t"), documentName};
    if (settings) {
        arguments << QStringLiteral("-n")
                  << QString::number(std::clamp(settings->Copies, 1, PrinterSettings::MaxCopies))
                  << QStringLiteral("-o")
                  << (settings->Collate ? QStringLiteral("collate=true") : QStringLiteral("collate=false"))
                  << QStringLiteral("-o") << SidesOption(settings->Duplex) << QStringLiteral("-o")
                  << (settings->Color ? QStringLiteral("print-color-mode=color")
                                      : QStringLiteral("print-color-mode=monochrome"));
        // The spool is laid out on this paper; the queue must take it from the same tray size.
        if (settings->PaperSize.id() != QPageSize::Custom) {
            arguments << QStringLiteral("-o") << QStringLiteral("media=") + settings->PaperSize.key();
        }
        if (settings->Source) {
            arguments << QStringLiteral("-o") << QStringLiteral("InputSlot=") + *settings->Source;
        }
        if (settings->Resolution) {
            arguments << QStringLiteral("-o") << QStringLiteral("Resolution=%1dpi").arg(*settings->Resolution);
        }
    }
    // The file comes after "--", so that no name is ever read as an option.
    arguments << QStringLiteral("--") << spoolFile;
    return arguments;
}

QCoro::Task<> PrintAsync(PrintRequest request, QString documentName, std::vector<PdfPageSize> sizes,
    PagesRenderer render, PrintProgress progress, std::stop_token stop, std::optional<QString> outputFile)
{
    if (request.Pages.empty()) {
        co_return; // an empty job would come out of the printer as one blank sheet
    }
    if (!outputFile) {
        outputFile = request.OutputFile;
    }
    if (request.Printer.isEmpty() && !outputFile) {
        throw NotAccepted(); // the PDF printer needs a file to write
    }
    for (const int index : request.Pages) {
        if (index < 0 || static_cast<size_t>(index) >= sizes.size()) {
            throw quorin::core::ArgumentOutOfRangeException(QStringLiteral("request.Pages"));
        }
    }
    const auto spoolFolder = std::make_shared<QTemporaryDir>(); // private (0700), removed with its spool
    if (!spoolFolder->isValid()) {
        throw NotAccepted();
    }
    const QString spoolFile = spoolFolder->filePath(QStringLiteral("job.pdf"));
    const std::shared_ptr<SpoolSession> session
        = co_await quorin::core::RunOnPool([printer = request.Printer, settings = request.Settings, documentName,
                                               spoolFile]() -> std::shared_ptr<SpoolSession> {
              std::unique_ptr<QPrinter> device = CreateSpool(printer, settings);
              if (!device) {
                  throw IOException(QStringLiteral("The printer \"%1\" cannot be reached.").arg(printer));
              }
              auto started = std::make_shared<SpoolSession>(std::move(device));
              started->Start(documentName, spoolFile);
              return started;
          });

    co_await DrawAsync(
        std::move(render), session, PlanPages(request, sizes, session->Paper()), std::move(progress), stop);
    co_await quorin::core::RunOnPool([session] { session->Finish(); });
    if (outputFile) {
        co_await quorin::core::RunOnPool([spoolFile, target = *outputFile] { Deliver(spoolFile, target); });
        co_return;
    }
    co_await quorin::core::RunOnPool([arguments = SubmitArguments(request.Printer, request.Settings, documentName,
                                          spoolFile)] { Submit(arguments); });
}

} // namespace lumivelle::printing::QtPrinting
