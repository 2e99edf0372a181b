// Recognising eight scanned-like pages through a worker and the real Tesseract, once with as many pages
// at a time as the run allows on this machine and once one page at a time. The figures to read are the
// pages per minute of both and "gain", their ratio; absolute times on shared machines are noise.
#include "engine/ocr/PdfOcrRunner.h"
#include "engine/ocr/TesseractOcr.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfWorkerClient.h"
#include "engine/worker/PdfWorkerStarters.h"

#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QThread>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <chrono>
#include <numeric>

namespace {

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::ocr;
using Clock = std::chrono::steady_clock;

constexpr int Pages = 8;
constexpr int ScanDpi = 200;

const QString Paragraph = QStringLiteral(
    "The committee met on Tuesday to review the quarterly accounts. Income from subscriptions rose by "
    "four per cent, while printing costs fell after the move to the new supplier. The treasurer asked "
    "members to settle outstanding invoices before the end of the month, and the secretary will circulate "
    "the revised schedule of meetings together with the minutes of this session.");

// Eight letter pages, each a picture of a few paragraphs and nothing else.
void WriteScannedDocument(const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF());
    writer.setResolution(ScanDpi);
    QPainter pdf(&writer);
    for (int page = 0; page < Pages; ++page) {
        QImage scan(1700, 2200, QImage::Format_Grayscale8);
        scan.fill(Qt::white);
        {
            QPainter painter(&scan);
            QFont font(QStringLiteral("DejaVu Serif"));
            font.setPixelSize(34);
            painter.setFont(font);
            const QString text = QStringLiteral("Page %1\n\n").arg(page + 1) + Paragraph + u'\n' + Paragraph;
            painter.drawText(QRect(180, 200, 1340, 1800), Qt::TextWordWrap, text);
        }
        if (page > 0) {
            writer.newPage();
        }
        pdf.drawImage(QRect(0, 0, scan.width(), scan.height()), scan);
    }
}

// Waits for a task in a local loop; a failure ends the benchmark.
template<typename T>
T Await(QCoro::Task<T> task)
{
    try {
        return QCoro::waitFor(std::move(task));
    } catch (const std::exception &error) {
        qFatal("%s", error.what());
    }
}

double PagesPerMinute(const std::shared_ptr<worker::IRemotePdfDocument> &document, const QString &program,
    const QString &models, int pagesAtOnce)
{
    std::vector<int> pages(Pages);
    std::iota(pages.begin(), pages.end(), 0);
    const Clock::time_point start = Clock::now();
    const OcrRunResult result = Await(PdfOcrRunner::RunAsync(document, program, models,
        OcrRunRequest(pages, OcrOptions({QStringLiteral("eng")}, 300, 3), true), {}, {}, pagesAtOnce));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (result.WithText().size() != Pages) {
        qFatal("Some pages were not recognised");
    }
    return 60.0 * Pages / seconds;
}

void RecognizeScannedPages(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scanned.pdf"));
    WriteScannedDocument(path);
    const std::optional<QString> program = TesseractOcr::Locate();
    if (!program) {
        qFatal("Tesseract is not installed");
    }
    const QString models = dir.filePath(QStringLiteral("models"));
    const auto client = worker::PdfWorkerClient::Create(
        worker::PdfWorkerStarters::Process(QCoreApplication::applicationDirPath() + QStringLiteral("/vellix")));
    const auto document = Await(client->OpenAsync(path));
    const int gate = PdfOcrRunner::PagesAtOnce(QThread::idealThreadCount());
    double gated = 0;
    double single = 0;
    for (auto _ : state) {
        gated = PagesPerMinute(document, *program, models, gate);
        single = PagesPerMinute(document, *program, models, 1);
    }
    state.counters["pages_at_once"] = gate;
    state.counters["gate_pages_per_minute"] = gated;
    state.counters["single_pages_per_minute"] = single;
    state.counters["gain"] = gated / single;
    Await(document->DisposeAsync());
    Await(client->DisposeAsync());
}

} // namespace

BENCHMARK(RecognizeScannedPages)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv); // fonts for the scanned pages; PDFium beside the program
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
