// A page render of one document while a compress of a large file runs, against the same render alone, both
// through the application's document workers (PdfWorkerPool) in the same iterations. The figures to read:
// "extra_ms", the time a render takes beyond its time alone while the compress runs (the goal is at most
// 50 ms), and "ratio", busy over alone. Only renders that end while the compress still runs are counted
// ("renders_counted"). Absolute times on shared machines are noise.
#include "bench/common/QtBenchmarkMain.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfWorkerPool.h"
#include "engine/worker/PdfWorkerStarters.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::worker;
using Clock = std::chrono::steady_clock;

constexpr int Width = 1275; // a letter page at 150 dpi
constexpr int Height = 1650;
constexpr double GoalMs = 50;

// A Debian package's manual, unpacked into a private folder.
QString Unpacked(const QTemporaryDir &dir, const char *source, const char *name)
{
    QProcess gzip;
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), QString::fromLatin1(source)});
    gzip.waitForFinished(-1);
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile out(path);
    if (gzip.exitCode() != 0 || !out.open(QIODevice::WriteOnly) || out.write(gzip.readAllStandardOutput()) <= 0) {
        qFatal("Could not unpack %s", source);
    }
    return path;
}

struct Files {
    QTemporaryDir Dir;
    QString Shown = Unpacked(Dir, "/usr/share/doc/bzip2/manual.pdf.gz", "manual.pdf");
    QString Compressed = Unpacked(Dir, "/usr/share/doc/valgrind/valgrind_manual.pdf.gz", "valgrind.pdf");
};

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Renders pages in turn until done says so, adding each render's time to total while counting is on.
QCoro::Task<> RenderUntil(std::shared_ptr<IRemotePdfDocument> document, const bool *done, double *total, int *count)
{
    for (int page = 0; !*done; page = (page + 1) % document->PageCount()) {
        const Clock::time_point start = Clock::now();
        QByteArray pixels = co_await document->RenderAsync(page, Width, Height, 0);
        benchmark::DoNotOptimize(pixels.data());
        if (!*done) {
            *total += Milliseconds(Clock::now() - start);
            ++*count;
        }
    }
}

QCoro::Task<> CompressOnce(std::shared_ptr<PdfWorkerPool> pool, QString input, QString output, bool *done)
{
    (void)co_await pool->CompressAsync(input, std::nullopt, output, PdfCompression::Smallest, false);
    *done = true;
}

QCoro::Task<double> RenderAlone(std::shared_ptr<IRemotePdfDocument> document, int renders)
{
    double total = 0;
    for (int i = 0; i < renders; ++i) {
        const Clock::time_point start = Clock::now();
        QByteArray pixels = co_await document->RenderAsync(i % document->PageCount(), Width, Height, 0);
        benchmark::DoNotOptimize(pixels.data());
        total += Milliseconds(Clock::now() - start);
    }
    co_return total / renders;
}

QCoro::Task<> RenderWhileCompressing(
    std::shared_ptr<PdfWorkerPool> pool, std::shared_ptr<IRemotePdfDocument> document, QString input, QString output,
    double *busyTotal, int *busyCount)
{
    bool done = false;
    QCoro::Task<> compressing = CompressOnce(pool, std::move(input), std::move(output), &done);
    co_await RenderUntil(document, &done, busyTotal, busyCount);
    co_await std::move(compressing);
}

void RenderWhileCompress(benchmark::State &state)
{
    static const Files files;
    const auto pool = PdfWorkerPool::Create(
        PdfWorkerStarters::Process(QCoreApplication::applicationDirPath() + QStringLiteral("/vellix-worker")));
    const std::shared_ptr<IRemotePdfDocument> document = QCoro::waitFor(pool->OpenAsync(files.Shown));
    const QString output = files.Dir.filePath(QStringLiteral("compressed.pdf"));
    double aloneMs = 0;
    double busyTotal = 0;
    int busyCount = 0;
    for (auto _ : state) {
        aloneMs += QCoro::waitFor(RenderAlone(document, 20));
        QCoro::waitFor(RenderWhileCompressing(pool, document, files.Compressed, output, &busyTotal, &busyCount));
    }
    QCoro::waitFor(document->DisposeAsync());
    QCoro::waitFor(pool->DisposeAsync());
    aloneMs /= static_cast<double>(state.iterations());
    const double busyMs = busyCount > 0 ? busyTotal / busyCount : 0;
    state.counters["alone_ms"] = aloneMs;
    state.counters["busy_ms"] = busyMs;
    state.counters["extra_ms"] = busyMs - aloneMs;
    state.counters["ratio"] = aloneMs > 0 ? busyMs / aloneMs : 0;
    state.counters["renders_counted"] = busyCount;
    std::printf("render while compressing: %.1f ms against %.1f ms alone (ratio %.2f), %.1f ms more; goal: at most "
                "%.0f ms more: %s\n",
        busyMs, aloneMs, aloneMs > 0 ? busyMs / aloneMs : 0, busyMs - aloneMs, GoalMs,
        busyCount > 0 && busyMs - aloneMs <= GoalMs ? "met" : "not met");
}

} // namespace

BENCHMARK(RenderWhileCompress)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return vellix::bench::RunWithCoreApplication(argc, argv);
}
