// Protecting a real manual with AES-256 and compressing it losslessly, against the qpdf program doing the
// same with the same options, timed in the same iterations. Each side reads the same input (in the page
// cache after a first untimed run of both) and writes its output file; the engine's side includes what
// the app does around qpdf (the duplicate-picture merge after compressing, and a file written through the
// atomic writer, flushed to the disk). The figure to read is the "ratio" counter: the engine's time over
// qpdf's (the goal is at most 1); absolute times on shared machines are noise.
#include "bench/common/UnpackedManual.h"
#include "engine/security/PdfSecurity.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace {

using namespace quorin::pdfengine;
using Clock = std::chrono::steady_clock;

bool RunQpdf(const QStringList &arguments)
{
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), arguments);
    qpdf.waitForFinished(-1);
    return qpdf.exitStatus() == QProcess::NormalExit && (qpdf.exitCode() == 0 || qpdf.exitCode() == 3);
}

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Times ours(input, output) against qpdf with options (between the input and the output); the engine's
// output is checked by qpdf --check afterwards.
void AgainstQpdf(benchmark::State &state, const std::function<void(const QString &, const QString &)> &ours,
    const QStringList &options)
{
    if (QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty()) {
        state.SkipWithError("qpdf is not installed");
        return;
    }
    static const vellix::bench::UnpackedManual manual;
    const QTemporaryDir out;
    const QString engineOutput = out.filePath(QStringLiteral("engine.pdf"));
    const QString qpdfOutput = out.filePath(QStringLiteral("qpdf.pdf"));
    const QStringList qpdfArguments = QStringList {manual.Path} + options + QStringList {qpdfOutput};
    ours(manual.Path, engineOutput); // both sides start with the input in the page cache
    if (!RunQpdf(qpdfArguments)) {
        state.SkipWithError("qpdf failed");
        return;
    }
    double engineTotal = 0;
    double qpdfTotal = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        ours(manual.Path, engineOutput);
        const Clock::time_point middle = Clock::now();
        const bool done = RunQpdf(qpdfArguments);
        const Clock::time_point end = Clock::now();
        if (!done) {
            state.SkipWithError("qpdf failed");
            return;
        }
        engineTotal += Seconds(start, middle);
        qpdfTotal += Seconds(middle, end);
    }
    if (!RunQpdf({QStringLiteral("--check"), QStringLiteral("--password=owner"), engineOutput})) {
        state.SkipWithError("qpdf --check rejects the engine's file");
        return;
    }
    const auto milliseconds = [&state](double total) { return 1000 * total / double(state.iterations()); };
    state.counters["engine_ms"] = milliseconds(engineTotal);
    state.counters["qpdf_ms"] = milliseconds(qpdfTotal);
    state.counters["ratio"] = engineTotal / qpdfTotal;
    state.counters["goal"] = 1.0;
}

void ProtectAes256(benchmark::State &state)
{
    const PdfProtection protection {QStringLiteral("user"), QStringLiteral("owner")};
    AgainstQpdf(state,
        [&protection](
            const QString &input, const QString &output) { PdfSecurity::Protect(input, {}, output, protection); },
        {QStringLiteral("--encrypt"), QStringLiteral("user"), QStringLiteral("owner"), QStringLiteral("256"),
            QStringLiteral("--print=full"), QStringLiteral("--extract=y"), QStringLiteral("--accessibility=y"),
            QStringLiteral("--modify-other=y"), QStringLiteral("--annotate=y"), QStringLiteral("--form=y"),
            QStringLiteral("--assemble=y"), QStringLiteral("--")});
}

void CompressLossless(benchmark::State &state)
{
    AgainstQpdf(state,
        [](const QString &input, const QString &output) {
            PdfSecurity::Compress(input, {}, output, PdfCompression::Lossless, false);
        },
        {QStringLiteral("--object-streams=generate"), QStringLiteral("--recompress-flate"),
            QStringLiteral("--compression-level=9"), QStringLiteral("--remove-unreferenced-resources=yes")});
}

} // namespace

BENCHMARK(ProtectAes256)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(CompressLossless)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK_MAIN();
