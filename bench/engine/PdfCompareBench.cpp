// Comparing a 400-page manual with a copy that has one changed word on every page, against what the
// same comparison asks of poppler (pdftoppm -r 50 and pdftotext on both files), timed in the same
// iterations. Both sides start from the files: the comparison's time includes opening both documents, as
// each poppler process opens its file. Poppler's pictures and text go to a folder in memory, so that
// neither side waits for a disk. Both sides run once before timing and take turns going first. The figures
// to read are "pages_per_s", the "ratio" counter (the comparison's time over poppler's) and "peak_rss_mb",
// the process's peak resident memory; absolute times on shared machines are noise.
#include "engine/PdfDocument.h"
#include "engine/conversion/PdfCompare.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>

namespace {

using namespace quorin::pdfengine;
using Clock = std::chrono::steady_clock;

constexpr const char *source = "/usr/share/doc/bzip2/manual.pdf.gz";
constexpr int pages = 400;

int Run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(-1);
    if (output != nullptr) {
        *output = process.readAllStandardOutput();
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The 38-page bzip2 manual ten times and then its first 20 pages, and a copy with one more word on every
// page, in the text's own font size near the top margin.
struct Manuals {
    Manuals()
    {
        QByteArray pdf;
        QFile single(Dir.filePath(QStringLiteral("single.pdf")));
        if (Run(QStringLiteral("gzip"), {QStringLiteral("-dc"), QString::fromLatin1(source)}, &pdf) != 0
            || !single.open(QIODevice::WriteOnly) || single.write(pdf) != pdf.size()) {
            qFatal("Could not unpack %s", source);
        }
        single.close();
        const QString one = single.fileName();
        QStringList arguments {QStringLiteral("--empty"), QStringLiteral("--pages")};
        for (int copy = 0; copy < 10; ++copy) {
            arguments << one;
        }
        arguments << one << QStringLiteral("1-20") << QStringLiteral("--") << Original;
        if (Run(QStringLiteral("qpdf"), arguments) != 0) {
            qFatal("qpdf could not assemble the manual");
        }
        const auto changed = PdfDocument::Open(Original);
        for (int page = 0; page < changed->PageCount(); ++page) {
            changed->AddText(page, QStringLiteral("changed"), 72, changed->GetPageSize(page).Height - 40, 10);
        }
        QFile out(Changed);
        if (!out.open(QIODevice::WriteOnly)) {
            qFatal("Could not write the changed copy");
        }
        changed->Save(out);
    }
    QTemporaryDir Dir;
    QString Original = Dir.filePath(QStringLiteral("manual.pdf"));
    QString Changed = Dir.filePath(QStringLiteral("changed.pdf"));
};

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

int Poppler(const QString &path, const QTemporaryDir &dir)
{
    const QString stem = dir.filePath(QFileInfo(path).baseName());
    return Run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), path, stem})
        + Run(QStringLiteral("pdftotext"), {path, stem + QStringLiteral(".txt")});
}

// Seconds to open both files and compare them; a negative time when the comparison found other than one
// changed word on every page.
double CompareSeconds(const Manuals &manuals)
{
    const Clock::time_point start = Clock::now();
    const auto a = PdfDocument::Open(manuals.Original);
    const auto b = PdfDocument::Open(manuals.Changed);
    const conversion::PdfComparison result = conversion::PdfCompare::Compare(*a, *b);
    const double seconds = Seconds(start, Clock::now());
    return result.Pages.size() == pages && result.ChangedPages() == pages ? seconds : -1;
}

// Seconds of poppler's work on both files, or a negative time when a run failed.
double PopplerSeconds(const Manuals &manuals)
{
    const QTemporaryDir theirs(QStringLiteral("/dev/shm/compare-bench-XXXXXX"));
    const Clock::time_point start = Clock::now();
    const int code = Poppler(manuals.Original, theirs) + Poppler(manuals.Changed, theirs);
    const double seconds = Seconds(start, Clock::now());
    return code == 0 ? seconds : -1;
}

void CompareChangedManual(benchmark::State &state)
{
    static const Manuals manuals;
    if (CompareSeconds(manuals) < 0 || PopplerSeconds(manuals) < 0) {
        state.SkipWithError("the comparison or poppler failed");
        return;
    }
    double compareTotal = 0;
    double referenceTotal = 0;
    bool popplerFirst = false;
    for (auto _ : state) {
        const double theirs = popplerFirst ? PopplerSeconds(manuals) : 0;
        const double ours = CompareSeconds(manuals);
        const double reference = popplerFirst ? theirs : PopplerSeconds(manuals);
        popplerFirst = !popplerFirst;
        if (ours < 0 || reference < 0) {
            state.SkipWithError("the comparison or poppler failed");
            return;
        }
        state.SetIterationTime(ours);
        compareTotal += ours;
        referenceTotal += reference;
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["pages_per_s"] = pages * static_cast<double>(state.iterations()) / compareTotal;
    state.counters["compare_s"] = compareTotal / static_cast<double>(state.iterations());
    state.counters["poppler_s"] = referenceTotal / static_cast<double>(state.iterations());
    state.counters["ratio"] = compareTotal / referenceTotal;
    state.counters["goal"] = 0.8; // the most time the comparison may take against poppler's
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace

BENCHMARK(CompareChangedManual)->Unit(benchmark::kSecond)->Iterations(2)->UseManualTime();
BENCHMARK_MAIN();
