// Rendering and search speed of PdfDocument, each measured against poppler's command-line tools on the
// same file in the same run: absolute times on shared machines are noise, ratios are not. And the time to
// write many marks onto one page (a redaction marking writes up to a thousand at once).

#include "engine/PdfDocument.h"
#include "engine/edits/PdfPageEdit.h"
#include "engine/marks/PdfMark.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <chrono>
#include <cmath>

using quorin::pdfengine::PdfDocument;
using quorin::pdfengine::PdfPageSize;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int renderPages = 20;
constexpr double renderDpi = 150;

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

// Runs a poppler tool and returns its wall time.
Clock::duration RunTool(const QString &program, const QStringList &arguments)
{
    const auto start = Clock::now();
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(-1);
    return Clock::now() - start;
}

void BM_RenderAgainstPdftoppm(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = RealPdf(state, dir, QStringLiteral("libtasn1-doc/libtasn1.pdf"));
    if (path.isEmpty()) {
        return;
    }
    const auto document = PdfDocument::Open(path);
    const std::vector<PdfPageSize> sizes = document->GetPageSizes();
    Clock::duration ours{};
    Clock::duration poppler{};
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int page = 0; page < renderPages; ++page) {
            const PdfPageSize &size = sizes[static_cast<std::size_t>(page)];
            const int width = static_cast<int>(std::ceil(size.Width * renderDpi / 72));
            const int height = static_cast<int>(std::ceil(size.Height * renderDpi / 72));
            benchmark::DoNotOptimize(document->RenderBgra(page, width, height));
        }
        ours += Clock::now() - start;
        poppler += RunTool(QStringLiteral("pdftoppm"),
                           {QStringLiteral("-r"), QString::number(renderDpi), QStringLiteral("-f"), QStringLiteral("1"),
                            QStringLiteral("-l"), QString::number(renderPages), path,
                            dir.filePath(QStringLiteral("page"))});
    }
    const double runs = static_cast<double>(state.iterations()) * renderPages;
    state.counters["ms_per_page"] = Seconds(ours) * 1000 / runs;
    state.counters["pdftoppm_ms_per_page"] = Seconds(poppler) * 1000 / runs;
    state.counters["ratio_to_pdftoppm"] = Seconds(ours) / Seconds(poppler); // below 1: faster
}
BENCHMARK(BM_RenderAgainstPdftoppm)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SearchAgainstPdftotext(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = RealPdf(state, dir, QStringLiteral("valgrind/valgrind_manual.pdf"));
    if (path.isEmpty()) {
        return;
    }
    const auto document = PdfDocument::Open(path);
    const int pages = document->PageCount();
    Clock::duration ours{};
    Clock::duration poppler{};
    std::size_t hits = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        hits = document->Search(QStringLiteral("memory"), false).Hits.size();
        ours += Clock::now() - start;
        poppler += RunTool(QStringLiteral("pdftotext"), {path, dir.filePath(QStringLiteral("text.txt"))});
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["pages_per_second"] = pages * runs / Seconds(ours);
    state.counters["pdftotext_pages_per_second"] = pages * runs / Seconds(poppler);
    state.counters["hits"] = static_cast<double>(hits);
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
