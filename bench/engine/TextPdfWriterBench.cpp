// Typesetting speed: about 1 MB of headed prose with bold and italic words, typeset by the engine and, in
// the same iterations and on the same text, by groff with the ms macros to PostScript and to PDF (each a
// whole process that reads the text from a pipe and writes into one; no files on either side). Both
// sides are warmed once before timing and take turns going first. The figures to read are the per-page
// ratios "vs_groff_ps" and "vs_groff_pdf" (the engine's time per page over groff's); absolute times on a
// shared machine are noise. Beside it, the line breaker on one unbroken 10,000-character word against a
// normal paragraph of the same length, which shows whether splitting over-long words stays linear.

#include "engine/creation/TextPdfWriter.h"

#include <QBuffer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace quorin::pdfengine::creation;

namespace {

using Clock = std::chrono::steady_clock;

// The same document as Markdown for the engine and as ms input for groff.
struct Manuscript {
    QString Markdown;
    QByteArray Troff;
};

// The sixth word of a paragraph is set bold, the tenth italic.
QString Styled(const QString &word, int position, const QString &bold, const QString &italic)
{
    if (position == 5) {
        return bold.arg(word);
    }
    return position == 9 ? italic.arg(word) : word;
}

Manuscript LongManuscript()
{
    const QString vocabulary = QStringLiteral("the of and report page line text layout font measure paragraph section "
                                              "between quality review system process changes within each figure table "
                                              "reader writer margin column");
    const QStringList words = vocabulary.split(QLatin1Char(' '));
    constexpr qsizetype size = 1000000;
    constexpr int wordsPerParagraph = 120;
    Manuscript manuscript;
    quint32 seed = 1;
    for (int section = 0; manuscript.Markdown.size() < size; ++section) {
        manuscript.Markdown += QStringLiteral("## Section %1\n\n").arg(section);
        manuscript.Troff += ".SH\nSection " + QByteArray::number(section) + "\n";
        for (int p = 0; p < 4; ++p) {
            QStringList markdown;
            QStringList troff;
            for (int w = 0; w < wordsPerParagraph; ++w) {
                seed = seed * 1103515245u + 12345u;
                const QString &word = words[int((seed >> 16) % quint32(words.size()))];
                markdown << Styled(word, w, QStringLiteral("**%1**"), QStringLiteral("*%1*"));
                troff << Styled(word, w, QStringLiteral("\\fB%1\\fP"), QStringLiteral("\\fI%1\\fP"));
            }
            manuscript.Markdown += markdown.join(QLatin1Char(' ')) + QStringLiteral("\n\n");
            manuscript.Troff += ".PP\n" + troff.join(QLatin1Char(' ')).toUtf8() + "\n";
        }
    }
    return manuscript;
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

// groff's pages for one device: the pages it wrote, from its own output.
int GroffPages(const QByteArray &output, bool pdf)
{
    static const QRegularExpression postscript(QStringLiteral("%%Pages: (\\d+)"));
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    const QString text = QString::fromLatin1(output);
    if (pdf) {
        return int(text.count(page));
    }
    const QRegularExpressionMatch match = postscript.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// Seconds per page of one groff run on the ms input, or a negative value when groff failed.
double GroffSecondsPerPage(const QByteArray &troff, const QString &device)
{
    const auto start = Clock::now();
    QProcess groff;
    groff.start(QStringLiteral("groff"), {QStringLiteral("-ms"), QStringLiteral("-T") + device});
    groff.write(troff);
    groff.closeWriteChannel();
    groff.waitForFinished(-1);
    const QByteArray output = groff.readAllStandardOutput();
    const double elapsed = Seconds(Clock::now() - start);
    const int pages = GroffPages(output, device == QLatin1String("pdf"));
    if (groff.exitStatus() != QProcess::NormalExit || groff.exitCode() != 0 || pages == 0) {
        return -1;
    }
    return elapsed / pages;
}

struct Figures {
    double Vellix = 0;
    double Postscript = 0;
    double Pdf = 0;
};

void BM_TypesetAgainstGroff(benchmark::State &state)
{
    if (QStandardPaths::findExecutable(QStringLiteral("groff")).isEmpty()) {
        state.SkipWithError("groff is not installed");
        return;
    }
    const Manuscript manuscript = LongManuscript();
    int pages = 0;
    (void)Typeset(manuscript.Markdown, true, pages);
    if (GroffSecondsPerPage(manuscript.Troff, QStringLiteral("ps")) < 0
        || GroffSecondsPerPage(manuscript.Troff, QStringLiteral("pdf")) < 0) {
        state.SkipWithError("groff could not typeset the ms input (is the full groff package installed?)");
        return;
    }
    Figures total;
    bool groffFirst = false;
    for (auto _ : state) {
        Figures run;
        const auto engine = [&] {
            const auto start = Clock::now();
            (void)Typeset(manuscript.Markdown, true, pages);
            run.Vellix = Seconds(Clock::now() - start);
        };
        const auto reference = [&] {
            run.Postscript = GroffSecondsPerPage(manuscript.Troff, QStringLiteral("ps"));
            run.Pdf = GroffSecondsPerPage(manuscript.Troff, QStringLiteral("pdf"));
        };
        if (groffFirst) {
            reference();
            engine();
        } else {
            engine();
            reference();
        }
        groffFirst = !groffFirst;
        state.SetIterationTime(run.Vellix);
        total.Vellix += run.Vellix / pages;
        total.Postscript += run.Postscript;
        total.Pdf += run.Pdf;
    }
    const double n = double(state.iterations());
    state.counters["pages"] = pages;
    state.counters["ms_per_page"] = 1000 * total.Vellix / n;
    state.counters["groff_ps_ms_per_page"] = 1000 * total.Postscript / n;
    state.counters["groff_pdf_ms_per_page"] = 1000 * total.Pdf / n;
    state.counters["vs_groff_ps"] = total.Vellix / total.Postscript;
    state.counters["vs_groff_pdf"] = total.Vellix / total.Pdf;
}
BENCHMARK(BM_TypesetAgainstGroff)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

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
