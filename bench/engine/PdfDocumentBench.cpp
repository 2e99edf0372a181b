// Rendering and search speed of PdfDocument, each measured against poppler's command-line tools on the
// same file in the same run: absolute times on shared machines are noise, ratios are not. And the time to
// write many marks onto one page (a redaction marking writes up to a thousand at once).

#include "bench/common/WholeProcess.h"
#include "engine/PdfDocument.h"
#include "engine/edits/PdfPageEdit.h"
#include "engine/marks/PdfMark.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <chrono>
#include <cmath>

using quorin::pdfengine::PdfDocument;
using quorin::pdfengine::PdfPageSize;

namespace {

using vellix::bench::Clock;

constexpr int renderPages = 20;
constexpr double renderDpi = 150;
// The most time each comparison may take against its reference's.
constexpr double renderGoal = 0.3;
constexpr double searchGoal = 0.5;
const QString searchWord = QStringLiteral("memory");

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// A real document shipped by a Debian package (the first folder of relative), gunzipped into dir when it
// is compressed; empty, with the benchmark skipped, when the package is not installed.
QString RealPdf(benchmark::State &state, const QTemporaryDir &dir, const QString &relative)
{
    const QString source = QStringLiteral("/usr/share/doc/") + relative;
    const QString target = dir.filePath(QFileInfo(relative).fileName());
    if (QFile::exists(source)) {
        QFile::copy(source, target);
        return target;
    }
    gzFile in = gzopen(QFile::encodeName(source + QStringLiteral(".gz")).constData(), "rb");
    if (in == nullptr) {
        state.SkipWithError(
            QStringLiteral("%1 is not installed").arg(relative.section(u'/', 0, 0)).toUtf8().constData());
        return {};
    }
    QFile out(target);
    out.open(QIODevice::WriteOnly);
    char chunk[65536];
    int read = 0;
    while ((read = gzread(in, chunk, sizeof chunk)) > 0) {
        out.write(chunk, read);
    }
    gzclose(in);
    return target;
}

// The first pages of a manual rendered at 150 dpi by a fresh process of ours and by pdftoppm, both whole
// processes from start to exit (the program's start, the library's loading and the file's first reading
// count on both sides), neither writing a file. The figure to read is "ratio", our time over pdftoppm's.
void BM_RenderAgainstPdftoppm(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = RealPdf(state, dir, QStringLiteral("libtasn1-doc/libtasn1.pdf"));
    if (path.isEmpty()) {
        return;
    }
    Clock::duration ours{};
    Clock::duration poppler{};
    for (auto _ : state) {
        ours += vellix::bench::TimeRenderChild(path, renderPages, renderDpi);
        poppler += vellix::bench::TimeProcess(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(renderDpi), QStringLiteral("-f"), QStringLiteral("1"),
                QStringLiteral("-l"), QString::number(renderPages), path});
    }
    const double runs = static_cast<double>(state.iterations()) * renderPages;
    state.counters["ms_per_page"] = Seconds(ours) * 1000 / runs;
    state.counters["pdftoppm_ms_per_page"] = Seconds(poppler) * 1000 / runs;
    state.counters["ratio"] = Seconds(ours) / Seconds(poppler);
    state.counters["goal"] = renderGoal;
}
BENCHMARK(BM_RenderAgainstPdftoppm)->Iterations(3)->Unit(benchmark::kMillisecond);

// A word searched through a manual by a fresh process of ours against pdftotext reading all of its text,
// both whole processes from start to exit (the program's start, the library's loading and the document's
// opening count on both sides). The figure to read is "ratio", our time over pdftotext's.
void BM_SearchAgainstPdftotext(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = RealPdf(state, dir, QStringLiteral("valgrind/valgrind_manual.pdf"));
    if (path.isEmpty()) {
        return;
    }
    Clock::duration ours{};
    Clock::duration poppler{};
    for (auto _ : state) {
        ours += vellix::bench::TimeSearchChild(path, searchWord);
        poppler += vellix::bench::TimeProcess(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    }
    const auto document = PdfDocument::Open(path);
    const double pages = document->PageCount();
    const double runs = static_cast<double>(state.iterations());
    state.counters["pages_per_second"] = pages * runs / Seconds(ours);
    state.counters["pdftotext_pages_per_second"] = pages * runs / Seconds(poppler);
    state.counters["hits"] = static_cast<double>(document->Search(searchWord, false).Hits.size());
    state.counters["ratio"] = Seconds(ours) / Seconds(poppler);
    state.counters["goal"] = searchGoal;
}
BENCHMARK(BM_SearchAgainstPdftotext)->Iterations(3)->Unit(benchmark::kMillisecond);

// Writes state.range(0) redaction marks in one list onto the first page of the manual.
void BM_MarksOnOnePage(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = RealPdf(state, dir, QStringLiteral("valgrind/valgrind_manual.pdf"));
    if (path.isEmpty()) {
        return;
    }
    std::vector<quorin::pdfengine::PdfPageEdit> edits;
    for (int i = 0; i < state.range(0); ++i) {
        auto mark = std::make_shared<quorin::pdfengine::PdfMark>();
        mark->Id = QStringLiteral("m%1").arg(i);
        mark->Kind = quorin::pdfengine::PdfMarkKind::Redact;
        mark->Left = 40 + (i % 25) * 20;
        mark->Bottom = 40 + (i / 25) * 16;
        mark->Right = mark->Left + 16;
        mark->Top = mark->Bottom + 12;
        edits.emplace_back(quorin::pdfengine::PdfMarkEdit {.Mark = std::move(mark)});
    }
    for (auto _ : state) {
        const auto document = PdfDocument::Open(path);
        document->Apply(edits);
        benchmark::DoNotOptimize(document->GetMarks(0).size());
    }
}
BENCHMARK(BM_MarksOnOnePage)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (const std::optional<int> child = vellix::bench::RunRenderChild(argc, argv)) {
        return *child;
    }
    if (const std::optional<int> child = vellix::bench::RunSearchChild(argc, argv)) {
        return *child;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
