// Searching a word through a 397-page manual as the reader does (the tab's search over a worker
// process) against pdftotext writing the text and grep counting the word, timed in the same iterations.
// Each iteration opens the manual in a fresh worker and searches twice: the first search is cold (no
// page's text read yet), the second warm. The figure to read is "ratio": the cold search's time over the
// reference's (the goal, counter "goal", is at most 0.5); "warm_ratio" is the second search's (its goal,
// counter "warm_goal", is at most 0.5 as well). Absolute
// times on shared machines are noise.
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/Text/TabSearch.h"
#include "bench/common/UnpackedManual.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfWorkerClient.h"
#include "engine/worker/PdfWorkerStarters.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using lumivelle::reader::PdfTabViewModel;
using namespace quorin::pdfengine::worker;
using Clock = std::chrono::steady_clock;

const QString word = QStringLiteral("thread");
// The most time a cold search may take against pdftotext and grep's.
constexpr double coldGoal = 0.5;
// The most time the second, warm search may take against the same.
constexpr double warmGoal = 0.5;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The time of one search on tab, its hits cleared after.
double TimeSearch(PdfTabViewModel &tab, std::size_t &hits)
{
    const Clock::time_point start = Clock::now();
    QCoro::waitFor(tab.Search().SearchAsync(word, false));
    const Clock::time_point end = Clock::now();
    hits = tab.Search().SearchHits().size();
    tab.Search().ClearSearch();
    return Seconds(start, end);
}

void SearchAWord(benchmark::State &state)
{
    static const vellix::bench::UnpackedManual manual;
    double coldTotal = 0;
    double warmTotal = 0;
    double referenceTotal = 0;
    std::size_t hits = 0;
    int pages = 0;
    for (auto _ : state) {
        const auto client = PdfWorkerClient::Create(
            PdfWorkerStarters::Process(QCoreApplication::applicationDirPath() + QStringLiteral("/vellix")));
        PdfTabViewModel tab(QCoro::waitFor(client->OpenAsync(manual.Path)), nullptr);
        tab.SetViewport(1000, 800);
        pages = tab.PageCount();
        const double cold = TimeSearch(tab, hits);
        warmTotal += TimeSearch(tab, hits);
        const Clock::time_point middle = Clock::now();
        vellix::bench::RunForOutput(QStringLiteral("pdftotext"), {manual.Path, manual.Text});
        benchmark::DoNotOptimize(vellix::bench::RunForOutput(
            QStringLiteral("grep"), {QStringLiteral("-c"), QStringLiteral("-i"), word, manual.Text}));
        referenceTotal += Seconds(middle, Clock::now());
        coldTotal += cold;
        state.SetIterationTime(cold);
        QCoro::waitFor(tab.DisposeAsync());
        QCoro::waitFor(client->DisposeAsync());
    }
    const double searched = static_cast<double>(pages) * static_cast<double>(state.iterations());
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["cold_pages_per_s"] = searched / coldTotal;
    state.counters["warm_pages_per_s"] = searched / warmTotal;
    state.counters["pdftotext_grep_pages_per_s"] = searched / referenceTotal;
    state.counters["cold_ms"] = 1000 * coldTotal / static_cast<double>(state.iterations());
    state.counters["pdftotext_grep_ms"] = 1000 * referenceTotal / static_cast<double>(state.iterations());
    state.counters["ratio"] = coldTotal / referenceTotal;
    state.counters["warm_ratio"] = warmTotal / referenceTotal;
    state.counters["goal"] = coldGoal;
    state.counters["warm_goal"] = warmGoal;
}

} // namespace

BENCHMARK(SearchAWord)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
