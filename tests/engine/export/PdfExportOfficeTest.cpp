/*
 * Checks the Word and Excel exports on two levels. The unit tests call the helpers for numbers,
 * names, units and XML directly and need no file. The fixture tests export a document into a
 * temporary directory, check the package as a zip archive of well-formed XML, and then read it
 * back with python-docx or openpyxl, so that the result is judged by readers that share no code
 * with the writer.
 */
#include "engine/export/OfficeXml.h"
#include "engine/export/PdfExport.h"
#include "engine/export/PdfExportExcel.h"
#include "engine/export/PdfExportWord.h"

#include "engine/PdfDocument.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/engine/PdfCheckers.h"
#include "tests/engine/export/ExportTestFiles.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::conversion;
using namespace vellix::testing;

namespace {

// A case whose Value is empty expects the text to be refused as a number and thus to stay text.
struct NumberCase {
    const char *Text;
    std::optional<double> Value;
};

// Gives the package tests a directory that is removed with the fixture. GoogleTest makes a new
// fixture object for each test, so neither files nor results carry over from one test to the next.
class PdfExportOfficeTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test writes to a path built
    // from an invalid directory.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Returns the path of the written file and leaves the counts in m_result, which the next call
    // overwrites.
    QString Export(const PdfDocument &document, PdfExportFormat format, const QString &name, int dpi = 150)
    {
        PdfExportRequest request;
        request.Format = format;
        request.Output = m_dir.filePath(name);
        request.Dpi = dpi;
        m_result = PdfExport::Export(document, request);
        return request.Output;
    }

    QTemporaryDir m_dir;
    PdfExportResult m_result;
};

} // namespace

TEST(PdfExportOfficeUnitsTest, NumbersAreReadOnlyFromPlainDecimalText)
{
    // Text is refused where turning it into a number would lose or guess something: "007" would
    // lose its zeros, and "1,23" has no group of three digits after the comma. Surrounding spaces
    // are allowed, inner ones are not. The longest accepted text here has 30 digits; the one with
    // 31 is refused. The bytes D9 A3 are the Arabic-Indic digit three, which is a digit to Unicode
    // but not plain decimal text.
    const NumberCase cases[] = {
        {"1,234.5", 1234.5},
        {"-12", -12.0},
        {"0", 0.0},
        {" 42 ", 42.0},
        {"12.50", 12.5},
        {"007", {}},
        {"+5", {}},
        {".5", {}},
        {"1e5", {}},
        {"12 345", {}},
        {"1,23", {}},
        {"", {}},
        {"1234567890123456789012345678901", {}},
        {"\xD9\xA3", {}},
        {"123456789012345678901234567890", 1.2345678901234568e29},
    };
    for (const NumberCase &c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(PdfExport::Number(QString::fromUtf8(c.Text)), c.Value);
    }
}

TEST(PdfExportOfficeUnitsTest, ColumnsAndSheetNames)
{
    // Column letters have no zero digit, so the count does not work like ordinary base 26: A to Z
    // cover 0 to 25, the 676 two-letter names cover 26 to 701, and 702 starts the three-letter
    // ones.
    EXPECT_EQ(PdfExport::Column(0), QStringLiteral("A"));
    EXPECT_EQ(PdfExport::Column(25), QStringLiteral("Z"));
    EXPECT_EQ(PdfExport::Column(26), QStringLiteral("AA"));
    EXPECT_EQ(PdfExport::Column(701), QStringLiteral("ZZ"));
    EXPECT_EQ(PdfExport::Column(702), QStringLiteral("AAA"));

    // Characters that a sheet name may not hold are dropped, and a name with nothing left becomes
    // "Sheet".
    EXPECT_EQ(PdfExport::SheetName(QStringLiteral("[]:*?/\\"), {}), QStringLiteral("Sheet"));
    // Taken names are compared without regard to case, as Excel does. Here "ab" is taken and "AB
    // 2" blocks the first numbered try, so the result is "ab 3".
    EXPECT_EQ(PdfExport::SheetName(QStringLiteral("Page 3"), {QStringLiteral("PAGE 3")}), QStringLiteral("Page 3 2"));
    EXPECT_EQ(PdfExport::SheetName(QStringLiteral("a:b"), {QStringLiteral("ab"), QStringLiteral("AB 2")}),
        QStringLiteral("ab 3"));
    // Excel allows 31 characters. A number must fit within that limit, so the name is cut to 29
    // characters before the two of " 2" are added.
    const QString longName(40, u'x');
    EXPECT_EQ(PdfExport::SheetName(longName, {}), QString(31, u'x'));
    EXPECT_EQ(PdfExport::SheetName(longName, {QString(31, u'x')}), QString(29, u'x') + QStringLiteral(" 2"));
}

TEST(PdfExportOfficeUnitsTest, XmlTextKeepsOnlyWhatXmlCanHold)
{
    // The surrogates are added as QChar because a string literal cannot name a lone one. U+0007,
    // U+FFFE and U+FFFF vanish, while the two lone surrogates become U+FFFD; the emoji is a proper
    // pair and stays. The apostrophe, tab and line ends pass unchanged.
    const QString text = QStringLiteral("a\"&<>'\tb\nc\rd") + QChar(0x07) + QChar(0xFFFE) + QChar(0xFFFF)
        + QChar(0xD800) + QStringLiteral("e") + QChar(0xDC00) + QStringLiteral("\U0001F600");
    EXPECT_EQ(PdfExport::X(text),
        QStringLiteral("a&quot;&amp;&lt;&gt;'\tb\nc\rd") + QChar(0xFFFD) + QStringLiteral("e") + QChar(0xFFFD)
            + QStringLiteral("\U0001F600"));
}

TEST(PdfExportOfficeUnitsTest, UnitsRoundHalfToEvenAndSaturate)
{
    EXPECT_EQ(PdfExport::Twips(0.025), 0); // 0.5 twip rounds to even
    EXPECT_EQ(PdfExport::Twips(0.075), 2); // 1.5 twips
    EXPECT_EQ(PdfExport::Twips(612), 12240);
    // A twip is a twentieth of a point, so this would be 2e13 twips, beyond 32 bits. The result
    // stops at the limit instead of overflowing, and NaN, which has no nearest integer, gives 0.
    EXPECT_EQ(PdfExport::Twips(1e12), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(PdfExport::Twips(-1e12), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(PdfExport::Twips(std::nan("")), 0);
    // There are 12700 EMU to a point. These values are 64 bits wide, so they saturate at a much
    // higher limit than twips.
    EXPECT_EQ(PdfExport::Emu(1), 12700);
    EXPECT_EQ(PdfExport::Emu(1e30), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(PdfExport::Emu(std::nan("")), 0);
}

TEST(PdfExportOfficeUnitsTest, RightToLeftParagraphs)
{
    // The schema fixes the order of the paragraph properties: style, page break, then bidi. The
    // Hebrew letters bring both w:bidi for the paragraph and w:rtl for the run; the last argument
    // asks for the page break.
    EXPECT_EQ(PdfExport::Paragraph(QStringLiteral("\u05E9\u05DC\u05D5\u05DD"), QStringLiteral("Heading1"), true),
        QStringLiteral("<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/><w:pageBreakBefore/><w:bidi/></w:pPr><w:r>"
                       "<w:rPr><w:rtl/></w:rPr><w:t xml:space=\"preserve\">\u05E9\u05DC\u05D5\u05DD</w:t></w:r>"
                       "</w:p>"));
    // With no style, no break and no right-to-left text, the whole w:pPr element is left out.
    EXPECT_EQ(PdfExport::Paragraph(QString(), std::nullopt, false),
        QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\"></w:t></w:r></w:p>"));
}

TEST_F(PdfExportOfficeTest, WordTextPackageOpensInIndependentReaders)
{
    const auto document = PdfDocument::OpenBytes(SampleReportPdf());
    const QString path = Export(*document, PdfExportFormat::WordText, QStringLiteral("report.docx"));
    // The counts are pages, tables and pages without text.
    EXPECT_EQ(m_result, (PdfExportResult {3, 1, 1}));
    EXPECT_EQ(ZipListing(path),
        (QStringList {QStringLiteral("[Content_Types].xml deflated"), QStringLiteral("_rels/.rels deflated"),
            QStringLiteral("word/_rels/document.xml.rels deflated"), QStringLiteral("word/styles.xml deflated"),
            QStringLiteral("word/document.xml deflated")}));
    (void)CheckPackage(m_dir, path);

    const QByteArray body = ZipEntry(path, QStringLiteral("word/document.xml"));
    // The expected start ends after "<w:document ", so the namespace declarations that follow are
    // left open.
    EXPECT_TRUE(body.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document "));
    // Page 1 opens with its title, its table follows a paragraph and is closed by an empty paragraph; the
    // page without text is one empty paragraph on a new page; the last page starts on a new page.
    EXPECT_TRUE(body.contains("<w:body><w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t "
                              "xml:space=\"preserve\">Annual report</w:t></w:r></w:p>"));
    EXPECT_TRUE(body.contains("</w:tbl><w:p/><w:p><w:pPr><w:pageBreakBefore/></w:pPr><w:r><w:t "
                              "xml:space=\"preserve\"></w:t></w:r></w:p><w:p><w:pPr><w:pStyle w:val=\"Heading2\"/>"
                              "<w:pageBreakBefore/></w:pPr>"));
    EXPECT_TRUE(body.contains("<w:t xml:space=\"preserve\">#1 priority: caf\xC3\xA9 &lt;growth&gt;.</w:t>"));
    // The body's closing section carries the page size in twips: 612 x 20 = 12240 and 792 x 20 =
    // 15840.
    EXPECT_TRUE(body.endsWith("<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1134\" w:right=\"1134\" "
                              "w:bottom=\"1134\" w:left=\"1134\" w:header=\"567\" w:footer=\"567\" w:gutter=\"0\"/>"
                              "</w:sectPr></w:body></w:document>"));

    // python-docx resolves style ids to names through word/styles.xml, so "Heading 1" also shows
    // that the id Heading1 is defined there. Its paragraph list leaves out table text, which is
    // why the rows are read separately.
    const QString read = RunPython(QStringLiteral("import sys, docx\n"
                                                  "d = docx.Document(sys.argv[1])\n"
                                                  "print([p.style.name for p in d.paragraphs][:2])\n"
                                                  "print([[c.text for c in r.cells] for r in d.tables[0].rows])"),
        {path});
    EXPECT_EQ(read,
        QStringLiteral("['Heading 1', 'Normal']\n[['Region', 'Total'], ['North | East', '1,234.5'], "
                       "['South', '007']]\n"));
}

TEST_F(PdfExportOfficeTest, WordPicturesGiveOneSectionOfItsOwnSizePerPage)
{
    const auto document = PdfDocument::CreateNew();
    document->AddPage(595.28, 841.89);
    document->AddPage(300, 200);
    document->AddPage(100, 100);
    const QString path = Export(*document, PdfExportFormat::WordPictures, QStringLiteral("pictures.docx"), 40);
    // Pages exported as pictures are not searched for text, so these blank pages are not counted
    // as pages without text.
    EXPECT_EQ(m_result, (PdfExportResult {3, 0, 0}));
    const QStringList listing = ZipListing(path);
    // The pictures follow the first two entries. PNG data is already compressed, so they are
    // stored rather than deflated again.
    EXPECT_EQ(listing.mid(2, 3),
        (QStringList {QStringLiteral("word/media/page1.png stored"), QStringLiteral("word/media/page2.png stored"),
            QStringLiteral("word/media/page3.png stored")}));
    const QString parts = CheckPackage(m_dir, path);
    // 40 dpi is raised to 72: one pixel a point, truncated.
    const ProgramResult size = RunProgram(QStringLiteral("identify"),
        {QStringLiteral("-format"), QStringLiteral("%wx%h "), parts + QStringLiteral("/word/media/page1.png"),
            parts + QStringLiteral("/word/media/page2.png")});
    EXPECT_EQ(size.Output.trimmed(), QStringLiteral("595x841 300x200"));

    const QByteArray body = ZipEntry(path, QStringLiteral("word/document.xml"));
    const QByteArray zeroMargins = "<w:pgMar w:top=\"0\" w:right=\"0\" w:bottom=\"0\" w:left=\"0\" w:header=\"0\" "
                                   "w:footer=\"0\" w:gutter=\"0\"/></w:sectPr>";
    // In Word a section's properties stand in its last paragraph, except for the final section,
    // whose properties close the body. Thus the first two pages have theirs inside w:pPr. Sizes
    // are rounded here, not truncated as for pixels: 595.28 points are 11905.6 twips, written as
    // 11906.
    EXPECT_TRUE(body.contains("<w:pPr><w:spacing w:before=\"0\" w:after=\"0\"/><w:sectPr><w:pgSz w:w=\"11906\" "
                              "w:h=\"16838\"/>"
        + zeroMargins + "</w:pPr>"));
    EXPECT_TRUE(body.contains("<w:pPr><w:spacing w:before=\"0\" w:after=\"0\"/><w:sectPr><w:pgSz w:w=\"6000\" "
                              "w:h=\"4000\"/>"
        + zeroMargins + "</w:pPr>"));
    EXPECT_TRUE(
        body.endsWith("</w:p><w:sectPr><w:pgSz w:w=\"2000\" w:h=\"2000\"/>" + zeroMargins + "</w:body></w:document>"));
    // The picture fills its page: 300 x 12700 = 3810000 and 200 x 12700 = 2540000 EMU.
    EXPECT_TRUE(body.contains("<wp:extent cx=\"3810000\" cy=\"2540000\"/><wp:docPr id=\"2\" name=\"Page 2\"/>"));

    // An independent reader sees one section per page, each of its page's size.
    const QString sections = RunPython(QStringLiteral("import sys, docx\n"
                                                      "d = docx.Document(sys.argv[1])\n"
                                                      "print([(round(s.page_width.pt), round(s.page_height.pt))"
                                                      " for s in d.sections])"),
        {path});
    // The first height reads as 842 although its picture is 841 pixels high, because 16838 twips
    // are 841.9 points.
    EXPECT_EQ(sections, QStringLiteral("[(595, 842), (300, 200), (100, 100)]\n"));
}

TEST_F(PdfExportOfficeTest, ExcelSheetsOfTablesKeepNumbersAsNumbers)
{
    // On the first page a wide gap, from 672 down to 500, separates two tables. The second page is
    // empty and gives no sheet, but is counted as a page without text.
    const auto document = PdfDocument::OpenBytes(PlacedTextPdf({
        {
            {"Region", 72, 700, 10},
            {"Total", 250, 700, 10},
            {"North", 72, 686, 10},
            {"1,234.5", 250, 686, 10},
            {"South", 72, 672, 10},
            {"007", 250, 672, 10},
            {"Code", 72, 500, 10},
            {"Value", 250, 500, 10},
            {"A", 72, 486, 10},
            {"-12", 250, 486, 10},
            {"B", 72, 472, 10},
            {"x & <y>", 250, 472, 10},
        },
        {},
        {
            {"Name", 72, 700, 10},
            {"Count", 250, 700, 10},
            {"a", 72, 686, 10},
            {"1", 250, 686, 10},
            {"b", 72, 672, 10},
            {"2", 250, 672, 10},
        },
    }));
    const QString path = Export(*document, PdfExportFormat::Excel, QStringLiteral("tables.xlsx"));
    EXPECT_EQ(m_result, (PdfExportResult {3, 3, 1}));
    EXPECT_EQ(ZipListing(path).first(), QStringLiteral("xl/worksheets/sheet1.xml deflated"));
    (void)CheckPackage(m_dir, path);
    const QString cells = RunPython(QStringLiteral("import sys, openpyxl\n"
                                                   "wb = openpyxl.load_workbook(sys.argv[1])\n"
                                                   "for ws in wb.worksheets:\n"
                                                   "    print(ws.title, [[c.value for c in r] for r in ws.iter_rows()],"
                                                   " ws['A1'].font.b)"),
        {path});
    // A page with several tables numbers its sheets in parentheses, a page with one does not.
    // "1,234.5" arrives as a number and "007" as text, and the first row is bold.
    EXPECT_EQ(cells,
        QStringLiteral("Page 1 (1) [['Region', 'Total'], ['North', 1234.5], ['South', '007']] True\n"
                       "Page 1 (2) [['Code', 'Value'], ['A', -12], ['B', 'x & <y>']] True\n"
                       "Page 3 [['Name', 'Count'], ['a', 1], ['b', 2]] True\n"));
}

TEST_F(PdfExportOfficeTest, ExcelWithoutTablesListsTheTextLines)
{
    // Neither page holds a table, so the export falls back to one sheet with a row for each line
    // and its one-based page number. The line "1" becomes a number here too.
    const auto document = PdfDocument::OpenBytes(PlacedTextPdf({{{"First line", 72, 700, 10}}, {{"1", 72, 700, 10}}}));
    const QString path = Export(*document, PdfExportFormat::Excel, QStringLiteral("text.xlsx"));
    const QString cells = RunPython(QStringLiteral("import sys, openpyxl\n"
                                                   "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                                   "print(ws.title, [[c.value for c in r] for r in ws.iter_rows()])"),
        {path});
    EXPECT_EQ(cells, QStringLiteral("Text [['Page', 'Text'], [1, 'First line'], [2, 1]]\n"));
}
