// Typesetting speed: a long Markdown document in pages per second (beside pdftotext reading the same PDF, as
// the reference measured in the same run), and the line breaker on one unbroken 10,000-character word beside
// a normal paragraph of the same length, which shows whether splitting over-long words stays linear.

#include "engine/creation/TextPdfWriter.h"

#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace quorin::pdfengine::creation;

namespace {

using Clock = std::chrono::steady_clock;

QString LongMarkdown()
{
    QString md;
    for (int section = 0; section < 330; ++section) {
        md += QStringLiteral("## Section %1\n\n").arg(section);
        for (int p = 0; p < 4; ++p) {
            md += QStringLiteral("This paragraph has **bold**, *italic* and `code` words and runs long enough to wrap over "
                                 "several lines of the page, as ordinary prose in a report does. ")
                      .repeated(2)
                  + QStringLiteral("\n\n");
        }
        md += QStringLiteral("- a list item\n- another list item\n\n| Key | Value |\n|---|---:|\n| alpha | 1 |\n| beta | 2 |\n\n");
    }
    return md;
}

double Seconds(Clock::duration elapsed)
{
    return std::chrono::duration<double>(elapsed).count();
}

QByteArray Typeset(const QString &text, bool markdown, int &pages)
{
    TextPdfRequest request;
    request.Text = text;
    request.Markdown = markdown;
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    pages = TextPdfWriter::Write(request, buffer);
    return pdf;
}

double PdftotextSeconds(const QByteArray &pdf)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("doc.pdf")));
    file.open(QIODevice::WriteOnly);
    file.write(pdf);
    file.close();
    const auto start = Clock::now();
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {file.fileName(), dir.filePath(QStringLiteral("doc.txt"))});
    process.waitForFinished(-1);
    return Seconds(Clock::now() - start);
}

void BM_TypesetLongMarkdown(benchmark::State &state)
{
    const QString markdown = LongMarkdown();
    int pages = 0;
    double typesetting = 0;
    double reference = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const QByteArray pdf = Typeset(markdown, true, pages);
        const double elapsed = Seconds(Clock::now() - start);
        typesetting += elapsed;
        state.SetIterationTime(elapsed);
        reference += PdftotextSeconds(pdf);
    }
    state.counters["pages"] = pages;
    state.counters["pages_per_second"] = benchmark::Counter(double(pages) * double(state.iterations()) / typesetting);
    state.counters["time_vs_pdftotext"] = typesetting / reference;
}
BENCHMARK(BM_TypesetLongMarkdown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LongWordBesideParagraph(benchmark::State &state)
{
    const QString url = QStringLiteral("https://example.org/") + QStringLiteral("a1b2c3d4e5").repeated(998);
    QString paragraph = QStringLiteral("word ").repeated(2000);
    paragraph.truncate(url.size());
    int pages = 0;
    double longWord = 0;
    double normal = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        (void)Typeset(url, false, pages);
        const double word = Seconds(Clock::now() - start);
        longWord += word;
        start = Clock::now();
        (void)Typeset(paragraph, false, pages);
        normal += Seconds(Clock::now() - start);
        state.SetIterationTime(word);
    }
    state.counters["characters"] = double(url.size());
    state.counters["long_word_ms"] = 1000 * longWord / double(state.iterations());
    state.counters["paragraph_ms"] = 1000 * normal / double(state.iterations());
    state.counters["long_word_vs_paragraph"] = longWord / normal;
}
BENCHMARK(BM_LongWordBesideParagraph)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// One text stamp, as the editing operations make it.
void BM_RenderBox(benchmark::State &state)
{
    double width = 0;
    double height = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TextPdfWriter::RenderBox(QStringLiteral("APPROVED\nby the board"), QStringLiteral("Sans"), 18,
                                                          0xFFCC0000, true, false, false, 0x20FF0000, 6, width, height, 0, 0,
                                                          0xFFCC0000));
    }
}
BENCHMARK(BM_RenderBox)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
