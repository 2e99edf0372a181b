/*
 * Checks the whole export, from a request to the bytes on disk. The small sample report is
 * compared byte for byte in the text formats, and further tests cover page choice, the page limit,
 * refusals and cancellation. Two tests use a manual of several hundred pages: one compares a page
 * with pdftotext, the other rebuilds the expected output from the format writers' own pieces.
 * Requests count pages from 0, and an empty page list means the whole document.
 */
#include "engine/export/PdfExport.h"

#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "engine/export/PdfExportJson.h"
#include "engine/export/PdfExportText.h"
#include "engine/export/PdfExportWord.h"
#include "engine/layout/PdfPageLayout.h"
#include "platform/core/Errors.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/engine/export/ExportTestFiles.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::conversion;
using namespace vellix::testing;

namespace {

// Holds the temporary directory and the counts of the latest export. Both are new for each test,
// since GoogleTest builds a fixture object per test.
class PdfExportTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Exports the sample report and returns the bytes written.
    QByteArray ExportSample(PdfExportFormat format, std::vector<int> pages = {})
    {
        const auto document = PdfDocument::OpenBytes(SampleReportPdf());
        PdfExportRequest request;
        request.Format = format;
        request.Pages = std::move(pages);
        // The name is the same for each export and has no extension, so the format comes from the
        // request alone. A second call in the same test replaces the file of the first.
        request.Output = m_dir.filePath(QStringLiteral("out"));
        m_result = PdfExport::Export(*document, request);
        QFile file(request.Output);
        // ASSERT cannot be used in a function that returns a value. If opening fails, the test is
        // marked as failed here and the comparison then sees no bytes.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QTemporaryDir m_dir;
    PdfExportResult m_result;
};

} // namespace

// One format with the exact bytes it must produce for the sample report.
struct GoldenCase {
    const char *Name;
    PdfExportFormat Format;
    const char *Expected;
};

// The exact bytes of the text formats for a page with a title, a paragraph and a table, a page without
// text and a page with a smaller heading whose paragraph starts with "#".
TEST_F(PdfExportTest, TextFormatsAreWrittenExactly)
{
    // Plain text joins its pages with a blank line, so the empty second page leaves four line ends
    // in a row before "Outlook". Markdown shows no trace of that page, while HTML keeps an empty
    // section for it. Markdown ends its lines with CRLF except for the last. Escapes differ too:
    // Markdown guards the pipe in a cell and the "#" that opens a paragraph, HTML the angle
    // brackets, the ampersand and é.
    const GoldenCase cases[] = {
        {"Text", PdfExportFormat::Text,
            "Annual report\nSales grew in every region.\nRegion Total\nNorth | East 1,234.5\nSouth 007\n\n\n\n"
            "Outlook\n#1 priority: caf\xC3\xA9 <growth>.\n"},
        {"Markdown", PdfExportFormat::Markdown,
            "# Annual report\r\n\r\nSales grew in every region.\r\n\r\n| Region | Total |\r\n| --- | --- |\r\n"
            "| North \\| East | 1,234.5 |\r\n| South | 007 |\r\n\r\n## Outlook\r\n\r\n"
            "\\#1 priority: caf\xC3\xA9 <growth>.\n"},
        {"Html", PdfExportFormat::Html,
            "<!doctype html>\r\n<html><head><meta charset=\"utf-8\">\r\n<title>Sales &amp; Co</title>\r\n"
            "<style>body{font-family:system-ui,sans-serif;max-width:52rem;margin:2rem auto;padding:0 1rem;"
            "line-height:1.5}\r\n"
            "section+section{border-top:1px solid #ddd;margin-top:2rem;padding-top:1rem}table{border-collapse:collapse;"
            "margin:1rem 0}\r\n"
            "td,th{border:1px solid #ccc;padding:.25rem "
            ".5rem;text-align:left;vertical-align:top}</style></head><body>\r\n"
            "<section id=\"page-1\" dir=\"auto\">\r\n<h1>Annual report</h1>\r\n<p>Sales grew in every region.</p>\r\n"
            "<table>\r\n<tr><th>Region</th><th>Total</th></tr>\r\n<tr><td>North | East</td><td>1,234.5</td></tr>\r\n"
            "<tr><td>South</td><td>007</td></tr>\r\n</table>\r\n</section>\r\n"
            "<section id=\"page-2\" dir=\"auto\">\r\n</section>\r\n"
            "<section id=\"page-3\" dir=\"auto\">\r\n<h2>Outlook</h2>\r\n<p>#1 priority: caf&#233; "
            "&lt;growth&gt;.</p>\r\n"
            "</section>\r\n</body></html>\r\n"},
        // An undefined format value is written as plain text.
        {"UnknownFormat", static_cast<PdfExportFormat>(9),
            "Annual report\nSales grew in every region.\nRegion Total\nNorth | East 1,234.5\nSouth 007\n\n\n\n"
            "Outlook\n#1 priority: caf\xC3\xA9 <growth>.\n"},
    };
    for (const GoldenCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // The last case writes its short text over the longer HTML file, so bytes left over from
        // the earlier export would show up here.
        EXPECT_EQ(ExportSample(c.Format), QByteArray(c.Expected));
        EXPECT_EQ(m_result, (PdfExportResult {3, 1, 1}));
    }
}

TEST_F(PdfExportTest, JsonStructureIsExactAndReadByIndependentParsers)
{
    const QByteArray json = ExportSample(PdfExportFormat::Json);
    EXPECT_EQ(m_result, (PdfExportResult {3, 1, 1}));
    // Covers the document's head and the first block up to the second number of its box; the rest
    // is checked in pieces below and by the parsers.
    const QByteArray head = "{\r\n  \"title\": \"Sales & Co\",\r\n  \"author\": \"\",\r\n  \"pageCount\": 3,\r\n"
                            "  \"bookmarks\": [],\r\n  \"pages\": [\r\n    {\r\n      \"number\": 1,\r\n"
                            "      \"width\": 612,\r\n      \"height\": 792,\r\n      \"blocks\": [\r\n        {\r\n"
                            "          \"kind\": \"heading\",\r\n          \"text\": \"Annual report\",\r\n"
                            "          \"box\": [\r\n            72,\r\n            735.52,\r\n";
    EXPECT_TRUE(json.startsWith(head)) << json.toStdString();
    EXPECT_TRUE(json.contains("\"text\": \"#1 priority: caf\\u00e9 <growth>.\""));
    EXPECT_TRUE(json.contains("\"number\": 2,\r\n      \"width\": 612,\r\n      \"height\": 792,\r\n"
                              "      \"blocks\": []\r\n"));
    EXPECT_TRUE(json.endsWith("\r\n  ]\r\n}")) << "no line end after the closing brace";
    // Equal counts mean that no line feed stands without a carriage return before it.
    EXPECT_EQ(json.count('\n'), json.count("\r\n"));
    // The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass
    // the comparison.
    EXPECT_TRUE(std::all_of(json.begin(), json.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));

    const QString path = m_dir.filePath(QStringLiteral("out"));
    // jq reads a missing key as null, so the headings and paragraphs, which have no rows, show
    // null beside their kind.
    const ProgramResult jq = RunProgram(
        QStringLiteral("jq"), {QStringLiteral("-c"), QStringLiteral("[.pages[].blocks[] | [.kind, .rows]]"), path});
    EXPECT_EQ(jq.ExitCode, 0) << jq.Output.toStdString();
    EXPECT_EQ(jq.Output.trimmed(),
        QStringLiteral("[[\"heading\",null],[\"paragraph\",null],[\"table\",[[\"Region\","
                       "\"Total\"],[\"North | East\",\"1,234.5\"],[\"South\",\"007\"]]],"
                       "[\"heading\",null],[\"paragraph\",null]]"));
    // The second parser judges the syntax alone, so its exit code is enough.
    const ProgramResult python
        = RunProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-m"), QStringLiteral("json.tool"), path});
    EXPECT_EQ(python.ExitCode, 0) << python.Output.toStdString();
}

TEST_F(PdfExportTest, PagesAreTakenInTheGivenOrderWithRepeats)
{
    // The report has pages 0 to 2, so 7 and -1 are skipped without an error. Page 2 is written
    // twice, in the places where it was asked for.
    EXPECT_EQ(ExportSample(PdfExportFormat::Text, {2, 7, 0, -1, 2}),
        QByteArray("Outlook\n#1 priority: caf\xC3\xA9 <growth>.\n\nAnnual report\nSales grew in every region.\n"
                   "Region Total\nNorth | East 1,234.5\nSouth 007\n\nOutlook\n#1 priority: caf\xC3\xA9 <growth>.\n"));
    // Repeats count as pages: three were written, with one table and none without text.
    EXPECT_EQ(m_result, (PdfExportResult {3, 1, 0}));
}

TEST_F(PdfExportTest, TakesAtMostMaxPages)
{
    // Page 1 is the one without text, so the output consists of line ends: two between
    // neighbouring pages and one at the end. For n pages that is 2(n - 1) + 1 = 2n - 1 bytes. The
    // 6000 requested pages exceed the limit, and the surplus is dropped rather than refused.
    EXPECT_EQ(ExportSample(PdfExportFormat::Text, std::vector<int>(6000, 1)).size(), PdfExport::MaxPages * 2 - 1);
    EXPECT_EQ(m_result, (PdfExportResult {PdfExport::MaxPages, 0, PdfExport::MaxPages}));
}

// One request that must be refused, with the error code and the message the user gets.
struct RefusalCase {
    const char *Name;
    PdfExportFormat Format;
    std::vector<int> Pages;
    bool EmptyDocument;
    QString Output;
    PdfError Error;
    const char *Message;
};

// Refused requests write nothing: neither the target nor a partial file appears.
TEST_F(PdfExportTest, RefusedRequestsWriteNothing)
{
    const QString target = m_dir.filePath(QStringLiteral("out.docx"));
    // In the first case 3 is just past the last page and -1 before the first, so nothing is left
    // to export; in the second even page 0 is outside. An output of spaces counts as none, like an
    // empty one. The cases without output cover a text, an office and a picture format.
    const RefusalCase cases[] = {
        {"OnlyPagesOutside", PdfExportFormat::Markdown, {3, -1}, false, target, PdfError::PageNotFound,
            "Choose at least one page."},
        {"DocumentWithoutPages", PdfExportFormat::Text, {0}, true, target, PdfError::PageNotFound,
            "Choose at least one page."},
        {"NoOutputText", PdfExportFormat::Json, {}, false, QStringLiteral("  "), PdfError::WriteFailed,
            "No output file."},
        {"NoOutputOffice", PdfExportFormat::Excel, {}, false, QString(), PdfError::WriteFailed, "No output file."},
        {"NoOutputPictures", PdfExportFormat::PowerPointPictures, {}, false, QString(), PdfError::WriteFailed,
            "No output file."},
    };
    for (const RefusalCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const auto document = c.EmptyDocument ? PdfDocument::CreateNew() : PdfDocument::OpenBytes(SampleReportPdf());
        PdfExportRequest request;
        request.Format = c.Format;
        request.Pages = c.Pages;
        request.Output = c.Output;
        // A try block rather than EXPECT_THROW, because the code and the message of the exception
        // are compared as well.
        try {
            (void)PdfExport::Export(*document, request);
            // Reached when the export returns normally. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "the export was not refused";
        } catch (const PdfException &e) {
            EXPECT_EQ(e.Error(), c.Error);
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
        }
        // The test itself puts nothing into the directory, so an entry found here comes from a
        // refused export.
        EXPECT_TRUE(QDir(m_dir.path()).isEmpty()) << QDir(m_dir.path()).entryList().join(u' ').toStdString();
    }
}

// Every format is built in memory before the file is opened, so no partial file is left either.
TEST_F(PdfExportTest, CancellationKeepsThePreviousFile)
{
    const QString target = m_dir.filePath(QStringLiteral("out.md"));
    {
        // The inner scope closes the file, which flushes its content to disk before the exports
        // start.
        QFile previous(target);
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write("previous");
    }
    const auto document = PdfDocument::OpenBytes(SampleReportPdf());
    for (const auto format :
        {PdfExportFormat::Markdown, PdfExportFormat::WordPictures, PdfExportFormat::PowerPointPictures}) {
        // Stop is requested before the export begins, so the outcome does not depend on timing. A
        // stopped source cannot be reset, which is why each format gets a new one.
        std::stop_source stop;
        stop.request_stop();
        PdfExportRequest request;
        request.Format = format;
        request.Output = target;
        EXPECT_THROW(
            (void)PdfExport::Export(*document, request, stop.get_token()), quorin::core::OperationCanceledException);
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("previous"));
        // The listing also shows whether a temporary file was left beside the target.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("out.md")});
    }
}

// A real manual of several hundred pages: every page is exported, and the words pdftotext finds on a
// page are the words of that page's text.
TEST_F(PdfExportTest, ExportsARealManualOfHundredsOfPages)
{
    const QString manual = RealPdf(m_dir, QStringLiteral("valgrind/valgrind_manual.pdf"));
    const auto document = PdfDocument::Open(manual);
    PdfExportRequest request;
    request.Format = PdfExportFormat::Json;
    request.Output = m_dir.filePath(QStringLiteral("manual.json"));
    const PdfExportResult result = PdfExport::Export(*document, request);
    // No page list was set, so the count must match the document's.
    EXPECT_EQ(result.Pages, document->PageCount());
    EXPECT_GT(result.Pages, 300);

    // Counts the pages in the file itself, independently of the number that Export reported.
    const ProgramResult pages = RunProgram(QStringLiteral("jq"), {QStringLiteral(".pages | length"), request.Output});
    EXPECT_EQ(pages.Output.trimmed().toInt(), result.Pages);

    request.Format = PdfExportFormat::Text;
    // Index 99 is the hundredth page, which pdftotext below calls 100 because it counts from 1.
    request.Pages = {99};
    request.Output = m_dir.filePath(QStringLiteral("page100.txt"));
    (void)PdfExport::Export(*document, request);
    QFile text(request.Output);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    // Splitting at white space makes the comparison independent of how the two programs break
    // lines and space columns.
    const QStringList ours
        = QString::fromUtf8(text.readAll()).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const ProgramResult theirs = RunProgram(QStringLiteral("pdftotext"),
        {QStringLiteral("-f"), QStringLiteral("100"), QStringLiteral("-l"), QStringLiteral("100"), manual,
            QStringLiteral("-")});
    const QStringList words = theirs.Output.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // With very few words a share of nine tenths would say little, so the test stops here if the
    // page yields 50 or fewer.
    ASSERT_GT(words.size(), 50);
    // Looks up each word of pdftotext in the exported page without regard to its position, so a
    // different reading order does no harm. Up to about a tenth may be missing, for instance where
    // the two split a word differently.
    const auto found = std::count_if(words.begin(), words.end(), [&](const QString &w) { return ours.contains(w); });
    EXPECT_GT(found, words.size() * 9 / 10) << QString::fromUtf8(text.fileName().toUtf8()).toStdString();
}

// Word text, HTML and JSON are built page by page while the pages are read, in blocks; on a manual of
// hundreds of pages each file (for Word, its document part) is exactly its format's opening, every page's
// piece in order and its closing, and the formats written from the kept layouts are what their writers
// make of all the layouts.
TEST_F(PdfExportTest, ALongExportIsItsPagesPiecesInOrder)
{
    const QString manual = RealPdf(m_dir, QStringLiteral("valgrind/valgrind_manual.pdf"));
    const auto document = PdfDocument::Open(manual);
    // The layouts are read once and serve two purposes: the pieces put together below and the
    // writers that take the whole list.
    std::vector<PdfPageLayout> layouts;
    for (int page = 0; page < document->PageCount(); ++page) {
        layouts.push_back(document->GetPageLayout(page));
    }
    QString html = PdfExport::HtmlOpening(document->GetInfo().Title);
    QByteArray json = PdfExportJson::Opening(PdfExport::StructureHead(*document));
    QByteArray word = PdfExport::DocumentOpening();
    // The three formats grow side by side in page order. The flag page == 0 marks the first page
    // for JSON and Word; in Word the first page needs no page break before it.
    for (std::size_t page = 0; page < layouts.size(); ++page) {
        html += PdfExport::HtmlSection(layouts[page]);
        json += PdfExportJson::Page(PdfExport::StructurePage(layouts[page]), page == 0);
        word += PdfExport::PageText(layouts[page], page == 0).toUtf8();
    }
    html += PdfExport::HtmlClosing();
    // The argument says that pages were written, so the list is closed on a line of its own
    // instead of as [].
    json += PdfExportJson::Closing(true);
    // The page size of the Word section is taken from the first page, whatever the sizes of the
    // later ones.
    word += PdfExport::TextSection(layouts.front()).toUtf8() + "</w:body></w:document>";

    // The name labels failures and is also the extension of the written file.
    struct Case {
        const char *Name;
        PdfExportFormat Format;
        QByteArray Expected;
    };
    // Html, JSON and Word are compared with the pieces put together above, Markdown and plain text
    // with what their writers return for the complete list.
    const std::vector<Case> cases {
        {"html", PdfExportFormat::Html, html.toUtf8()},
        {"json", PdfExportFormat::Json, json},
        {"docx", PdfExportFormat::WordText, word},
        {"md", PdfExportFormat::Markdown, PdfExport::Markdown(layouts).toUtf8()},
        {"txt", PdfExportFormat::Text, PdfExport::PlainText(layouts).toUtf8()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        PdfExportRequest request;
        request.Format = c.Format;
        request.Output = m_dir.filePath(QStringLiteral("manual.") + QLatin1String(c.Name));
        EXPECT_EQ(PdfExport::Export(*document, request).Pages, static_cast<int>(layouts.size()));
        QFile written(request.Output);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        // A docx file is a zip package, so its document part is unpacked before the comparison;
        // the other formats are compared as they stand in the file.
        const QByteArray bytes = c.Format == PdfExportFormat::WordText
            ? ZipEntry(request.Output, QStringLiteral("word/document.xml"))
            : written.readAll(); // the package's other parts do not depend on the pages
        // 1 << 18 is 262144 bytes. A shorter output would not show that blocks are joined without
        // loss or repetition.
        EXPECT_GT(bytes.size(), 1 << 18); // longer than one block
        // EXPECT_TRUE on the comparison keeps a failure readable: it prints the two sizes, where
        // EXPECT_EQ would print both contents.
        EXPECT_TRUE(bytes == c.Expected) << bytes.size() << " bytes against " << c.Expected.size();
    }
}
