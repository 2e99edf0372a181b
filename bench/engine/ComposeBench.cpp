// Composing all pages of two large real files into one saved file, against the qpdf command that does
// the same (qpdf --empty --pages a.pdf b.pdf -- out.pdf), timed in the same iterations. The figure to
// read is the "ratio" counter: the engine's time over qpdf's; absolute times on shared machines are
// noise.
#include "engine/PdfDocument.h"
#include "engine/PdfPagePlan.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using quorin::pdfengine::PdfDocument;
using quorin::pdfengine::PdfPagePlan;
using Clock = std::chrono::steady_clock;

// Manuals that Debian packages ship, gzip-compressed, under /usr/share/doc.
constexpr const char *firstSource = "/usr/share/doc/valgrind/valgrind_manual.pdf.gz";
constexpr const char *secondSource = "/usr/share/doc/nettle-dev/nettle.pdf.gz";

QString Gunzip(const QTemporaryDir &dir, const char *source, const QString &name);

// The two sources unpacked into a folder of their own; made once, removed at exit.
struct Files {
    Files()
        : First(Gunzip(Dir, firstSource, QStringLiteral("a.pdf")))
        , Second(Gunzip(Dir, secondSource, QStringLiteral("b.pdf")))
    {
    }

    QTemporaryDir Dir;
    QString First;
    QString Second;
};

QString Gunzip(const QTemporaryDir &dir, const char *source, const QString &name)
{
    QProcess gzip;
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), QString::fromLatin1(source)});
    gzip.waitForFinished(-1);
    const QString path = dir.filePath(name);
    QFile out(path);
    if (gzip.exitCode() != 0 || !out.open(QIODevice::WriteOnly) || out.write(gzip.readAllStandardOutput()) <= 0) {
        qFatal("Could not unpack %s", source);
    }
    return path;
}

const Files &Sources()
{
    static const Files files;
    return files;
}

void ComposeWithEngine(const Files &files, const QString &output)
{
    const auto first = PdfDocument::Open(files.First);
    const auto second = PdfDocument::Open(files.Second);
    std::vector<PdfPagePlan> plan;
    for (int page = 0; page < first->PageCount(); ++page) {
        plan.push_back({0, page, 0});
    }
    for (int page = 0; page < second->PageCount(); ++page) {
        plan.push_back({1, page, 0});
    }
    const auto composed = PdfDocument::Compose({first.get(), second.get()}, plan);
    QFile out(output);
    if (!out.open(QIODevice::WriteOnly)) {
        qFatal("Could not write the composed file");
    }
    composed->Save(out);
}

void ComposeWithQpdf(const Files &files, const QString &output)
{
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--empty"), QStringLiteral("--pages"), files.First,
                                        files.Second, QStringLiteral("--"), output});
    qpdf.waitForFinished(-1);
    if (qpdf.exitCode() != 0) {
        qFatal("qpdf failed");
    }
}

// A fast result that qpdf rejects would be meaningless.
bool PassesQpdfCheck(const QString &path)
{
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    qpdf.waitForFinished(-1);
    return qpdf.exitStatus() == QProcess::NormalExit && qpdf.exitCode() == 0;
}

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

void ComposeAgainstQpdf(benchmark::State &state)
{
    const Files &files = Sources();
    const QString ours = files.Dir.filePath(QStringLiteral("engine.pdf"));
    const QString theirs = files.Dir.filePath(QStringLiteral("qpdf.pdf"));
    double engineTotal = 0;
    double qpdfTotal = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        ComposeWithEngine(files, ours);
        const Clock::time_point middle = Clock::now();
        ComposeWithQpdf(files, theirs);
        const Clock::time_point end = Clock::now();
        engineTotal += Seconds(start, middle);
        qpdfTotal += Seconds(middle, end);
        state.SetIterationTime(Seconds(start, middle));
    }
    if (!PassesQpdfCheck(ours)) {
        state.SkipWithError("qpdf --check rejects the composed file");
        return;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["engine_ms"] = 1000 * engineTotal / iterations;
    state.counters["qpdf_ms"] = 1000 * qpdfTotal / iterations;
    state.counters["ratio"] = engineTotal / qpdfTotal;
}

} // namespace

BENCHMARK(ComposeAgainstQpdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
