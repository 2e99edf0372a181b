/*
 * Has TextPdfWriter turn plain text, Markdown and single boxes into PDFs, then judges the bytes by
 * what independent readers make of them. The usual path is a request written to memory, saved in
 * the fixture's temporary directory and handed to qpdf, pdfinfo, pdffonts, pdftotext or pdftoppm,
 * whose output is matched with patterns or read as pixels. Some tests also open the result with
 * the engine's own PdfDocument and export it. Default file names are reused within a test, so a
 * saved PDF must be read before the next one is written.
 */
#include "engine/creation/TextPdfWriter.h"

#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "engine/export/PdfExport.h"
#include "platform/core/Errors.h"
#include "tests/engine/creation/PrivateFonts.h"
#include "tests/engine/creation/WordBoxes.h"
#include "tests/engine/export/ExportTestFiles.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorin::pdfengine::creation;
using vellix::testing::ProgramResult;
using vellix::testing::RunProgram;
using vellix::testing::WordBox;
using vellix::testing::WordBoxes;

namespace {

const QString arabicLine = QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 \u0627\u0644\u0633\u0644\u0627\u0645");
const QString cjkLine = QStringLiteral("\u4E2D\u6587\u5B57\u7B26\u6D4B\u8BD5");

// The pieces stand in the order in which the Markdown test later looks for them, so a piece moved
// here must move there too.
QString SampleMarkdown()
{
    QString md = QStringLiteral("# Quarterly report\n\n"
                                "Intro with *italic*, **bold**, `code`, ~~struck~~ and a [link](http://example.org).\n\n"
                                "- first item\n- second item\n  1. nested item\n\n"
                                "> a quoted remark\n\n"
                                "```\nint main() { return 0; }\n```\n\n");
    md += arabicLine + QStringLiteral("\n\n") + cjkLine + QStringLiteral(" mixed line\n\n| Name | Amount |\n|---|---:|\n");
    // Eighty rows make the table cross a page end, which the checks on the page count and the
    // repeated header rely on. The last row reads "row 79" and 553.
    for (int i = 0; i < 80; ++i) {
        md += QStringLiteral("| row %1 | %2 |\n").arg(i).arg(i * 7);
    }
    md += QStringLiteral("\n## Closing words\n\nThe end.\n");
    return md;
}

// No two words on one line share any width: what is drawn fits the room the layout measured.
void ExpectNoOverlaps(const std::vector<WordBox> &boxes)
{
    // Starting j after i compares each pair once and never a word with itself.
    for (size_t i = 0; i < boxes.size(); ++i) {
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const WordBox &a = boxes[i];
            const WordBox &b = boxes[j];
            // Words count as being on one line only if both their tops and their bottoms agree
            // within a point. Words of clearly different height side by side are therefore not
            // compared.
            if (std::abs(a.Top - b.Top) > 1 || std::abs(a.Bottom - b.Bottom) > 1) {
                continue;
            }
            // A gap gives a negative value: words at 10 to 20 and 25 to 30 share 20 - 25 = -5 and
            // pass. Words at 10 to 20 and 19 to 30 share 1 and fail.
            const double shared = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
            EXPECT_LE(shared, 0.3) << a.Text.toStdString() << " and " << b.Text.toStdString();
        }
    }
}

// Width and height are in points. A figure that pdfinfo's output lacks stays 0, because an empty
// capture converts to 0.
struct PageSize {
    double Width = 0;
    double Height = 0;
    int Pages = 0;
};

// GoogleTest builds a new fixture for each test, so tests never see each other's files.
class TextPdfWriterTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test goes on without a
    // directory or a font configuration.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_FALSE(vellix::testing::PrivateFontConfigFile().isEmpty());
    }

    // Saving under a name already used replaces the earlier file. The file object is destroyed on
    // return, which closes it and flushes the bytes before another program opens the path.
    QString Save(const QByteArray &pdf, const QString &name = QStringLiteral("out.pdf"))
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf);
        return path;
    }

    // Returns the path of out.pdf, which the next call in the same test overwrites. The count
    // handed back through pages is the one Write reports, so a test can hold it against what
    // pdfinfo finds.
    QString WritePdf(const TextPdfRequest &request, int *pages = nullptr)
    {
        QByteArray pdf;
        QBuffer buffer(&pdf);
        // QBuffer stores straight into the byte array, so pdf is complete after Write although the
        // buffer is still open.
        buffer.open(QIODevice::WriteOnly);
        const int count = TextPdfWriter::Write(request, buffer);
        if (pages) {
            *pages = count;
        }
        return Save(pdf);
    }

    // The final "-" sends the extracted text to standard output instead of a file next to the PDF.
    static QString Text(const QString &pdf)
    {
        return RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).Output;
    }

    // Reads lines such as "Page size: 595 x 842 pts" and "Pages: 2", which give 595, 842 and 2.
    static PageSize Info(const QString &pdf)
    {
        const ProgramResult info = RunProgram(QStringLiteral("pdfinfo"), {pdf});
        EXPECT_EQ(info.ExitCode, 0) << info.Output.toStdString();
        const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info.Output);
        const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info.Output);
        return {size.captured(1).toDouble(), size.captured(2).toDouble(), pages.captured(1).toInt()};
    }

    // qpdf leaves with a code other than 0 for warnings as well as for errors, so a file it could
    // repair fails here too.
    static void ExpectSound(const QString &pdf)
    {
        const ProgramResult check = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
        EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
    }

    // Removes the directory and everything saved in it when the fixture is destroyed.
    QTemporaryDir m_dir;
};

TEST_F(TextPdfWriterTest, MarkdownDocumentIsSoundSearchableAndUsesSubsetFontsOnly)
{
    TextPdfRequest request;
    request.Text = SampleMarkdown();
    request.Markdown = true;
    request.Title = QStringLiteral("Quarterly");
    int pages = 0;
    const QString pdf = WritePdf(request, &pages);
    ExpectSound(pdf);
    EXPECT_GT(pages, 1); // the table runs over the page end
    EXPECT_EQ(Info(pdf).Pages, pages);

    const ProgramResult fonts = RunProgram(QStringLiteral("pdffonts"), {pdf});
    // The first two lines are the column titles and the dashes beneath them, so mid(2) leaves one
    // row for each font.
    const QStringList rows = fonts.Output.split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_GE(rows.size(), 4) << fonts.Output.toStdString(); // regular, bold, italic, mono, fallbacks
    for (const QString &row : rows) {
        // Six capitals and a plus sign are the prefix PDF gives to a subset font. The three "yes"
        // columns say that the font is embedded, is a subset and has a map to Unicode, without
        // which text could not be reliably searched.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+\\S+ .* yes yes yes ")).match(row).hasMatch()) << row.toStdString();
    }
    // The sample's Chinese characters have to come from a font that covers them, and this is the
    // family expected to supply them.
    EXPECT_TRUE(fonts.Output.contains(QStringLiteral("WenQuanYi"))) << fonts.Output.toStdString();

    const QString text = Text(pdf);
    qsizetype at = 0;
    for (const QString &expected : {QStringLiteral("Quarterly report"), QStringLiteral("Intro with italic, bold, code, struck and a link."),
                                    QStringLiteral("first item"), QStringLiteral("1. nested item"), QStringLiteral("a quoted remark"),
                                    QStringLiteral("int main() { return 0; }"), arabicLine, cjkLine + QStringLiteral(" mixed line"),
                                    QStringLiteral("Name"), QStringLiteral("row 0"), QStringLiteral("row 79"),
                                    QStringLiteral("Closing words"), QStringLiteral("The end.")}) {
        // Each search starts where the previous match began, so a text that appears only before it
        // is reported as missing.
        const qsizetype found = text.indexOf(expected, at);
        EXPECT_GE(found, 0) << "missing or out of order: " << expected.toStdString() << "\n" << text.toStdString();
        // indexOf gives -1 for a miss. Keeping the larger value leaves the position alone, so one
        // missing text does not upset the searches after it.
        at = std::max(at, found);
    }
    // "Amount" occurs once in the Markdown source, so a second one can only come from a header
    // drawn again.
    EXPECT_GT(text.count(QStringLiteral("Amount")), 1) << "the header repeats on the next page";
}

// pdftotext marks the right-to-left stretches of a line with embedding controls; they are not the text.
QString WithoutEmbeddings(QString text)
{
    static const QRegularExpression controls(QStringLiteral("[\u202A-\u202E]"));
    // simplified() also trims the line feed and form feed that pdftotext adds at the end and folds
    // inner white space to single spaces, so the result suits only one-line texts.
    return text.remove(controls).simplified();
}

// Lines are drawn as one reads them, and extracted and searched in logical order: Hebrew, Arabic with and
// without a lam-alef ligature, and lines of both directions. On a mixed line pdftotext moves a space across
// the edge of a right-to-left stretch, so there only the order of the letters is compared.
TEST_F(TextPdfWriterTest, RightToLeftTextIsExtractedAndFoundInLogicalOrder)
{
    const QString shalomOlam = QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD");
    const QString marhaba = QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645");
    const QString salam = QStringLiteral("\u0627\u0644\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645");
    struct Case {
        const char *Name;
        QString Line;
        // Occurs once in Line, so the search below must give exactly one hit.
        QString Query;
        bool Mixed;
    };
    const std::vector<Case> cases = {
        {"Hebrew", shalomOlam, shalomOlam, false},
        {"Arabic", marhaba, marhaba, false},
        {"ArabicLamAlef", salam, salam, false},
        {"HebrewInLatin", QStringLiteral("Hello ") + shalomOlam + QStringLiteral(" world"), shalomOlam, true},
        {"LatinInHebrew", shalomOlam + QStringLiteral(" hello world ") + salam, salam, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TextPdfRequest request;
        request.Text = c.Line;
        const QString pdf = WritePdf(request);
        const QString text = WithoutEmbeddings(Text(pdf));
        if (c.Mixed) {
            // Spaces go from both sides, while a swapped or reversed letter still makes the
            // strings differ.
            EXPECT_EQ(QString(text).remove(u' '), QString(c.Line).remove(u' ')) << text.toStdString();
        } else {
            EXPECT_EQ(text, c.Line);
        }
        const auto document = quorin::pdfengine::PdfDocument::Open(pdf);
        // Searches with the engine itself, so the logical order must hold for its own text reading
        // as well as for pdftotext's. The page text is printed when the count is wrong.
        EXPECT_EQ(document->Search(c.Query, false).Hits.size(), 1u) << document->GetPageText(0).toStdString();
        ExpectNoOverlaps(WordBoxes(pdf));
    }
}

TEST_F(TextPdfWriterTest, DrawnWordsNeverOverlapOnALine)
{
    struct Case {
        const char *Name;
        QString Text;
        bool Markdown;
        QStringList Words; // as pdftotext reads them, none split or joined
    };
    // Pairs such as AV, WA and To are commonly kerned. If widths were measured with kerning and
    // the glyphs drawn without it, or the other way round, words would run into their neighbours
    // or break apart.
    const std::vector<Case> cases = {
        {"KernedLatin", QStringLiteral("AVAVAVAVAVAVAVAVAVAVAVAV next WAVY Toy"), false,
            {QStringLiteral("AVAVAVAVAVAVAVAVAVAVAVAV"), QStringLiteral("next"), QStringLiteral("WAVY"),
                QStringLiteral("Toy")}},
        {"TableAtNaturalWidth", QStringLiteral("| Name | theta | Value |\n|---|---|---:|\n| AVAVAV | wavy | 42 |\n"),
            true,
            {QStringLiteral("Name"), QStringLiteral("theta"), QStringLiteral("Value"), QStringLiteral("AVAVAV"),
                QStringLiteral("wavy"), QStringLiteral("42")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TextPdfRequest request;
        request.Text = c.Text;
        request.Markdown = c.Markdown;
        const std::vector<WordBox> boxes = WordBoxes(WritePdf(request));
        QStringList words;
        for (const WordBox &box : boxes) {
            words.append(box.Text);
        }
        // Comparing whole lists checks the number and order of the words too: a split word adds an
        // entry and two joined ones remove one.
        EXPECT_EQ(words, c.Words);
        ExpectNoOverlaps(boxes);
    }
}

TEST_F(TextPdfWriterTest, ClustersEmojiAndTabsAreDrawnAndExtracted)
{
    // Three emoji held together by two zero-width joiners: five code points that are to be drawn
    // as one picture and extracted unchanged.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    // The digit 1, a variation selector and the enclosing keycap mark. The cluster starts with an
    // ordinary digit, so choosing a font by the first character alone could split it.
    const QString keycap = QStringLiteral("1\uFE0F\u20E3");
    TextPdfRequest request;
    request.Markdown = true;
    // Only the a with U+1DC0 is compared later, a pair that has no single composed character. The
    // e and n with their marks are drawn but not looked up. The code block holds a tab, and the
    // check on "return 1;" leaves open how wide it is drawn.
    request.Text = QStringLiteral("Marks: a\u1DC0 e\u0301 n\u0303\n\nEmoji: ") + family
        + QStringLiteral(" \U0001F44D\U0001F3FD \U0001F1E9\U0001F1EA\n\nKeycaps: ") + keycap
        + QStringLiteral("\n\n```\nif (x) {\n\treturn 1;\n}\n```\n");
    const QString pdf = WritePdf(request);
    ExpectSound(pdf);
    const QString text = Text(pdf);
    // The emoji read as one line with the words around them.
    const QString emojiLine = QStringLiteral("Emoji: ") + family + QStringLiteral(" \U0001F44D\U0001F3FD \U0001F1E9\U0001F1EA");
    for (const QString &expected :
         {QStringLiteral("a\u1DC0"), emojiLine, QStringLiteral("Keycaps: ") + keycap, QStringLiteral("return 1;")}) {
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in\n" << text.toStdString();
    }
    // With -singlefile the picture is named page.png, without a page number, which is the name
    // loaded below.
    const ProgramResult raster = RunProgram(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
            m_dir.filePath(QStringLiteral("page"))});
    ASSERT_EQ(raster.ExitCode, 0) << raster.Output.toStdString();
    const QImage page(m_dir.filePath(QStringLiteral("page.png")));
    bool coloured = false;
    // Both loops end at the first coloured pixel, and only the top third of the page is scanned. A
    // picture that fails to load has height 0, so nothing is scanned and the test fails.
    for (int y = 0; y < page.height() / 3 && !coloured; ++y) {
        for (int x = 0; x < page.width() && !coloured; ++x) {
            const QColor pixel = page.pixelColor(x, y);
            // Black text and its smoothed edges have equal red, green and blue. A difference above
            // 60 therefore needs real colour and not just rounding.
            coloured = std::abs(pixel.red() - pixel.blue()) > 60 || std::abs(pixel.green() - pixel.blue()) > 60;
        }
    }
    EXPECT_TRUE(coloured) << "the emoji are drawn in colour";
}

// Every font is set at its real size in Tf, with the text matrix carrying only the flip: readers that take
// the size from Tf tell headings from body text, and so a document we typeset exports with its headings.
TEST_F(TextPdfWriterTest, FontSizesAreWrittenInTfSoExportsKeepHeadings)
{
    TextPdfRequest request;
    request.Text = QStringLiteral("# Quarterly report\n\nSales grew in every region.\n\n"
                                  "## Closing words\n\nThe end of the report.\n");
    request.Markdown = true;
    const QString pdf = WritePdf(request);
    ExpectSound(pdf);

    const QString qdf = m_dir.filePath(QStringLiteral("qdf.pdf"));
    // The QDF form leaves the content streams uncompressed, so the patterns below can read their
    // operators as text.
    const ProgramResult expand = RunProgram(QStringLiteral("qpdf"),
        {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), pdf, qdf});
    ASSERT_EQ(expand.ExitCode, 0) << expand.Output.toStdString();
    QFile expanded(qdf);
    ASSERT_TRUE(expanded.open(QIODevice::ReadOnly));
    // Latin-1 maps each byte to one character, so binary font data elsewhere in the file cannot
    // spoil the decoding.
    const QString decoded = QString::fromLatin1(expanded.readAll());
    QList<double> sizes;
    // From "/f-0-1 11 Tf" this captures 11. The names have the form that cairo gives its fonts.
    static const QRegularExpression tf(QStringLiteral("/f-\\d+-\\d+ ([\\d.]+) Tf"));
    for (auto it = tf.globalMatch(decoded); it.hasNext();) {
        sizes.append(it.next().captured(1).toDouble());
    }
    ASSERT_FALSE(sizes.isEmpty());
    // With a body size of 11, some text must be set larger than 17.6.
    EXPECT_GT(*std::max_element(sizes.begin(), sizes.end()), 1.6 * request.FontSize) << "a heading's size";
    // Compares for equality, so the size in the stream must read back as exactly the requested
    // number.
    EXPECT_TRUE(sizes.contains(request.FontSize)) << "the body's size";
    static const QRegularExpression tm(QStringLiteral("(\\S+) (\\S+) (\\S+) (\\S+) \\S+ \\S+ Tm"));
    for (auto it = tm.globalMatch(decoded); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The four scale and skew numbers are joined: "1 0 0 -1 72 90 Tm" gives "100-1". A size
        // left in the matrix, as in "22 0 0 -22", gives "2200-22" and fails.
        EXPECT_EQ(m.captured(1) + m.captured(2) + m.captured(3) + m.captured(4), QStringLiteral("100-1")) << m.captured(0).toStdString();
    }
    EXPECT_TRUE(Text(pdf).contains(QStringLiteral("Sales grew in every region.")));

    using quorin::pdfengine::conversion::PdfExportFormat;
    struct ExportCase {
        const char *Name;
        PdfExportFormat Format;
        QStringList Expected; // patterns: the first heading is a main one, the second may be either level
    };
    // In the Word patterns the part between style and text may not step over a "<w:p>", so both
    // must lie in the same paragraph. Without it, a heading style anywhere earlier could match.
    const ExportCase cases[] = {
        {"Markdown", PdfExportFormat::Markdown,
            {QStringLiteral("(^|\n)# Quarterly report"), QStringLiteral("\n##? Closing words")}},
        {"Html", PdfExportFormat::Html,
            {QStringLiteral("<h1[^>]*>Quarterly report</h1>"), QStringLiteral("<h[12][^>]*>Closing words</h[12]>")}},
        {"Word", PdfExportFormat::WordText,
            {QStringLiteral("\"Heading1\"(?:(?!<w:p>).)*Quarterly report"),
                QStringLiteral("\"Heading[12]\"(?:(?!<w:p>).)*Closing words")}},
    };
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto document = quorin::pdfengine::PdfDocument::OpenBytes(file.readAll());
    for (const ExportCase &c : cases) {
        SCOPED_TRACE(c.Name);
        quorin::pdfengine::conversion::PdfExportRequest exportRequest;
        exportRequest.Format = c.Format;
        // Each case exports to a file of its own name, so none reads what another left behind.
        exportRequest.Output = m_dir.filePath(QString::fromLatin1(c.Name));
        (void)quorin::pdfengine::conversion::PdfExport::Export(*document, exportRequest);
        QFile exported(exportRequest.Output);
        ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
        // A Word document is a ZIP archive whose body is in word/document.xml. The other two
        // formats are plain UTF-8 text.
        const QString text = c.Format == PdfExportFormat::WordText
            ? QString::fromUtf8(vellix::testing::ZipEntry(exportRequest.Output, QStringLiteral("word/document.xml")))
            : QString::fromUtf8(exported.readAll());
        for (const QString &expected : c.Expected) {
            EXPECT_TRUE(text.contains(QRegularExpression(expected))) << expected.toStdString() << "\n" << text.toStdString();
        }
    }
}

TEST_F(TextPdfWriterTest, DocumentInformationNamesVellix)
{
    TextPdfRequest request;
    request.Text = QStringLiteral("Hello");
    request.Title = QStringLiteral("My title");
    const ProgramResult info = RunProgram(QStringLiteral("pdfinfo"), {WritePdf(request)});
    EXPECT_TRUE(info.Output.contains(QRegularExpression(QStringLiteral("Title:\\s+My title")))) << info.Output.toStdString();
    // The line feed in the pattern ends the value, so anything after the name, such as a version,
    // fails the test.
    EXPECT_TRUE(info.Output.contains(QRegularExpression(QStringLiteral("Creator:\\s+Vellix\n"))));
    EXPECT_TRUE(info.Output.contains(QRegularExpression(QStringLiteral("Producer:\\s+Vellix\n"))));
    EXPECT_TRUE(info.Output.contains(QRegularExpression(QStringLiteral("CreationDate:\\s+\\S"))));
    EXPECT_TRUE(info.Output.contains(QRegularExpression(QStringLiteral("ModDate:\\s+\\S"))));
    // Dates are PDF date strings: "D:" and the digits, with the offset from UTC.
    const ProgramResult raw = RunProgram(QStringLiteral("pdfinfo"), {QStringLiteral("-rawdates"), WritePdf(request)});
    // Fourteen digits run from the year to the second. After them comes Z or an offset such as
    // +01'00', whose closing apostrophe is optional.
    const QString date = QStringLiteral("D:\\d{14}(Z|[+-]\\d\\d'\\d\\d'?)\n");
    EXPECT_TRUE(raw.Output.contains(QRegularExpression(QStringLiteral("CreationDate:\\s+") + date)))
        << raw.Output.toStdString();
    EXPECT_TRUE(raw.Output.contains(QRegularExpression(QStringLiteral("ModDate:\\s+") + date)))
        << raw.Output.toStdString();
}

TEST_F(TextPdfWriterTest, PageAndFontSizesAreCheckedAtTheirBounds)
{
    struct Case {
        const char *Name;
        double Width;
        double Height;
        double FontSize;
        bool Accepted;
    };
    // The limits themselves are accepted: 72 to 14400 points for a side and 4 to 72 for the font.
    // The rejected cases lie just outside, each with one value out of range, so no other value can
    // be the cause.
    const std::vector<Case> cases = {
        {"SmallestPage", 72, 72, 11, true},   {"LargestPage", 14400, 14400, 11, true},
        {"SmallestFont", 595, 842, 4, true},  {"LargestFont", 595, 842, 72, true},
        {"NarrowPage", 71.9, 842, 11, false}, {"TallPage", 595, 14400.5, 11, false},
        {"LargeFont", 595, 842, 72.5, false}, {"TinyFont", 595, 842, 3.9, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TextPdfRequest request;
        request.Text = QStringLiteral("x");
        request.PageWidth = c.Width;
        request.PageHeight = c.Height;
        request.FontSize = c.FontSize;
        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        if (c.Accepted) {
            EXPECT_EQ(TextPdfWriter::Write(request, buffer), 1);
        } else {
            try {
                (void)TextPdfWriter::Write(request, buffer);
                // Reached only if Write returns normally. An exception of another type passes this
                // handler and is reported by GoogleTest as a failure.
                ADD_FAILURE() << "accepted";
            } catch (const quorin::pdfengine::PdfException &error) {
                EXPECT_EQ(error.Error(), quorin::pdfengine::PdfError::Unknown);
                EXPECT_EQ(error.Message().toStdString(), "The page size or font size is out of range.");
            }
            // The sizes must be checked before the first byte goes out, so a refused request
            // leaves the caller's device untouched.
            EXPECT_TRUE(pdf.isEmpty());
        }
    }
}

TEST_F(TextPdfWriterTest, MarginIsClampedToAThirdOfTheShorterSide)
{
    TextPdfRequest request;
    request.Text = QStringLiteral("Word");
    request.PageWidth = 180;
    request.PageHeight = 400;
    // A third of the shorter side is 180 / 3 = 60, so 100 is cut to 60. Measured against the
    // height, the limit would be about 133 and 100 would stand.
    request.Margin = 100;
    const ProgramResult box = RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), WritePdf(request), QStringLiteral("-")});
    const QRegularExpressionMatch word = QRegularExpression(QStringLiteral("xMin=\"([\\d.]+)\"")).match(box.Output);
    ASSERT_TRUE(word.hasMatch()) << box.Output.toStdString();
    // The page holds one word, so the first xMin is its left edge and shows the margin in use.
    EXPECT_NEAR(word.captured(1).toDouble(), 60, 0.5);
}

TEST_F(TextPdfWriterTest, EmptyDocumentsHaveOneEmptyPage)
{
    // The request's text is left unset in both modes. A page must still come out, since the result
    // has to be a valid PDF with a count of 1.
    for (const bool markdown : {true, false}) {
        SCOPED_TRACE(markdown ? "Markdown" : "Plain");
        TextPdfRequest request;
        request.Markdown = markdown;
        int pages = 0;
        const QString pdf = WritePdf(request, &pages);
        EXPECT_EQ(pages, 1);
        ExpectSound(pdf);
        EXPECT_EQ(Info(pdf).Pages, 1);
    }
}

TEST_F(TextPdfWriterTest, CancellationStopsBeforeAnythingIsWritten)
{
    std::stop_source stop;
    // The stop is requested before Write is called, so the test covers a token that is already
    // stopped and not a stop halfway through.
    stop.request_stop();
    TextPdfRequest request;
    request.Text = QStringLiteral("one\ntwo");
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_THROW((void)TextPdfWriter::Write(request, buffer, stop.get_token()), quorin::core::OperationCanceledException);
    EXPECT_TRUE(pdf.isEmpty());
}

// RenderBox: the page is exactly the box it reports.
struct BoxCase {
    const char *Name;
    QString Text;
    double FontSize;
    double Padding;
    // The width of the whole box, padding included. With 0 the widest line sets the width.
    double WrapWidth;
    // The least height of the whole box, padding included. Zero or less has no effect.
    double MinHeight;
};

class TextPdfWriterBoxTest : public TextPdfWriterTest
{
protected:
    // Renders one box, checks the file against the size RenderBox reports and leaves its path in
    // m_path. It returns the reported size and not pdfinfo's rounded one, so callers can compare
    // sizes exactly. Colours are alpha, red, green, blue, so the default 0 is fully transparent.
    PageSize Render(const BoxCase &c, std::uint32_t background = 0, std::uint32_t border = 0)
    {
        // Starting from -1, a size that RenderBox failed to set cannot match a real page.
        double width = -1;
        double height = -1;
        const QByteArray pdf = TextPdfWriter::RenderBox(c.Text, QStringLiteral("Sans"), c.FontSize, 0xFF112233, false, false, false,
                                                        background, c.Padding, width, height, c.WrapWidth, c.MinHeight, border);
        m_path = Save(pdf, QStringLiteral("box.pdf"));
        ExpectSound(m_path);
        const PageSize page = Info(m_path);
        EXPECT_EQ(page.Pages, 1);
        EXPECT_NEAR(page.Width, width, 0.01);
        EXPECT_NEAR(page.Height, height, 0.01);
        return {width, height, page.Pages};
    }

    // The box rendered last. The next Render overwrites the same file.
    QString m_path;
};

TEST_F(TextPdfWriterBoxTest, PageIsExactlyTheBoxAndSizesAreClamped)
{
    struct Pair {
        BoxCase Given;
        BoxCase SameAs;
    };
    // Each second box states the values that the first should be brought to: font size within 2 to
    // 500, padding within 0 to 100, and no gap for blank or trailing lines. Only the first box's
    // name is traced, so the other's stays empty.
    const std::vector<Pair> pairs = {
        {{"FontBelowTwo", QStringLiteral("Stamp"), 1, 4, 0, 0}, {"", QStringLiteral("Stamp"), 2, 4, 0, 0}},
        {{"FontAboveFiveHundred", QStringLiteral("S"), 600, 4, 0, 0}, {"", QStringLiteral("S"), 500, 4, 0, 0}},
        {{"NegativePadding", QStringLiteral("Stamp"), 12, -5, 0, 0}, {"", QStringLiteral("Stamp"), 12, 0, 0, 0}},
        {{"PaddingAboveHundred", QStringLiteral("Stamp"), 12, 150, 0, 0}, {"", QStringLiteral("Stamp"), 12, 100, 0, 0}},
        {{"TrailingLineFeeds", QStringLiteral("a\r\nb\n\n"), 12, 3, 0, 0}, {"", QStringLiteral("a\nb"), 12, 3, 0, 0}},
        {{"EmptyLineAddsNoGap", QStringLiteral("a\n\nb"), 12, 3, 0, 0}, {"", QStringLiteral("a\nb"), 12, 3, 0, 0}},
        {{"SpacesLineAddsNoGap", QStringLiteral("a\n   \nb"), 12, 3, 0, 0}, {"", QStringLiteral("a\nb"), 12, 3, 0, 0}},
        {{"NegativeMinHeight", QStringLiteral("a"), 12, 3, 0, -50}, {"", QStringLiteral("a"), 12, 3, 0, 0}},
    };
    for (const Pair &pair : pairs) {
        SCOPED_TRACE(pair.Given.Name);
        const PageSize given = Render(pair.Given);
        const PageSize same = Render(pair.SameAs);
        // After clamping, both boxes go through the same sums, so their sizes must be equal and
        // not merely close.
        EXPECT_DOUBLE_EQ(given.Width, same.Width);
        EXPECT_DOUBLE_EQ(given.Height, same.Height);
    }
}

TEST_F(TextPdfWriterBoxTest, BoxSizeFollowsTheTextWrapAndMinimumHeight)
{
    const PageSize empty = Render({"Empty", QString(), 12, 5, 0, 30});
    // Without text a width of 4 remains between two paddings of 5, which makes 14.
    EXPECT_DOUBLE_EQ(empty.Width, 4 + 10);
    EXPECT_DOUBLE_EQ(empty.Height, 30);
    // With no minimum, an empty text adds no line height and only the two paddings remain.
    EXPECT_DOUBLE_EQ(Render({"EmptyNoMinimum", QString(), 12, 5, 0, 0}).Height, 10);

    const PageSize one = Render({"OneLine", QStringLiteral("Approved"), 12, 5, 0, 0});
    EXPECT_GT(one.Width, 40);
    // A line takes 1.35 times the font size: 1.35 * 12 = 16.2, and 26.2 with the padding.
    EXPECT_NEAR(one.Height, 10 + 1.35 * 12, 0.001);
    const PageSize two = Render({"TwoLines", QStringLiteral("Approved\nby me"), 12, 5, 0, 0});
    EXPECT_DOUBLE_EQ(two.Width, one.Width); // the widest line decides
    EXPECT_NEAR(two.Height, 10 + 2 * 1.35 * 12, 0.001);

    const PageSize wrapped = Render({"Wrapped", QStringLiteral("one two three four five six seven"), 12, 5, 80, 0});
    // The padding lies inside the wrap width: the box is 80 wide and not 90.
    EXPECT_DOUBLE_EQ(wrapped.Width, 80);
    // Two lines would give exactly 42.4, so the text must have wrapped to at least three.
    EXPECT_GT(wrapped.Height, 10 + 2 * 1.35 * 12);
    // A wrap width of 15 leaves 5 beside the padding. The room for text does not fall below the
    // font size of 12, so the box is 22 wide.
    EXPECT_DOUBLE_EQ(Render({"NarrowWrap", QStringLiteral("x"), 12, 5, 15, 0}).Width, 12 + 10);
    EXPECT_DOUBLE_EQ(Render({"TallMinimum", QStringLiteral("x"), 12, 5, 0, 200}).Height, 200);
}

TEST_F(TextPdfWriterBoxTest, TextIsSearchableAndTransparentFillsDrawNothing)
{
    const BoxCase box{"Stamp", QStringLiteral("PAID in full"), 20, 10, 0, 40};
    // Both colours have red or blue set but an alpha of 0, so any trace of them would show that
    // alpha was ignored.
    Render(box, 0x00FF0000, 0x000000FF);
    EXPECT_TRUE(Text(m_path).contains(QStringLiteral("PAID in full")));
    // Rasterises whatever m_path holds when it is called, so it must follow the Render it is to
    // show. At 72 dpi a pixel is a point: (0, 0) lies in the border, and 5 down the middle is past
    // the border but still in the padding of 10, above the text.
    const auto corner = [this] {
        const ProgramResult raster = RunProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                                                               QStringLiteral("-singlefile"), m_path, m_dir.filePath(QStringLiteral("box"))});
        EXPECT_EQ(raster.ExitCode, 0) << raster.Output.toStdString();
        const QImage image(m_dir.filePath(QStringLiteral("box.png")));
        return std::make_pair(image.pixelColor(0, 0).rgb(), image.pixelColor(image.width() / 2, 5).rgb());
    };
    EXPECT_EQ(corner(), std::make_pair(QColor(Qt::white).rgb(), QColor(Qt::white).rgb()));
    Render(box, 0xFFFF0000, 0xFF0000FF);
    EXPECT_EQ(corner(), std::make_pair(QColor(Qt::blue).rgb(), QColor(Qt::red).rgb()));
}

// A colour's alpha is its opacity: half-transparent red over the white page reads back as pink, a
// half-transparent blue border band over it as the two blended, the corner, where two bands cross, as blue
// laid twice, and half-transparent black text as grey.
TEST_F(TextPdfWriterBoxTest, HalfTransparentFillsAndTextBlendWithWhatIsBeneath)
{
    // An alpha of 0x80 is 128 / 255, about 0.502, so some 0.498 of what lies beneath shows
    // through.
    Render({"Stamp", QStringLiteral("PAID"), 20, 10, 0, 40}, 0x80FF0000, 0x800000FF);
    const ProgramResult raster = RunProgram(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-singlefile"), m_path,
            m_dir.filePath(QStringLiteral("box"))});
    ASSERT_EQ(raster.ExitCode, 0) << raster.Output.toStdString();
    const QImage image(m_dir.filePath(QStringLiteral("box.png")));
    const QColor inside = image.pixelColor(image.width() / 2, 5);
    EXPECT_EQ(inside.red(), 255);
    // Red has no green or blue, so what is left of the white is 255 * 0.498, about 127. The
    // tolerance of 2 allows for rounding.
    EXPECT_NEAR(inside.green(), 127, 2);
    EXPECT_NEAR(inside.blue(), 127, 2);
    struct Expected {
        const char *Name;
        QPoint At;
        QColor Color;
    };
    // Blue over the pink (255, 127, 127) gives red 127, green 63 and blue 63 + 128 = 191. Laid on
    // once more in the corner, it gives 63, 31 and 95 + 128 = 223.
    for (const Expected &e : {Expected {"TopBand", {image.width() / 2, 0}, QColor(127, 63, 191)},
             Expected {"Corner", {0, 0}, QColor(63, 31, 223)}}) {
        SCOPED_TRACE(e.Name);
        const QColor pixel = image.pixelColor(e.At);
        EXPECT_NEAR(pixel.red(), e.Color.red(), 2);
        EXPECT_NEAR(pixel.green(), e.Color.green(), 2);
        EXPECT_NEAR(pixel.blue(), e.Color.blue(), 2);
    }

    // Half-transparent black text is at its darkest half grey.
    double width = 0;
    double height = 0;
    // At 60 points the strokes are several pixels wide, so some pixels are covered completely and
    // show the true blend, not a smoothed edge.
    const QString text = Save(TextPdfWriter::RenderBox(QStringLiteral("MW"), QStringLiteral("Sans"), 60, 0x80000000,
                                  true, false, false, 0, 4, width, height),
        QStringLiteral("text.pdf"));
    ExpectSound(text);
    const ProgramResult textRaster = RunProgram(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-singlefile"), text,
            m_dir.filePath(QStringLiteral("text"))});
    ASSERT_EQ(textRaster.ExitCode, 0) << textRaster.Output.toStdString();
    const QImage glyphs(m_dir.filePath(QStringLiteral("text.png")));
    int darkest = 255;
    for (int y = 0; y < glyphs.height(); ++y) {
        for (int x = 0; x < glyphs.width(); ++x) {
            // Smoothed edges are only lighter, so the minimum finds the fully covered pixels.
            // Opaque text would give 0, and a picture that failed to load would leave 255.
            darkest = std::min(darkest, qGray(glyphs.pixel(x, y)));
        }
    }
    EXPECT_NEAR(darkest, 127, 3);
}

} // namespace
