// A compress batch of 100 files as the application runs it (the batch job in the job queue, over a worker
// process of its own) against the same compress request sent for each file in a loop to a worker process,
// timed in the same iterations. Each side starts a fresh worker per iteration and writes into a fresh folder.
// The figure to read is "ratio": the batch's time over the loop's (the goal, counter "goal", is at most 1.1).
// Absolute times on shared machines are noise.
#include "app/Batch/PdfBatchJob.h"
#include "engine/worker/PdfWorkerClient.h"
#include "engine/worker/PdfWorkerStarters.h"
#include "platform/jobs/JobQueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace lumivelle::batch;
using namespace quorin::pdfengine::worker;
using Clock = std::chrono::steady_clock;

constexpr const char *source = "/usr/share/doc/bzip2/manual.pdf.gz";
constexpr int files = 100;
constexpr double goal = 1.1;

struct Inputs {
    Inputs()
    {
        QProcess gzip;
        gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), QString::fromLatin1(source)});
        if (!gzip.waitForFinished(-1) || gzip.exitCode() != 0) {
            qFatal("Could not unpack %s", source);
        }
        const QByteArray pdf = gzip.readAllStandardOutput();
        for (int i = 0; i < files; ++i) {
            Paths.push_back(Dir.filePath(QStringLiteral("manual-%1.pdf").arg(i)));
            QFile out(Paths.back());
            if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size()) {
                qFatal("Could not write %s", qPrintable(Paths.back()));
            }
        }
    }
    QTemporaryDir Dir;
    QStringList Paths;
};

PdfWorkerStarter Worker()
{
    return PdfWorkerStarters::Process(QCoreApplication::applicationDirPath() + QStringLiteral("/vellix-worker"));
}

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The batch from its enqueueing to its end, in a queue of its own.
double RunBatch(const QStringList &inputs, const QString &output)
{
    const auto handler = std::make_shared<PdfBatchJob>(Worker());
    const auto queue = quorin::jobs::JobQueue::Create({handler});
    const Clock::time_point start = Clock::now();
    const QUuid id = queue->Enqueue(PdfBatchJob::Define(
        PdfBatchPayload(PdfBatchAction::Compress, inputs, output, QStringLiteral("-small"), PdfBatchExisting::Skip),
        QStringLiteral("Bench")));
    QEventLoop loop;
    while (!queue->Get(id)->IsFinished()) {
        loop.processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    const Clock::time_point end = Clock::now();
    if (queue->Get(id)->State != quorin::jobs::JobState::Completed || QDir(output).count() != files + 2) {
        qFatal("The batch did not complete: %s", qPrintable(queue->Get(id)->Error.value_or(QString())));
    }
    QCoro::waitFor(queue->DisposeAsync());
    return Seconds(start, end);
}

// The same compress request for each file in turn, from a fresh worker.
double RunLoop(const QStringList &inputs, const QString &output)
{
    const auto client = PdfWorkerClient::Create(Worker());
    const Clock::time_point start = Clock::now();
    for (const QString &input : inputs) {
        const QString result = QDir(output).filePath(QFileInfo(input).completeBaseName() + QStringLiteral("-small.pdf"));
        benchmark::DoNotOptimize(QCoro::waitFor(
            client->CompressAsync(input, std::nullopt, result, quorin::pdfengine::PdfCompression::Balanced, false)));
    }
    const Clock::time_point end = Clock::now();
    QCoro::waitFor(client->DisposeAsync());
    return Seconds(start, end);
}

void CompressBatch100(benchmark::State &state)
{
    static const Inputs inputs;
    double batchTotal = 0;
    double loopTotal = 0;
    int iteration = 0;
    for (auto _ : state) {
        QTemporaryDir out;
        const QString batchFolder = out.filePath(QStringLiteral("batch"));
        const QString loopFolder = out.filePath(QStringLiteral("loop"));
        QDir().mkpath(loopFolder);
        // Every other iteration runs the loop first, so that a drift in the machine's load weighs on both.
        const bool loopFirst = iteration++ % 2 == 1;
        const double loop = loopFirst ? RunLoop(inputs.Paths, loopFolder) : 0;
        const double batch = RunBatch(inputs.Paths, batchFolder);
        loopTotal += loopFirst ? loop : RunLoop(inputs.Paths, loopFolder);
        batchTotal += batch;
        state.SetIterationTime(batch);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["batch_ms"] = 1000 * batchTotal / iterations;
    state.counters["loop_ms"] = 1000 * loopTotal / iterations;
    state.counters["ratio"] = batchTotal / loopTotal;
    state.counters["goal"] = goal;
}

} // namespace

BENCHMARK(CompressBatch100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
