/*
 * Drives the named tools from request to result. Most tests open a document through m_client and
 * run a tool in a worker process, either as raw JSON with RunText or as typed records with
 * RunToolAsync. Files live in m_dir, and qpdf, pdftotext and pdfimages serve as independent judges
 * of what was written or read. Where Generation is checked, it must still be 1, showing that the
 * same worker answered throughout. The last test skips the process and feeds request bytes
 * straight to PdfWorkerHost::Run.
 */
#include "engine/worker/PdfTools.h"

#include "engine/PdfException.h"
#include "engine/content/PdfContentObject.h"
#include "engine/conversion/PdfComparison.h"
#include "engine/export/PdfExport.h"
#include "engine/inspection/PdfInspection.h"
#include "engine/layout/PdfPageLayout.h"
#include "engine/security/PdfQualityPreview.h"
#include "engine/security/PdfSecurity.h"
#include "engine/worker/PdfToolArgs.h"
#include "engine/worker/PdfWorkerHost.h"
#include "engine/worker/PdfWorkerProtocol.h"
#include "engine/worker/RemotePdfDocument.h"
#include "engine/worker/WireFormat.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerProcessTest.h"
#include "tests/support/WorkerTestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::conversion;
using namespace quorin::pdfengine::worker;
using vellix::testing::AwaitInTest;
using vellix::testing::ProgramResult;
using vellix::testing::RunProgram;
using vellix::testing::TextPage;
using vellix::testing::TextPdf;
using vellix::testing::WriteTestFile;

namespace {

// The named tools through a real worker process of this build: the JSON texts as they travel, and the
// records as the application reads them.
class PdfToolsTest : public vellix::testing::WorkerProcessTest
{
protected:
    // The cast exposes RunToolAsync, which the tests call on the remote type. It yields a null
    // pointer if the client returned some other kind of document.
    std::shared_ptr<RemotePdfDocument> Open(const QString &path, std::optional<QString> password = std::nullopt)
    {
        return std::dynamic_pointer_cast<RemotePdfDocument>(
            AwaitInTest(m_client->OpenAsync(path, std::move(password))));
    }

    // Returns the reply exactly as it came, so a test can compare it character by character. A
    // null doc is for tools that run without a document.
    QString RunText(std::shared_ptr<RemotePdfDocument> doc, const QString &name, const QString &arguments)
    {
        return AwaitInTest(m_client->RunToolTextAsync(std::move(doc), name, arguments));
    }

    QString TextFile(const QString &name, const QStringList &lines)
    {
        return WriteTestFile(m_dir, name, TextPdf({TextPage(lines)}));
    }

    // One page showing a 200 x 100 picture of two colours, made by the worker's own creator.
    QString PicturePdf()
    {
        // Rows 0 to 49 are overwritten with a red value equal to the column. With 200 columns it
        // stays within 0 to 199 and so fits a colour channel.
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 200; ++x) {
                picture.setPixel(x, y, qRgb(x, 180, 40));
            }
        }
        // The request names its pictures by path, so the PNG must be on disk before the creation
        // call.
        const QString png = m_dir.filePath(QStringLiteral("picture.png"));
        EXPECT_TRUE(picture.save(png));
        const QString path = m_dir.filePath(QStringLiteral("picture.pdf"));
        // The client writes into this file while the call is awaited, so it has to outlive the
        // wait. It is closed on return, which puts all bytes on disk before a caller opens the
        // path.
        QFile output(path);
        EXPECT_TRUE(output.open(QIODevice::WriteOnly));
        (void)AwaitInTest(m_client->CreateAsync(creation::ImagesPdfRequest {{png}, 612, 792, 36}, &output));
        return path;
    }
};

// Two pages; the first has a link to the second (object 6) and two lines of Helvetica.
QByteArray LinkedPdf()
{
    // The references 6 and 8 are written by hand and must match the numbers TextPdf gives its
    // objects: 6 for the second page, 8 for the annotation appended as an extra object. Changing
    // the pages can shift both.
    TextPage first({QStringLiteral("Hello world"), QStringLiteral("Second line")});
    first.PageExtra = "/Annots [8 0 R]";
    return TextPdf({first, TextPage({QStringLiteral("Target")})}, {},
        {"<< /Type /Annot /Subtype /Link /Rect [72 700 200 712] /Border [0 0 0] /Dest [6 0 R /Fit] >>"});
}

} // namespace

// Refusals must not cost the worker its life or its open document, which is why the test ends with
// an ordinary request on the same doc.
TEST_F(PdfToolsTest, RefusesUnknownToolsMissingDocumentsAndBadArgumentsAndKeepsServing)
{
    const auto doc = Open(WriteTestFile(m_dir, QStringLiteral("linked.pdf"), LinkedPdf()));
    struct RefusedCase {
        const char *Name;
        std::shared_ptr<RemotePdfDocument> Doc;
        const char *Tool;
        const char *Arguments;
        const char *Message;
    };
    // The cases fix the order of the checks: the name first, then the document, then the
    // arguments. "links" with no document and unreadable arguments is thus refused for the
    // document. The last three have well-formed arguments and are refused by the tool itself, with
    // the parameter named in the message.
    const RefusedCase cases[] = {
        {"NamesAreCaseSensitive", nullptr, "Check", "{}", "Unknown tool Check."},
        {"EmptyName", doc, "", "{}", "Unknown tool ."},
        {"DocumentBeforeArguments", nullptr, "links", "not json", "The tool links needs a document."},
        {"NullArguments", doc, "links", "null", "Invalid tool arguments."},
        {"MalformedArguments", doc, "links", "{\"page\":", "Invalid tool arguments."},
        {"EmptyArguments", nullptr, "check", "", "Invalid tool arguments."},
        {"MistypedArguments", doc, "layout", "{\"page\":\"0\"}", "Invalid tool arguments."},
        {"NoSecondFile", doc, "compare", "{}", "Choose the second file. (Parameter 'other')"},
        {"NoFolder", doc, "extract-attachments", "{\"folder\":\"\"}",
            "Choose a folder for the extracted files. (Parameter 'folder')"},
        {"StemLeavingTheFolder", doc, "extract-images", "{\"folder\":\"x\",\"stem\":\"../up\"}",
            "The file name stem must be a plain name. (Parameter 'stem')"},
    };
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            (void)RunText(c.Doc, QString::fromUtf8(c.Tool), QString::fromUtf8(c.Arguments));
            ADD_FAILURE() << "the tool ran";
        } catch (const PdfException &error) {
            // A refusal that has no PDF error code of its own arrives as Unknown, so the message
            // is what tells these cases apart.
            EXPECT_EQ(error.Error(), PdfError::Unknown);
            EXPECT_EQ(error.Message().toStdString(), c.Message);
        }
    }
    // A page outside the document keeps its engine code.
    try {
        (void)RunText(doc, QStringLiteral("layout"), QStringLiteral("{\"page\":9}"));
        ADD_FAILURE() << "the tool ran";
    } catch (const PdfException &error) {
        // Unlike the refusals above, this one can be recognised by its code.
        EXPECT_EQ(error.Error(), PdfError::PageNotFound);
    }
    EXPECT_EQ(m_client->Generation(), 1); // every refusal was answered; the worker went on
    // With no page given, the first is read. The annotation's /Rect values come back as left,
    // bottom, right and top, and targetPage 1 is the second page, counted from zero.
    EXPECT_EQ(RunText(doc, QStringLiteral("links"), QStringLiteral("{}")),
        QStringLiteral(R"([{"annotIndex":0,"left":72,"bottom":700,"right":200,"top":712,"uri":"","targetPage":1}])"));
}

TEST_F(PdfToolsTest, ReadsPageAnalysesWithGoldenJson)
{
    const auto doc = Open(WriteTestFile(m_dir, QStringLiteral("linked.pdf"), LinkedPdf()));
    // The answer has the same members as the request, with text now holding the edit mode in place
    // of the proposed wording.
    EXPECT_EQ(RunText(doc, QStringLiteral("text-edit-mode"), QStringLiteral(R"({"page":0,"index":0,"text":"Hello"})")),
        QStringLiteral(R"({"page":0,"index":0,"text":"InPlace"})"));
    // The second page carries no annotations; the reply is an empty list, not null.
    EXPECT_EQ(RunText(doc, QStringLiteral("links"), QStringLiteral(R"({"page":1})")), QStringLiteral("[]"));

    const PdfPageLayout layout = AwaitInTest(doc->RunToolAsync<PdfToolCatalog::Layout>(PdfPageArgs {}));
    // Asserted, because the next lines index into the list and would read past its end if it were
    // shorter.
    ASSERT_EQ(layout.Lines.size(), 2U);
    EXPECT_EQ(layout.Lines[0].Text, QStringLiteral("Hello world"));
    EXPECT_EQ(layout.Lines[0].Words.size(), 2U);
    EXPECT_EQ(layout.Width, 612);

    const auto objects = AwaitInTest(doc->RunToolAsync<PdfToolCatalog::ContentObjects>(PdfPageArgs {}));
    ASSERT_FALSE(objects.empty());
    EXPECT_EQ(objects[0].Kind, QStringLiteral("text"));
    // Trimmed, so blanks around the shown text do not decide the result.
    EXPECT_EQ(objects[0].Text.trimmed(), QStringLiteral("Hello world"));
    EXPECT_EQ(objects[0].FontName, QStringLiteral("Helvetica"));
}

TEST_F(PdfToolsTest, ChecksAndRepairsFilesWithoutADocument)
{
    const QString sound = TextFile(QStringLiteral("sound.pdf"), {QStringLiteral("Fine")});
    // The path is pasted into the JSON unescaped, which works only while it contains no quote or
    // backslash.
    EXPECT_EQ(
        RunText(nullptr, QStringLiteral("check"), QStringLiteral(R"({"input":")") + sound + QStringLiteral(R"("})")),
        QStringLiteral(R"({"status":"Sound","problems":[]})"));

    // The cross-reference offset points nowhere: qpdf rebuilds the table.
    QByteArray bytes = TextPdf({TextPage({QStringLiteral("Broken")})});
    // "startxref\n" is 10 characters long, so the cut falls just after the keyword's line and
    // drops the true offset. 999 then takes its place, followed by a regular end of file.
    bytes.truncate(bytes.lastIndexOf("startxref\n") + 10);
    bytes.append("999\n%%EOF\n");
    const QString damaged = WriteTestFile(m_dir, QStringLiteral("damaged.pdf"), bytes);
    const auto doc = Open(sound); // a document named by the request is not what "check" reads
    const PdfStructureCheck check
        = AwaitInTest(doc->RunToolAsync<PdfToolCatalog::Check>(PdfFileArgs {damaged, {}, {}}));
    // Only "not sound" is required; which of the other states is reported is left open.
    EXPECT_NE(check.Status, PdfStructureStatus::Sound);
    EXPECT_FALSE(check.Problems.isEmpty());

    const QString repaired = m_dir.filePath(QStringLiteral("repaired.pdf"));
    // Both paths go into one arg call, so a percent sign in the first cannot be taken for a
    // placeholder of the second. The tool has nothing to report and answers with an empty object,
    // so the file it wrote is examined next.
    EXPECT_EQ(RunText(nullptr, QStringLiteral("repair"),
                  QString::fromUtf8(R"({"input":"%1","password":"","output":"%2"})").arg(damaged, repaired)),
        QStringLiteral("{}"));
    // qpdf --check exits with 0 only if it found neither errors nor warnings.
    const ProgramResult qpdf = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), repaired});
    EXPECT_EQ(qpdf.ExitCode, 0) << qpdf.Output.toStdString();
}

TEST_F(PdfToolsTest, ExportsTheChosenPagesAsMarkdown)
{
    const QString source = WriteTestFile(m_dir, QStringLiteral("linked.pdf"), LinkedPdf());
    const auto doc = Open(source);
    const QString output = m_dir.filePath(QStringLiteral("export.md"));
    // Pages count from zero, so [1] selects the page that says "Target". The result counts the
    // exported pages, not those of the document.
    EXPECT_EQ(RunText(doc, QStringLiteral("export"),
                  QStringLiteral(R"({"format":"Markdown","pages":[1],"output":"%1"})").arg(output)),
        QStringLiteral(R"({"pages":1,"tables":0,"pagesWithoutText":0})"));
    QFile written(output);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray markdown = written.readAll();
    EXPECT_TRUE(markdown.contains("Target")) << markdown.toStdString();
    // Text of the first page here would mean that the selection was ignored.
    EXPECT_FALSE(markdown.contains("Hello world")) << markdown.toStdString();

    // What pdftotext reads of the same page is what the export wrote.
    const ProgramResult text = RunProgram(QStringLiteral("pdftotext"),
        {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2"), source,
            QStringLiteral("-")});
    EXPECT_EQ(text.Output.trimmed(), QStringLiteral("Target"));

    // The document has two pages, so index 7 lies outside it. The request must fail without
    // leaving an output file behind.
    PdfExportRequest outside;
    outside.Format = PdfExportFormat::Text;
    outside.Pages = {7};
    outside.Output = m_dir.filePath(QStringLiteral("none.txt"));
    try {
        (void)AwaitInTest(doc->RunToolAsync<PdfToolCatalog::Export>(outside));
        ADD_FAILURE() << "pages outside the document were exported";
    } catch (const PdfException &error) {
        EXPECT_EQ(error.Error(), PdfError::PageNotFound);
    }
    EXPECT_FALSE(QFileInfo::exists(outside.Output));
}

TEST_F(PdfToolsTest, ComparesWithASecondFileThatNeedsItsPassword)
{
    const auto doc = Open(TextFile(QStringLiteral("a.pdf"), {QStringLiteral("the quick brown fox")}));
    const QString other = TextFile(QStringLiteral("b.pdf"), {QStringLiteral("the slow brown fox")});
    const PdfComparison result = AwaitInTest(doc->RunToolAsync<PdfToolCatalog::Compare>(PdfCompareRequest {other, {}}));
    ASSERT_EQ(result.Pages.size(), 1U);
    // Only the differing word is listed on each side; the words both pages share are not reported.
    EXPECT_EQ(result.Pages[0].RemovedText, std::vector<QString> {QStringLiteral("quick")});
    EXPECT_EQ(result.Pages[0].AddedText, std::vector<QString> {QStringLiteral("slow")});
    EXPECT_EQ(result.ChangedPages(), 1);

    // An encrypted copy of the same second file, so a comparison that gets in must give the result
    // already found.
    const QString locked = vellix::testing::WorkerEncryptedCopy(m_dir, other);
    try {
        (void)AwaitInTest(doc->RunToolAsync<PdfToolCatalog::Compare>(PdfCompareRequest {locked, {}}));
        ADD_FAILURE() << "compared without the password";
    } catch (const PdfException &error) {
        // The code lets a caller tell a missing password from other failures and ask for one.
        EXPECT_EQ(error.Error(), PdfError::PasswordRequired);
    }
    const PdfComparison unlocked
        = AwaitInTest(doc->RunToolAsync<PdfToolCatalog::Compare>(PdfCompareRequest {locked, QStringLiteral("secret")}));
    // Compares the whole record, not just the words, so encryption must leave no trace in the
    // result.
    EXPECT_EQ(unlocked, result);
    EXPECT_EQ(m_client->Generation(), 1);
}

// A page turned by another program (qpdf) is named as turned, with no word changed.
TEST_F(PdfToolsTest, ComparesATurnedPageAsTurned)
{
    const QString original = TextFile(QStringLiteral("upright.pdf"), {QStringLiteral("the quick brown fox")});
    const QString turned = m_dir.filePath(QStringLiteral("turned.pdf"));
    // qpdf counts pages from 1, and the plus sign turns the page relative to its present rotation.
    const ProgramResult rotate = RunProgram(
        QStringLiteral("qpdf"), {original, QStringLiteral("--rotate=+90:1"), turned});
    // Without the turned file the comparison below would fail for an unrelated reason, so the test
    // stops here and shows qpdf's output.
    ASSERT_EQ(rotate.ExitCode, 0) << rotate.Output.toStdString();

    const auto doc = Open(original);
    const PdfComparison result
        = AwaitInTest(doc->RunToolAsync<PdfToolCatalog::Compare>(PdfCompareRequest {turned, {}}));
    ASSERT_EQ(result.Pages.size(), 1U);
    EXPECT_EQ(result.Pages[0].Rotation, 90);
    EXPECT_TRUE(result.Pages[0].RemovedText.empty());
    EXPECT_TRUE(result.Pages[0].AddedText.empty());
    // No word differs, so the rotation alone has to make the page count as changed.
    EXPECT_EQ(result.ChangedPages(), 1);
}

TEST_F(PdfToolsTest, InspectsAndExtractsPicturesAndAttachments)
{
    const QString pictures = PicturePdf();
    const QString attached = m_dir.filePath(QStringLiteral("attached.pdf"));
    const QString note = WriteTestFile(m_dir, QStringLiteral("note.txt"), "a note\n");
    (void)vellix::testing::RunQpdf(
        {pictures, QStringLiteral("--add-attachment"), note, QStringLiteral("--"), attached});
    const auto doc = Open(attached);

    // Without an input path there is no file to measure, and the size stays 0. The next call names
    // the path of the same document and gets its real size.
    EXPECT_EQ(AwaitInTest(doc->RunToolAsync<PdfToolCatalog::Inspect>(PdfFileArgs {})).FileSize, 0);
    const PdfInspection inspection
        = AwaitInTest(doc->RunToolAsync<PdfToolCatalog::Inspect>(PdfFileArgs {attached, {}, {}}));
    EXPECT_EQ(inspection.FileSize, QFileInfo(attached).size());
    EXPECT_EQ(inspection.Pages, 1);
    EXPECT_EQ(inspection.Images, 1);
    ASSERT_EQ(inspection.Attachments.size(), 1U);
    EXPECT_EQ(inspection.Attachments[0].Name, QStringLiteral("note.txt"));

    // The test never creates this folder; the extraction has to.
    const QString folder = m_dir.filePath(QStringLiteral("out"));
    // An empty stem falls back to "image". The name goes on with the page and the picture's
    // number, both counted from 1: image-p1-1.png.
    const QStringList images
        = AwaitInTest(doc->RunToolAsync<PdfToolCatalog::ExtractImages>(PdfFolderArgs {folder, {}}));
    EXPECT_EQ(images, QStringList {folder + QStringLiteral("/image-p1-1.png")});
    const ProgramResult listed = RunProgram(QStringLiteral("pdfimages"), {QStringLiteral("-list"), attached});
    // Its soft mask is no picture of its own.
    EXPECT_EQ(listed.Output.count(QRegularExpression(QStringLiteral("\\n\\s+1\\s+\\d+\\s+image\\s"))), images.size())
        << listed.Output.toStdString();
    // value(0) gives an empty string for an empty list, so a failed extraction shows up as a wrong
    // size instead of an invalid access. The picture must come out at its own 200 x 100 pixels,
    // not at the size it has on the page.
    EXPECT_EQ(QImage(images.value(0)).size(), QSize(200, 100));

    // Attachments keep the names they have in the document, so the stem passed here must have no
    // effect.
    const QStringList files = AwaitInTest(
        doc->RunToolAsync<PdfToolCatalog::ExtractAttachments>(PdfFolderArgs {folder, QStringLiteral("ignored")}));
    ASSERT_EQ(files, QStringList {folder + QStringLiteral("/note.txt")});
    QFile extracted(files[0]);
    ASSERT_TRUE(extracted.open(QIODevice::ReadOnly));
    EXPECT_EQ(extracted.readAll(), QByteArray("a note\n"));
}

TEST_F(PdfToolsTest, PreviewsACompressedCopyBesideTheOpenDocument)
{
    const QString original = PicturePdf();
    const QString compressed = m_dir.filePath(QStringLiteral("small.pdf"));
    (void)AwaitInTest(m_client->CompressAsync(original, std::nullopt, compressed, PdfCompression::Smallest, false));
    const auto doc = Open(original);
    // The open document supplies the picture before compression; the input path names the copy
    // that supplies the one after.
    const PdfQualityPreview preview
        = AwaitInTest(doc->RunToolAsync<PdfToolCatalog::QualityPreview>(PdfFileArgs {compressed, {}, {}}));
    EXPECT_TRUE(preview.HasPicture);
    EXPECT_EQ(preview.Page, 0);
    // Both pictures must decode as PNG and fit within 300 x 210 pixels.
    for (const QByteArray &png : {preview.Before, preview.After}) {
        const QImage image = QImage::fromData(png, "PNG");
        EXPECT_FALSE(image.isNull());
        EXPECT_LE(image.width(), 300);
        EXPECT_LE(image.height(), 210);
    }
}

// Runs the host in this process on prepared bytes, so the exact sequence of requests and replies
// is under the test's control.
TEST(PdfToolsHostTest, AToolRequestIsReadWholeBeforeItsDocumentIsLookedUp)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sound
        = WriteTestFile(dir, QStringLiteral("sound.pdf"), TextPdf({TextPage({QStringLiteral("Fine")})}));
    WireWriter requests;
    // The failing request comes first on purpose. If the host refused document 5 before reading
    // the two strings, their bytes would be taken for the next request and the second one could
    // not succeed.
    for (const qint32 id : {5, 0}) { // no document 5 is open; 0 runs without one
        requests.WriteByte(PdfWorkerProtocol::OpTool);
        requests.WriteInt32(id);
        requests.WriteString(QStringLiteral("check"));
        requests.WriteString(QStringLiteral(R"({"input":")") + sound + QStringLiteral(R"("})"));
    }
    BufferSource input(requests.Data());
    BufferSink output;
    // Run returns 0 once the input is used up; a refused request does not change that.
    EXPECT_EQ(PdfWorkerHost::Run(input, output), 0);

    BufferSource replies(output.Bytes());
    WireReader reader(replies);
    // An error reply is a status byte, a 32-bit code and a message; a successful one is the status
    // byte and the JSON text. The reads must follow that order, as nothing in the stream marks the
    // fields.
    EXPECT_EQ(reader.ReadByte(), PdfWorkerProtocol::StatusError);
    EXPECT_EQ(reader.ReadInt32(), 0);
    EXPECT_EQ(reader.ReadString(), QStringLiteral("The document 5 is not open in the PDF worker."));
    EXPECT_EQ(reader.ReadByte(), PdfWorkerProtocol::StatusOk);
    EXPECT_EQ(reader.ReadString(), QStringLiteral(R"({"status":"Sound","problems":[]})"));
    // Nothing may be left over: two requests give exactly two replies.
    EXPECT_EQ(replies.Remaining(), 0);
}
