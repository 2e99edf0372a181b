// The hits of the page in view while the same document's whole search runs, against the same page's hits
// alone, both through the application's document workers (PdfWorkerPool) in the same iterations. The
// document is a 1,000-page file (a manual three times over, made with qpdf). Each iteration starts fresh
// workers, so that no page's text is kept from an earlier one, and searches one page before it is timed. The figures to
// read: "busy_ms", the time to the page's hits while the whole search runs, "alone_ms" the same with nothing else
// running, "ratio" busy over alone, and "whole_ms", the whole search's time (what the page's hits waited for when they
// came with it). Absolute times on shared machines are noise.
#include "bench/common/QtBenchmarkMain.h"
#include "bench/common/UnpackedManual.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfWorkerPool.h"
#include "engine/worker/PdfWorkerStarters.h"

#include <QCoreApplication>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::worker;
using Clock = std::chrono::steady_clock;

const QString word = QStringLiteral("thread");
constexpr int PageCount = 1000;

// The valgrind manual (397 pages) three times over, cut at 1,000 pages.
struct LongFile {
    LongFile()
    {
        (void)vellix::bench::RunForOutput(QStringLiteral("qpdf"),
            {QStringLiteral("--empty"), QStringLiteral("--pages"), Manual.Path, Manual.Path, Manual.Path,
                QStringLiteral("1-206"), QStringLiteral("--"), Path});
    }
    vellix::bench::UnpackedManual Manual;
    QString Path = Manual.Dir.filePath(QStringLiteral("long.pdf"));
};

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

QCoro::Task<double> TimePageHits(std::shared_ptr<IRemotePdfDocument> document, int page)
{
    const Clock::time_point start = Clock::now();
    PdfSearchResult found = co_await document->SearchPagesAsync(word, false, PdfSearchPages::One(page));
    benchmark::DoNotOptimize(found.Hits.data());
    co_return Milliseconds(Clock::now() - start);
}

struct Times {
    double Busy = 0;
    double Whole = 0;
};

// The page's hits while the whole search runs, and the whole search's time.
QCoro::Task<Times> TimeWhileSearching(std::shared_ptr<IRemotePdfDocument> document, int page)
{
    const Clock::time_point start = Clock::now();
    QCoro::Task<PdfSearchResult> whole = document->SearchAsync(word, false);
    Times times;
    times.Busy = co_await TimePageHits(document, page);
    if (whole.isReady()) {
        qFatal("The whole search ended before the page's hits came");
    }
    PdfSearchResult found = co_await std::move(whole);
    benchmark::DoNotOptimize(found.Hits.data());
    times.Whole = Milliseconds(Clock::now() - start);
    co_return times;
}

void PageHitsWhileSearching(benchmark::State &state)
{
    static const LongFile file;
    double busy = 0;
    double alone = 0;
    double whole = 0;
    int page = PageCount / 2;
    for (auto _ : state) {
        state.PauseTiming();
        const auto pool = PdfWorkerPool::Create(
            PdfWorkerStarters::Process(QCoreApplication::applicationDirPath() + QStringLiteral("/vellix-worker")));
        const std::shared_ptr<IRemotePdfDocument> document = QCoro::waitFor(pool->OpenAsync(file.Path));
        if (document->PageCount() != PageCount) {
            qFatal("The long file has %d pages", document->PageCount());
        }
        QCoro::waitFor(pool->LongWork()->StartAsync());
        (void)QCoro::waitFor(TimePageHits(document, 0)); // a worker's first search readies its text reading
        state.ResumeTiming();
        const Times times = QCoro::waitFor(TimeWhileSearching(document, page));
        busy += times.Busy;
        whole += times.Whole;
        alone += QCoro::waitFor(TimePageHits(document, page + 1));
        page += 2;
        state.PauseTiming();
        QCoro::waitFor(document->DisposeAsync());
        QCoro::waitFor(pool->DisposeAsync());
        state.ResumeTiming();
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["busy_ms"] = busy / iterations;
    state.counters["alone_ms"] = alone / iterations;
    state.counters["whole_ms"] = whole / iterations;
    state.counters["ratio"] = alone > 0 ? busy / alone : 0;
    std::printf("page hits while the whole search runs: %.1f ms against %.1f ms alone (ratio %.2f); the whole "
                "search took %.1f ms\n",
        busy / iterations, alone / iterations, alone > 0 ? busy / alone : 0, whole / iterations);
}

} // namespace

BENCHMARK(PageHitsWhileSearching)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    return vellix::bench::RunWithCoreApplication(argc, argv);
}
