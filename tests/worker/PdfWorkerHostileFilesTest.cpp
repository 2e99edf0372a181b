// The worker against damaged and hostile files, through a real worker process: every fault ends in a
// clear error or a sound result, never in a crash, a hang or a worker that is lost for good.
#include "engine/PdfException.h"
#include "engine/worker/PdfEditWire.h"
#include "engine/worker/PdfWorkerProtocol.h"
#include "engine/worker/RemotePdfDocument.h"
#include "engine/worker/WireFormat.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/support/WorkerProcessTest.h"

#include <QBuffer>
#include <QTimer>

#include <signal.h>
#include <sys/stat.h>

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::worker;
using namespace std::chrono_literals;
using vellix::testing::AwaitInTest;
using vellix::testing::BuildPdf;
using vellix::testing::ProgramResult;
using vellix::testing::RunProgram;
using vellix::testing::WriteTestFile;

namespace {

// The text goes into the PDF string literal as it is, so a caller must pass balanced parentheses
// and no stray backslashes.
QByteArray TextContent(const QByteArray &text)
{
    // /Length counts this string alone, without the line breaks around it: "First page" gives 24 +
    // 10 + 7 = 41 bytes.
    const QByteArray content = "BT /F1 12 Tf 20 100 Td (" + text + ") Tj ET";
    return "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

// The parent (object 2) and the font (object 3) are fixed, so a page made here fits only into the
// numbering of TwoPageObjects. The extra entries are pasted into the page dictionary unchecked.
QByteArray TextPage(int contents, const QByteArray &extra = {})
{
    return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font << /F1 3 0 R >> >> /Contents "
        + QByteArray::number(contents) + " 0 R " + extra + " >>";
}

// Objects 1 catalog, 2 pages (kids and count as given), 3 font, then pages at 4 and 6 with their
// texts at 5 and 7 ("First page", "Second page").
std::vector<QByteArray> TwoPageObjects(const QByteArray &kids, int count, const QByteArray &catalogExtra = {})
{
    // An object's number is its index in this list plus one. Both pages are in the list whatever
    // kids and count say, so a test can make a page tree that contradicts itself: kids "4 0 R"
    // with count 2 promises a second page that the tree does not hold.
    return {"<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>",
        "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(count) + " >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", TextPage(5), TextContent("First page"), TextPage(7),
        TextContent("Second page")};
}

// Every cross-reference offset points one byte too far, so PDFium must rebuild the table by scanning.
QByteArray WithBrokenXref(QByteArray pdf)
{
    // The "0 " after the line break keeps the search off the "startxref" keyword near the end of
    // the file, which is followed by an offset and not by the first object number of a table.
    const qsizetype table = pdf.lastIndexOf("xref\n0 ");
    const qsizetype end = pdf.indexOf("trailer", table);
    // Each match is the space behind a ten-digit offset of an object in use; free entries end in
    // "f" and are passed over. An offset 0000000015 becomes 0000000016. Padding back to ten digits
    // keeps the length of the file, so end and the next search position stay right while the bytes
    // change.
    for (qsizetype at = pdf.indexOf(" 00000 n", table); at >= 0 && at < end; at = pdf.indexOf(" 00000 n", at + 1)) {
        const qsizetype start = at - 10;
        const QByteArray shifted = QByteArray::number(pdf.mid(start, 10).toLongLong() + 1).rightJustified(10, '0');
        pdf.replace(start, 10, shifted);
    }
    return pdf;
}

// A form whose field tree lists the same kid twice on each of levels levels, above one text widget on
// the first page: 2^levels paths to the widget in a file of a few kilobytes.
QByteArray DoublingFieldTree(int levels)
{
    // TwoPageObjects fills 1 to 7, so the nodes take the numbers from 8 on and the widget the one
    // after the last node: 30 levels give nodes 8 to 37 and widget 38. levels must be at least 1,
    // or the widget would name object 7, a page's text, as its parent.
    const int firstNode = 8;
    const int widget = firstNode + levels;
    std::vector<QByteArray> objects
        = TwoPageObjects("4 0 R 6 0 R", 2, "/AcroForm << /Fields [" + QByteArray::number(firstNode) + " 0 R] >>");
    // Index 3 is object 4, the first page, made again with the widget among its annotations.
    objects[3] = TextPage(5, "/Annots [" + QByteArray::number(widget) + " 0 R]");
    // The nodes must be appended in the order of their numbers, as the references are worked out
    // from the level. With two levels, 8 has the kids 9 and 9, 9 has the kids 10 and 10, and
    // widget 10 is reached by four paths.
    for (int level = 0; level < levels; ++level) {
        const QByteArray kid = QByteArray::number(firstNode + level + 1) + " 0 R";
        const QByteArray parent
            = level == 0 ? QByteArray() : "/Parent " + QByteArray::number(firstNode + level - 1) + " 0 R";
        objects.push_back(
            "<< /T (n" + QByteArray::number(level) + ") " + parent + " /Kids [" + kid + " " + kid + "] >>");
    }
    objects.push_back("<< /Type /Annot /Subtype /Widget /FT /Tx /T (leaf) /Parent " + QByteArray::number(widget - 1)
        + " 0 R /Rect [20 20 180 40] /P 4 0 R >>");
    return BuildPdf(objects);
}

class PdfWorkerHostileFilesTest : public vellix::testing::WorkerProcessTest
{
protected:
    void SetUp() override
    {
        WorkerProcessTest::SetUp();
        // A fault that makes the worker hang fails its test in seconds rather than holding it.
        m_client->SetDeadlines(PdfWorkerDeadlines {.Open = 20s, .Page = 20s, .Search = 20s, .Production = 60s});
    }

    [[nodiscard]] QString Write(const QString &name, const QByteArray &bytes) const
    {
        return WriteTestFile(m_dir, name, bytes);
    }

    // A failed open leaves here as an exception and fails the test; where a refusal is expected,
    // the tests give the task to ExpectPdfError instead.
    [[nodiscard]] std::shared_ptr<IRemotePdfDocument> Open(const QString &path)
    {
        return AwaitInTest(m_client->OpenAsync(path));
    }

    // Composes the given pages of source in order (one source: the in-place road) into a file, checks it
    // with qpdf and returns its text.
    [[nodiscard]] QString ComposeChecked(const std::shared_ptr<IRemotePdfDocument> &source, std::vector<int> pages)
    {
        // Source is an index into the list handed to ComposeAsync, which holds one document here,
        // and Page counts from zero.
        std::vector<PdfPagePlan> plan;
        for (const int page : pages) {
            plan.push_back(PdfPagePlan {.Source = 0, .Page = page});
        }
        QBuffer output;
        output.open(QIODevice::WriteOnly);
        EXPECT_EQ(AwaitInTest(m_client->ComposeAsync({source}, plan, {}, &output)), static_cast<int>(pages.size()));
        // The name is the same on every call, so composed.pdf holds the latest result only;
        // ASoundSourceIsStillChangedInPlace reads it again after this method returns.
        const QString result = Write(QStringLiteral("composed.pdf"), output.data());
        // qpdf ends with a code other than 0 for warnings too, so a file that it can read but
        // complains about also fails here.
        const ProgramResult check = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), result});
        EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
        // simplified() turns the line breaks and form feeds that pdftotext puts between pages into
        // single spaces, so two pages read as "Second page First page".
        return RunProgram(QStringLiteral("pdftotext"), {result, QStringLiteral("-")}).Output.simplified();
    }
};

// Awaits a task that has to fail and hands back its PdfException, so that the caller can check
// code and message. An exception of another type passes through and ends the test.
template<typename Task>
PdfException ExpectPdfError(Task task)
{
    try {
        AwaitInTest(std::move(task));
    } catch (const PdfException &error) {
        return error;
    }
    // The failure is recorded here because the value returned below could pass for an expected
    // one: ARefusedRequestCostsOnlyThatRequest also looks for PdfError::Unknown.
    ADD_FAILURE() << "the request succeeded";
    return PdfException(PdfError::Unknown, QString());
}

} // namespace

TEST_F(PdfWorkerHostileFilesTest, ASourceThatIsNotSoundIsComposedAsANewDocument)
{
    struct Case {
        const char *Name;
        QByteArray Pdf;
    };
    // The first file has a sound page tree behind wrong offsets. In the other two the offsets are
    // left alone, but the tree lists three kids against a count of 2: once the tree node itself,
    // once the second page again.
    const Case cases[] = {
        {"RebuiltCrossReferenceTable", WithBrokenXref(BuildPdf(TwoPageObjects("4 0 R 6 0 R", 2)))},
        {"PageTreeListsItself", BuildPdf(TwoPageObjects("4 0 R 6 0 R 2 0 R", 2))},
        {"PageListedTwice", BuildPdf(TwoPageObjects("4 0 R 6 0 R 6 0 R", 2))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const auto source = Open(Write(QString::fromLatin1(c.Name) + QStringLiteral(".pdf"), c.Pdf));
        // Both compositions use the same open document, so the first must leave it fit for the
        // second. The second also turns the page order round.
        EXPECT_EQ(ComposeChecked(source, {1}), QStringLiteral("Second page"));
        EXPECT_EQ(ComposeChecked(source, {1, 0}), QStringLiteral("Second page First page"));
        AwaitInTest(source->DisposeAsync());
    }
    EXPECT_EQ(m_client->Generation(), 1); // no request cost the worker
}

TEST_F(PdfWorkerHostileFilesTest, ASoundSourceIsStillChangedInPlace)
{
    // The same objects as in the cases of the test above, with neither the table nor the tree
    // damaged.
    const QByteArray pdf = BuildPdf(TwoPageObjects("4 0 R 6 0 R", 2));
    const auto source = Open(Write(QStringLiteral("sound.pdf"), pdf));
    EXPECT_EQ(ComposeChecked(source, {1}), QStringLiteral("Second page"));
    // In place, the file keeps its own objects: the page that stays is still object 6.
    const ProgramResult objects = RunProgram(
        QStringLiteral("qpdf"), {QStringLiteral("--show-pages"), m_dir.filePath(QStringLiteral("composed.pdf"))});
    // The text would read the same if the page had been copied into a new document, so the object
    // number is what tells the two roads apart.
    EXPECT_TRUE(objects.Output.contains(QStringLiteral("page 1: 6 0 R"))) << objects.Output.toStdString();
}

TEST_F(PdfWorkerHostileFilesTest, AFieldTreeThatIsNotATreeLeavesTheFormUnloaded)
{
    // 30 levels make 2^30, over a thousand million, paths to one widget. A walk that followed each
    // of them would run into the deadlines set in SetUp.
    const auto doc = Open(Write(QStringLiteral("doubling.pdf"), DoublingFieldTree(30)));
    EXPECT_TRUE(doc->Info().HasForm);
    const QByteArray pixels = AwaitInTest(doc->RenderAsync(0, 100, 100, 0));
    // Four bytes for each pixel. Drawing and text must work although the form cannot be read; only
    // the request for the fields reports the error.
    EXPECT_EQ(pixels.size(), 100 * 100 * 4);
    EXPECT_EQ(AwaitInTest(doc->GetTextAsync(0)), QStringLiteral("First page"));
    const PdfException error = ExpectPdfError(doc->GetFormFieldsAsync());
    EXPECT_EQ(error.Error(), PdfError::InvalidFormat);
    EXPECT_EQ(error.Message(), QStringLiteral("The form of this document could not be read."));
    EXPECT_EQ(m_client->Generation(), 1);
}

TEST_F(PdfWorkerHostileFilesTest, AFileThatIsNotARegularFileIsRefusedAtOnce)
{
    // Opening a pipe for reading normally blocks until a writer comes, and none does here;
    // /dev/zero can be opened but never ends. A worker that simply read either path would hang or
    // fill its memory.
    const QString fifo = m_dir.filePath(QStringLiteral("pipe.pdf"));
    // Without the pipe the path would not exist, and FileNotFound would then come back for the
    // wrong reason.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &path : {fifo, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(path.toStdString());
        const PdfException open = ExpectPdfError(m_client->OpenAsync(path));
        EXPECT_EQ(open.Error(), PdfError::FileNotFound);
        EXPECT_EQ(open.Message(), QStringLiteral("The file could not be read."));
        // Compress and protect take a path of their own and no open document, so the refusal has
        // to hold on these two roads as well.
        const PdfException compress = ExpectPdfError(m_client->CompressAsync(
            path, std::nullopt, m_dir.filePath(QStringLiteral("small.pdf")), PdfCompression::Balanced, false));
        EXPECT_EQ(compress.Error(), PdfError::FileNotFound);
        const PdfException protect = ExpectPdfError(m_client->ProtectAsync(path, std::nullopt,
            m_dir.filePath(QStringLiteral("locked.pdf")), PdfProtection {.UserPassword = QStringLiteral("u")}));
        EXPECT_EQ(protect.Error(), PdfError::FileNotFound);
    }
    EXPECT_EQ(m_client->Generation(), 1);
}

TEST_F(PdfWorkerHostileFilesTest, APageThatCannotBeLoadedReportsItsOwnError)
{
    // The page tree counts two pages but holds one.
    const auto doc = Open(Write(QStringLiteral("short-tree.pdf"), BuildPdf(TwoPageObjects("4 0 R", 2))));
    // A failed open leaves PDFium's last error at "password protected".
    const QString manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
    // The order matters: doc is already open when this open fails, so the page requests below run
    // with that old error still around. An answer taken from it would ask for a password.
    const PdfException locked
        = ExpectPdfError(m_client->OpenAsync(vellix::testing::WorkerEncryptedCopy(m_dir, manual)));
    ASSERT_EQ(locked.Error(), PdfError::PasswordRequired);

    EXPECT_EQ(AwaitInTest(doc->GetTextAsync(0)), QStringLiteral("First page"));
    // Index 1 lies within the count of the tree but has no page behind it. Text and rendering are
    // both asked, as each has to load the page.
    for (const auto &error : {ExpectPdfError(doc->GetTextAsync(1)), ExpectPdfError(doc->RenderAsync(1, 10, 10, 0))}) {
        EXPECT_EQ(error.Error(), PdfError::PageNotFound);
        EXPECT_EQ(error.Message(), QStringLiteral("The page could not be loaded."));
    }
}

TEST_F(PdfWorkerHostileFilesTest, ARefusedRequestCostsOnlyThatRequest)
{
    // Write puts the raw bytes of a request on the wire, which allows requests that the client's
    // own methods would not send.
    struct Case {
        const char *Name;
        std::function<void(WireWriter &)> Write;
        QString Message;
    };
    const Case cases[] = {
        {"TooManyEdits",
            [](WireWriter &w) {
                // No edit follows the count, so the refusal must come from the count itself.
                w.WriteByte(PdfWorkerProtocol::OpCompose);
                w.WriteInt32(0);
                w.WriteInt32(0);
                w.WriteInt32(PdfEditWire::MaxEdits + 1);
            },
            QStringLiteral("Invalid count in a worker request.")},
        {"UnknownOpcode", [](WireWriter &w) { w.WriteByte(77); }, QStringLiteral("Unknown worker request 77.")},
        {"UnknownEditKind",
            [](WireWriter &w) {
                // The count of one is in range, so reading goes on to the kind byte, 18, which the
                // message then names.
                w.WriteByte(PdfWorkerProtocol::OpCompose);
                w.WriteInt32(0);
                w.WriteInt32(0);
                w.WriteInt32(1);
                w.WriteByte(18);
                w.WriteInt32(0);
            },
            QStringLiteral("Unknown edit 18.")},
    };
    const auto doc = Open(Write(QStringLiteral("two.pdf"), BuildPdf(TwoPageObjects("4 0 R 6 0 R", 2))));
    int generation = m_client->Generation();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The reader runs only if the worker reports success; the task then completes and
        // ExpectPdfError records the failure.
        const PdfException refused = ExpectPdfError(m_client->RequestAsync<bool>(
            nullptr, [&c](WireWriter &w, qint32) { c.Write(w); }, [](WireReader &) { return true; }, {}));
        EXPECT_EQ(refused.Error(), PdfError::Unknown);
        EXPECT_EQ(refused.Message(), c.Message);
        // The worker ended after its answer; the next request gets a new one and the document back.
        EXPECT_EQ(AwaitInTest(doc->GetTextAsync(1)), QStringLiteral("Second page"));
        // Each case costs exactly one worker, so a start at 1 goes to 2, 3 and 4. The check stands
        // after the text request because that request is what brings the new worker.
        EXPECT_EQ(m_client->Generation(), ++generation);
    }
}

TEST_F(PdfWorkerHostileFilesTest, TheClientRefusesWhatTheWorkerWouldRefuseBeforeSending)
{
    const auto doc = Open(Write(QStringLiteral("two.pdf"), BuildPdf(TwoPageObjects("4 0 R 6 0 R", 2))));
    const std::vector<PdfPagePlan> plan {PdfPagePlan {.Source = 0, .Page = 0}};
    // Each list breaks one rule only. Here every edit is fine by itself and there is one too many;
    // in manyPages each entry is the valid page 0 and only their number is over the limit.
    std::vector<PdfPageEdit> tooMany(PdfEditWire::MaxEdits + 1, PdfPageEdit {PdfFlattenEdit {{0}}});
    std::vector<int> manyPages(PdfEditWire::MaxPages + 1, 0);
    const std::vector<PdfPageEdit> edits[] = {tooMany, {PdfFlattenEdit {manyPages}}, {PdfMarkEdit {nullptr}},
        {PdfRedactEdit {.Page = 0, .Areas = std::vector<PdfRect>(PdfEditWire::MaxAreas + 1), .Fill = 0}}};
    for (const auto &list : edits) {
        QBuffer output;
        output.open(QIODevice::WriteOnly);
        // The type shows who refused: a refusal by the worker arrives as a PdfException, as in the
        // test above, and a refusal by the client as an ArgumentException.
        EXPECT_THROW(
            (void)AwaitInTest(m_client->ComposeAsync({doc}, plan, list, &output)), quorin::core::ArgumentException);
    }
    EXPECT_EQ(AwaitInTest(doc->GetTextAsync(0)), QStringLiteral("First page"));
    EXPECT_EQ(m_client->Generation(), 1); // nothing was sent, so nothing was refused
}

TEST_F(PdfWorkerHostileFilesTest, AStuckRequestIsStoppedAtItsDeadlineOrWhenCancelled)
{
    const auto doc = Open(Write(QStringLiteral("two.pdf"), BuildPdf(TwoPageObjects("4 0 R 6 0 R", 2))));

    // A worker that no longer answers, as one lost in a hostile file would.
    pid_t stuck = LatestWorker();
    // The test must stop here without a real process id: kill with 0 would signal the test's own
    // process group, and with -1 every process it may signal.
    ASSERT_GT(stuck, 0);
    ::kill(stuck, SIGSTOP);
    // Set only now, so that the open above had its full time. Of the four, the page deadline is
    // the one meant to end the render.
    m_client->SetDeadlines(PdfWorkerDeadlines {.Open = 20s, .Page = 300ms, .Search = 20s, .Production = 60s});
    try {
        (void)AwaitInTest(doc->RenderAsync(0, 50, 50, 0));
        ADD_FAILURE() << "a stuck worker answered";
    } catch (const PdfWorkerException &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("The PDF worker took too long and was stopped."));
    }
    m_client->SetDeadlines(PdfWorkerDeadlines {}); // a new worker's first answer waits for it to start
    EXPECT_EQ(AwaitInTest(doc->GetTextAsync(1)), QStringLiteral("Second page"));
    EXPECT_EQ(m_client->Generation(), 2);
    EXPECT_NE(LatestWorker(), stuck);

    // The id is read again because the first worker has been replaced.
    stuck = LatestWorker();
    ::kill(stuck, SIGSTOP);
    std::stop_source cancel;
    // The timer fires while the render is being awaited, so the stop reaches a request already
    // under way. The default deadlines are back in force, so it is the stop and not a short page
    // deadline that ends the wait.
    QTimer::singleShot(100ms, [&cancel] { cancel.request_stop(); });
    EXPECT_THROW((void)AwaitInTest(doc->RenderAsync(0, 50, 50, 0, cancel.get_token())),
        quorin::core::OperationCanceledException);
    EXPECT_EQ(AwaitInTest(doc->GetTextAsync(0)), QStringLiteral("First page"));
    // Cancelling a request in a worker that cannot react costs that worker too: the text request
    // above was answered by the third.
    EXPECT_EQ(m_client->Generation(), 3);
}
