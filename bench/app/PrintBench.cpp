// Printing a long manual to a PDF file ("Save as PDF") through the printing path, its pages rendered by
// the application's document workers: on several workers at once, rendering ahead while earlier pages
// are drawn ("ms"), against the road printing took before, each page rendered on the document's worker
// and drawn before the next was asked for ("serial_ms"), alternating in the same iterations. Both write
// the same file at the same resolution (the PDF printer's, capped at 300 dpi). "peak_mb" and
// "serial_peak_mb" are this process's peak resident memory during each job (the rendered pages are held
// here, the workers' own memory is not counted).
#include "app/Printing/QtPrinting.h"
#include "bench/common/UnpackedManual.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PageImage.h"
#include "engine/worker/PdfWorkerPool.h"
#include "engine/worker/PdfWorkerStarters.h"

#include <QFile>
#include <QFuture>
#include <QGuiApplication>
#include <QPromise>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>

namespace {

using namespace quorin::pdfengine::worker;
using lumivelle::printing::PagesRenderer;
using lumivelle::printing::PageTake;
using lumivelle::printing::PrinterSettings;
using lumivelle::printing::PrintRequest;
using lumivelle::printing::PrintScale;
using Clock = std::chrono::steady_clock;

// The pages printed: the first 60 of the manual, enough for every helper worker.
constexpr int pageCount = 60;

// Forgets this process's peak resident memory, so that PeakMegabytes tells the peak from now on.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double PeakMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024;
        }
    }
    return 0;
}

// The pages drawn so far, which a render one page at a time waits for.
class Drawn
{
public:
    void Report(int sent)
    {
        m_count = sent;
        std::exchange(m_change, Started())->finish();
    }
    [[nodiscard]] QCoro::Task<> WaitForAsync(int count)
    {
        while (m_count < count) {
            QFuture<void> changed = m_change->future();
            co_await changed;
        }
    }

private:
    static std::shared_ptr<QPromise<void>> Started()
    {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        return promise;
    }
    int m_count = 0;
    std::shared_ptr<QPromise<void>> m_change = Started();
};

// The road before: each page's pixels from the document's own worker, handed over, drawn, then the next.
QCoro::Task<> RenderOneByOneAsync(std::shared_ptr<IRemotePdfDocument> document, std::vector<PdfPageRender> pages,
    PageTake take, std::shared_ptr<Drawn> drawn, std::stop_token stop)
{
    for (std::size_t index = 0; index < pages.size(); ++index) {
        const PdfPageRender &page = pages[index];
        QByteArray pixels = co_await document->RenderAsync(page.Page, page.Width, page.Height, page.QuarterTurns, stop);
        co_await take(index, PageImage::FromBgra(std::move(pixels), page.Width, page.Height), {});
        co_await drawn->WaitForAsync(static_cast<int>(index + 1));
    }
}

QCoro::Task<> PrintAsync(PagesRenderer render, std::vector<quorin::pdfengine::PdfPageSize> sizes, QString output,
    std::shared_ptr<Drawn> drawn)
{
    PrinterSettings letter;
    letter.PaperSize = QPageSize(QPageSize::Letter);
    PrintRequest request {QString(), letter, {}, PrintScale::Fit};
    for (int page = 0; page < pageCount; ++page) {
        request.Pages.push_back(page);
    }
    co_await lumivelle::printing::QtPrinting::PrintAsync(
        std::move(request), QStringLiteral("manual.pdf"), std::move(sizes), std::move(render),
        [drawn](int sent) { drawn->Report(sent); }, {}, std::move(output));
}

// One job, timed, with its peak memory.
double Timed(const PagesRenderer &render, const std::vector<quorin::pdfengine::PdfPageSize> &sizes,
    const QString &output, const std::shared_ptr<Drawn> &drawn, double &peak)
{
    ResetPeak();
    const Clock::time_point start = Clock::now();
    QCoro::waitFor(PrintAsync(render, sizes, output, drawn));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    peak = std::max(peak, PeakMegabytes());
    QFile::remove(output);
    return seconds;
}

void PrintToPdf(benchmark::State &state)
{
    static const vellix::bench::UnpackedManual file;
    const QString output = file.Dir.filePath(QStringLiteral("printed.pdf"));
    const auto pool = PdfWorkerPool::Create(
        PdfWorkerStarters::Process(QCoreApplication::applicationDirPath() + QStringLiteral("/vellix-worker")));
    QCoro::waitFor(pool->StartAsync());
    const std::shared_ptr<IRemotePdfDocument> document = QCoro::waitFor(pool->OpenAsync(file.Path));
    const std::vector<quorin::pdfengine::PdfPageSize> sizes = document->PageSizes();
    const PagesRenderer several
        = [pool, document](std::vector<PdfPageRender> pages, PageTake take, std::stop_token stop) {
              return pool->RenderPagesAsync(document, std::move(pages), std::move(take), std::move(stop));
          };
    double severalTotal = 0;
    double serialTotal = 0;
    double severalPeak = 0;
    double serialPeak = 0;
    for (auto _ : state) {
        auto drawn = std::make_shared<Drawn>();
        const PagesRenderer oneByOne
            = [document, drawn](std::vector<PdfPageRender> pages, PageTake take, std::stop_token stop) {
                  return RenderOneByOneAsync(document, std::move(pages), std::move(take), drawn, std::move(stop));
              };
        const double serial = Timed(oneByOne, sizes, output, drawn, serialPeak);
        const double ours = Timed(several, sizes, output, std::make_shared<Drawn>(), severalPeak);
        serialTotal += serial;
        severalTotal += ours;
        state.SetIterationTime(ours);
    }
    QCoro::waitFor(document->DisposeAsync());
    QCoro::waitFor(pool->DisposeAsync());
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["ms"] = 1000 * severalTotal / iterations;
    state.counters["serial_ms"] = 1000 * serialTotal / iterations;
    state.counters["ratio"] = severalTotal / serialTotal;
    state.counters["peak_mb"] = severalPeak;
    state.counters["serial_peak_mb"] = serialPeak;
    state.counters["memory_ratio"] = severalPeak / serialPeak;
}

} // namespace

BENCHMARK(PrintToPdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv); // the printing's painter needs the GUI's fonts and image formats
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
