// The text of every page of the 397-page valgrind manual through a fresh worker, as a user's first request
// would take it, against pdftotext writing the same text to a pipe that is read and dropped, alternating
// in the same iterations. Both sides are whole processes: ours starts its worker (and the workers the
// pages are spread over), opens the manual, reads every page's text and ends them; pdftotext starts, reads
// and ends. The figure to read is "ratio", our time over pdftotext's (the goal, counter "goal", is at most
// 0.7). Absolute times on shared machines are noise.
#include "bench/common/QtBenchmarkMain.h"
#include "bench/common/UnpackedManual.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfWorkerClient.h"
#include "engine/worker/PdfWorkerStarters.h"

#include <QCoreApplication>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace quorin::pdfengine::worker;
using Clock = std::chrono::steady_clock;

// The most time the whole text may take against pdftotext's.
constexpr double goal = 0.7;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

struct Timed {
    double Seconds = 0;
    qsizetype Characters = 0;
};

// A fresh worker from start to end around the manual's whole text, and the text's length.
QCoro::Task<Timed> TimeWorkerText(QString path)
{
    const Clock::time_point start = Clock::now();
    const auto client = PdfWorkerClient::Create(
        PdfWorkerStarters::Process(QCoreApplication::applicationDirPath() + QStringLiteral("/vellix-worker")));
    const std::shared_ptr<IRemotePdfDocument> document = co_await client->OpenAsync(path);
    const std::vector<QString> pages = co_await document->GetDocumentTextAsync();
    co_await document->DisposeAsync();
    co_await client->DisposeAsync();
    Timed timed {Seconds(start, Clock::now())};
    for (const QString &page : pages) {
        timed.Characters += page.size();
    }
    co_return timed;
}

void WholeText(benchmark::State &state)
{
    static const vellix::bench::UnpackedManual manual;
    double oursTotal = 0;
    double referenceTotal = 0;
    qsizetype characters = 0;
    for (auto _ : state) {
        const Timed ours = QCoro::waitFor(TimeWorkerText(manual.Path));
        characters = ours.Characters;
        const Clock::duration reference
            = vellix::bench::TimeProcessIntoPipe(QStringLiteral("pdftotext"), {manual.Path, QStringLiteral("-")});
        referenceTotal += std::chrono::duration<double>(reference).count();
        oursTotal += ours.Seconds;
        state.SetIterationTime(ours.Seconds);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["characters"] = static_cast<double>(characters);
    state.counters["worker_ms"] = 1000 * oursTotal / iterations;
    state.counters["pdftotext_ms"] = 1000 * referenceTotal / iterations;
    state.counters["ratio"] = oursTotal / referenceTotal;
    state.counters["goal"] = goal;
}

} // namespace

BENCHMARK(WholeText)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    return vellix::bench::RunWithCoreApplication(argc, argv);
}
