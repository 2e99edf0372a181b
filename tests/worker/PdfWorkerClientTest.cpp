/*
 * Drives the worker client end to end, mostly against real worker processes, and compares the
 * answers with the engine run directly in the test, with known values of the bzip2 manual, or with
 * what qpdf and pdftotext report. A fixture test gets its own client, whose worker starts with the
 * first request or with StartAsync. Documents opened through the client stay usable across a
 * worker's death: the next request starts a new worker and reopens them there. Generation counts
 * the workers started and m_restarts the replacements, so together they tell whether a failure
 * cost the worker its life. Signals sent to the worker's process id make it hang or die at a
 * chosen moment.
 */
#include "engine/worker/PdfWorkerClient.h"

#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "engine/worker/PdfWorkerStarters.h"
#include "engine/worker/RemotePdfDocument.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerProcesses.h"
#include "tests/support/WorkerTestFiles.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>

using namespace std::chrono_literals;
using namespace quorin::pdfengine;
using namespace quorin::pdfengine::worker;
using vellix::testing::AwaitInTest;
using vellix::testing::ProgramResult;
using vellix::testing::RunProgram;
using vellix::testing::WorkerProcesses;

namespace {

// Holds the temporary files, the starter that records process ids and the client. Nothing is
// shared between tests, so one may kill its worker without harm to the next.
class PdfWorkerClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
        // Creating the client starts no worker: Generation is still 0 afterwards. The starter
        // comes from m_processes, which is how Latest can later name the process to signal.
        m_client = PdfWorkerClient::Create(m_processes.Starter());
        // The handler captures the fixture, so the client has to be finished with before the
        // fixture goes; TearDown sees to that.
        m_client->AddWorkerRestartedHandler([this] { ++m_restarts; });
    }
    // Some tests dispose the client themselves, so this can be the second disposal and must then
    // pass quietly.
    void TearDown() override { AwaitInTest(m_client->DisposeAsync()); }

    // Opens through the client and casts to the remote type, through which the tests read WorkerId
    // and WorkerGeneration. An open that fails throws from here, as the password test expects.
    [[nodiscard]] std::shared_ptr<RemotePdfDocument> Open(
        const QString &path, std::optional<QString> password = std::nullopt)
    {
        return std::dynamic_pointer_cast<RemotePdfDocument>(
            AwaitInTest(m_client->OpenAsync(path, std::move(password))));
    }

    // Declared first and therefore destroyed last: the files outlast the client and the processes
    // that read them.
    QTemporaryDir m_dir;
    QString m_manual;
    WorkerProcesses m_processes;
    std::shared_ptr<PdfWorkerClient> m_client;
    // Atomic, so the handler may count on another thread than the one that reads the number.
    std::atomic<int> m_restarts = 0;
};

// Awaits a request that must fail because its worker went away. Success is recorded as a failure,
// and so is a different message; an exception of another type leaves the function and fails the
// test.
template<typename Task>
void ExpectWorkerStopped(Task task)
{
    try {
        AwaitInTest(std::move(task));
        ADD_FAILURE() << "the request succeeded";
    } catch (const PdfWorkerException &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("The PDF worker stopped unexpectedly."));
    }
}

} // namespace

// Starting ahead and starting on demand must lead to one worker. A second StartAsync and the first
// open both find it running, so the generation stays 1 and the process id stays the same.
TEST_F(PdfWorkerClientTest, StartsItsWorkerAheadOfTheFirstRequest)
{
    EXPECT_EQ(m_client->Generation(), 0);
    AwaitInTest(m_client->StartAsync());
    EXPECT_EQ(m_client->Generation(), 1);
    const pid_t started = m_processes.Latest();
    // Signal 0 delivers nothing; the call just reports whether the process exists.
    EXPECT_EQ(::kill(started, 0), 0); // running, before any request
    AwaitInTest(m_client->StartAsync()); // nothing more: one runs
    EXPECT_EQ(AwaitInTest(m_client->OpenAsync(m_manual))->PageCount(), 38);
    EXPECT_EQ(m_client->Generation(), 1); // the worker started ahead served the request
    EXPECT_EQ(m_processes.Latest(), started);
}

// One pass over the read requests, all on one worker. The page index 500 at the end is far past
// the 38 pages and must come back as a PdfException, not as a lost worker.
TEST_F(PdfWorkerClientTest, ReadsARealDocumentThroughTheWorkerProcess)
{
    const auto doc = Open(m_manual);
    EXPECT_EQ(m_client->Generation(), 1);
    EXPECT_EQ(m_restarts, 0);
    EXPECT_EQ(doc->PageCount(), 38);
    EXPECT_FALSE(doc->Info().IsEncrypted);

    const QByteArray pixels = AwaitInTest(doc->RenderAsync(0, 61, 79, -1));
    // Four bytes for each pixel and no padding between rows: 61 * 4 = 244 bytes a row, times 79
    // rows, is 19276.
    EXPECT_EQ(pixels.size(), 61 * 79 * 4);
    const QString text = AwaitInTest(doc->GetTextAsync(2));
    EXPECT_FALSE(text.isEmpty());
    const PdfPageText characters = AwaitInTest(doc->GetPageCharactersAsync(2));
    EXPECT_EQ(characters.Text, text);
    // One box for each UTF-16 unit, which is what QString::size counts, so a text position can be
    // used as an index into the boxes.
    EXPECT_EQ(characters.Boxes.size(), static_cast<size_t>(text.size()));
    const PdfSearchResult found = AwaitInTest(doc->SearchAsync(QStringLiteral("bzip2"), false));
    EXPECT_FALSE(found.Hits.empty());
    EXPECT_FALSE(found.Hits.front().Rects.empty());
    EXPECT_EQ(AwaitInTest(doc->SearchAsync(QStringLiteral("bzip2"), false)), found); // from the kept texts
    // An empty query is answered with no hits, not with an exception.
    EXPECT_TRUE(AwaitInTest(doc->SearchAsync(QString(), false)).Hits.empty());
    (void)AwaitInTest(doc->GetOutlineAsync());
    const PdfPageGeometry geometry = AwaitInTest(doc->GetPageGeometryAsync(0));
    EXPECT_GT(geometry.Width, 0);

    try {
        (void)AwaitInTest(doc->GetTextAsync(500));
        // Indexes count from 0, so index 500 is page 501 to a reader.
        ADD_FAILURE() << "page 501 was found";
    } catch (const PdfException &error) {
        EXPECT_EQ(error.Error(), PdfError::PageNotFound);
    }
    EXPECT_EQ(m_client->Generation(), 1); // an error reply keeps the worker
    AwaitInTest(doc->DisposeAsync());
}

// Two clients render the same page and both must match the engine's own bytes. In the shell
// command the worker program arrives as $0, and the exit after it keeps the shell from replacing
// itself with the worker. The shell therefore stays between the two processes, which is what sends
// the second client down the pipe.
TEST_F(PdfWorkerClientTest, PagesArriveAsDrawnHereAndUnsharedThroughEitherRoad)
{
    // A worker whose parent is a shell, not this process, is refused the render memory and answers
    // through the pipe.
    const auto viaShell = PdfWorkerClient::Create(PdfWorkerStarters::Process(QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("\"$0\" \"$@\"; exit $?"), vellix::testing::WorkerProgram()}));
    const auto local = PdfDocument::Open(m_manual);
    // The reference is drawn in this process with the same page, size and turn, so any difference
    // comes from the way through the worker.
    const QByteArray expected = local->RenderBgra(1, 612, 792, 1);
    for (const auto &client : {m_client, viaShell}) {
        const auto doc = AwaitInTest(client->OpenAsync(m_manual));
        const QByteArray pixels = AwaitInTest(doc->RenderAsync(1, 612, 792, 1));
        EXPECT_TRUE(pixels.isDetached()); // a shared buffer would be copied whole on its first write
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both buffers on a mismatch,
        // and each has 612 * 792 * 4 = 1938816 bytes.
        EXPECT_TRUE(pixels == expected);
        // The image road: the page drawn into a slot that the image then holds, or read from the pipe.
        for (int round = 0; round < 3; ++round) {
            // The image ends with its round, so three rounds also exercise giving the memory back
            // and asking for it again.
            const QImage image = AwaitInTest(doc->RenderImageAsync(1, 612, 792, 1));
            // Fatal, since the byte comparison below makes sense just for an image of the expected
            // size.
            ASSERT_EQ(image.size(), QSize(612, 792));
            // On a little-endian machine this format lies in memory as B, G, R, A, the order
            // RenderBgra gives, so the bytes can be compared without conversion.
            EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
            // Works on the whole image at once because rows of 32-bit pixels have no padding: 612
            // * 4 = 2448 bytes each.
            EXPECT_TRUE(QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()) == expected);
        }
    }
    // TearDown knows just m_client, so this second client has to be disposed here.
    AwaitInTest(viaShell->DisposeAsync());
}

// Follows the memory under a page image through its life: two images at once, a write to a copy,
// and reads after the worker, the document and the client are gone.
TEST_F(PdfWorkerClientTest, PageImagesOwnTheirSlotsAndOutliveTheirWorker)
{
    const auto local = PdfDocument::Open(m_manual);
    // A client of its own, not the fixture's, because it must be destroyed in the middle of the
    // test while the images live on.
    auto client = PdfWorkerClient::Create(m_processes.Starter());
    auto doc = AwaitInTest(client->OpenAsync(m_manual));
    // Two pages alive at once are drawn into two slots: the second never draws over the first.
    const QImage first = AwaitInTest(doc->RenderImageAsync(0, 700, 900, 0));
    // The first image is still held here, so its slot is taken and this page needs another one.
    const QImage second = AwaitInTest(doc->RenderImageAsync(1, 700, 900, 0));
    EXPECT_NE(first.constBits(), second.constBits());
    // Copies the pixels out through constBits, which does not detach; bits() could make a copy of
    // the image and hide which memory is being read.
    const auto bytes = [](const QImage &image) {
        return QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
    };
    EXPECT_TRUE(bytes(first) == local->RenderBgra(0, 700, 900));
    // A writer gets its own copy: the slot under the image stays as the worker drew it.
    QImage written = second;
    // The assignment above shares the pixels, and setPixel detaches before it writes. The changed
    // pixel therefore lands in new memory, and the check on the second image below still finds the
    // worker's drawing.
    written.setPixel(0, 0, 0xff123456);
    EXPECT_NE(written.constBits(), second.constBits());
    EXPECT_TRUE(bytes(second) == local->RenderBgra(1, 700, 900));
    // The worker and its client go, with their slots; the images keep their memory.
    AwaitInTest(doc->DisposeAsync());
    AwaitInTest(client->DisposeAsync());
    doc.reset();
    client.reset();
    // Reads all 700 * 900 * 4 = 2520000 bytes again. Had the memory been unmapped together with
    // the client, this would fault and not merely compare unequal.
    EXPECT_TRUE(bytes(first) == local->RenderBgra(0, 700, 900));
    EXPECT_TRUE(bytes(second) == local->RenderBgra(1, 700, 900));
}

// A worker is offered render memory as it starts, or only before its first page; either way the pages
// are drawn into the shared slots. (Each client maps the slots it shares into this process.)
TEST_F(PdfWorkerClientTest, RenderMemoryIsOfferedAtStartOrBeforeTheFirstPage)
{
    using RenderMemory = PdfWorkerClient::RenderMemory;
    // Both settings must end in the same state after one page; they differ in when this process
    // first maps a slot.
    for (const RenderMemory when : {RenderMemory::OnStart, RenderMemory::OnFirstPage}) {
        SCOPED_TRACE(when == RenderMemory::OnStart ? "on start" : "on first page");
        // A baseline for each round: the checks use the difference, so mappings that were there
        // before this client do not matter.
        const int before = vellix::testing::MappingCount(0, QStringLiteral("/memfd:vellix-render"));
        const auto client = PdfWorkerClient::Create(m_processes.Starter(), when);
        const auto doc = AwaitInTest(client->OpenAsync(m_manual));
        // Opening a document draws nothing. A slot mapped by now can come just from the offer at
        // start: 1 for OnStart, 0 for OnFirstPage.
        EXPECT_EQ(vellix::testing::MappingCount(0, QStringLiteral("/memfd:vellix-render")) - before,
            when == RenderMemory::OnStart ? 1 : 0);
        const auto worker = client->WorkerProcessId();
        // With either setting the worker itself has mapped nothing yet; it does so when it draws.
        EXPECT_FALSE(vellix::testing::MapsLibrary(worker, QStringLiteral("vellix-render")));

        EXPECT_EQ(AwaitInTest(doc->RenderAsync(0, 100, 100, 0)).size(), 100 * 100 * 4);
        // One mapping in both cases: the slot from the start is used for the page, or the first
        // one is made now. A difference of 2 would mean that the slot offered at start was left
        // idle.
        EXPECT_EQ(vellix::testing::MappingCount(0, QStringLiteral("/memfd:vellix-render")) - before, 1);
        EXPECT_TRUE(vellix::testing::MapsLibrary(worker, QStringLiteral("vellix-render"))); // drawn there
        AwaitInTest(doc->DisposeAsync());
        AwaitInTest(client->DisposeAsync());
    }
}

// The first open, without a password, must fail with an error the caller can act on, and the same
// worker must then accept the second one.
TEST_F(PdfWorkerClientTest, AnEncryptedDocumentAsksForItsPasswordFirst)
{
    const QString encrypted = vellix::testing::WorkerEncryptedCopy(m_dir, m_manual);
    try {
        (void)Open(encrypted);
        ADD_FAILURE() << "opened without its password";
    } catch (const PdfException &error) {
        EXPECT_EQ(error.Error(), PdfError::PasswordRequired);
    }
    // The password that WorkerEncryptedCopy put on the copy.
    const auto doc = Open(encrypted, QStringLiteral("secret"));
    EXPECT_TRUE(doc->Info().IsEncrypted);
    EXPECT_EQ(doc->WorkerId(), 1); // the failed open used up no id
    // 10 * 10 pixels of four bytes: the document can be drawn, not just opened.
    EXPECT_EQ(AwaitInTest(doc->RenderAsync(0, 10, 10, 0)).size(), 400);
}

// The same manual is used twice, plain and encrypted, so the worker has to draw on two open
// documents for one output, one of which needed a password.
TEST_F(PdfWorkerClientTest, ComposesFromTwoDocumentsIntoAFileQpdfAccepts)
{
    const auto first = Open(m_manual);
    const auto second = Open(vellix::testing::WorkerEncryptedCopy(m_dir, m_manual), QStringLiteral("secret"));
    const QString output = m_dir.filePath(QStringLiteral("composed.pdf"));
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // In an entry the first number picks the document from the list and the second its page, both
    // from 0: {0, 2, ...} is the third page of the plain copy and {1, 0, ...} the first of the
    // encrypted one. With the blank page that makes three.
    const std::vector<PdfPagePlan> plan {{0, 2, 1, 0, 0}, {1, 0, 0, 0, 0}, PdfPagePlan::BlankPage(300, 400)};
    EXPECT_EQ(AwaitInTest(m_client->ComposeAsync({first, second}, plan, {}, &file)), 3);
    // Closing flushes what QFile still buffers; without it qpdf could read a file that lacks its
    // end.
    file.close();

    // qpdf exits with 0 when it found neither errors nor warnings, so a mere warning fails this
    // too.
    const ProgramResult check = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), output});
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
    const ProgramResult pages = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), output});
    EXPECT_EQ(pages.Output.trimmed().toInt(), 3);
}

// The output fails on the client's side while the worker goes on sending. The client has to read
// the reply to its end all the same, or the rest would be taken for the answer to the next
// request.
TEST_F(PdfWorkerClientTest, AFailingOutputStillReadsTheWholeReplyAndKeepsTheWorker)
{
    const auto doc = Open(m_manual);
    QBuffer closed; // never opened: every write fails
    try {
        (void)AwaitInTest(m_client->ComposeAsync({doc}, {{0, 0, 0, 0, 0}}, {}, &closed));
        ADD_FAILURE() << "the compose reported success";
    } catch (const PdfException &error) {
        EXPECT_EQ(error.Error(), PdfError::WriteFailed);
    }
    // Two more requests on the same pipe. Bytes left over from the compose would spoil these
    // replies.
    EXPECT_EQ(AwaitInTest(doc->GetTextAsync(0)), AwaitInTest(doc->GetTextAsync(0)));
    EXPECT_EQ(m_client->Generation(), 1);
}

// One compose that works and one whose edit the engine refuses, on the same open document. The
// refusal must reach the caller with the engine's own message and leave the worker running.
TEST_F(PdfWorkerClientTest, ComposesWithEditsAndAnswersAFailingEditWithItsError)
{
    const auto doc = Open(m_manual);
    QBuffer output;
    output.open(QIODevice::WriteOnly);
    const std::vector<PdfPageEdit> crop {PdfCropEdit {.Pages = {0}, .Left = 10, .Top = 10, .Right = 10, .Bottom = 10}};
    EXPECT_EQ(AwaitInTest(m_client->ComposeAsync({doc}, {{0, 0, 0, 0, 0}}, crop, &output)), 1);
    // The size before comes from the file read directly, the size after from the composed bytes,
    // so neither passes through the worker's geometry request.
    const PdfPageGeometry before = PdfDocument::Open(m_manual)->GetPageGeometry(0);
    const PdfPageGeometry after = PdfDocument::OpenBytes(output.data())->GetPageGeometry(0);
    // Ten off the left and ten off the right make 20: a page 612 wide would become 592. The
    // tolerance allows for rounding in the written numbers.
    EXPECT_NEAR(after.Width, before.Width - 20, 0.01);
    EXPECT_NEAR(after.Height, before.Height - 20, 0.01);

    // A buffer of its own, so the refused compose cannot add to the good output above.
    QBuffer refused;
    refused.open(QIODevice::WriteOnly);
    const std::vector<PdfPageEdit> fill {PdfFieldValueEdit {0, 0, QStringLiteral("x"), {}, {}}};
    try {
        (void)AwaitInTest(m_client->ComposeAsync({doc}, {{0, 0, 0, 0, 0}}, fill, &refused));
        ADD_FAILURE() << "the compose reported success";
    } catch (const PdfException &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("This document has no form."));
    }
    // 5 * 5 * 4 = 100 bytes: the document is still open in the same worker after the refusal.
    EXPECT_EQ(AwaitInTest(doc->RenderAsync(0, 5, 5, 0)).size(), 100);
    EXPECT_EQ(m_client->Generation(), 1);
}

// Reads the fields of a fixture form, for the whole document and page by page, then fills one and
// flattens the page in a single compose.
TEST_F(PdfWorkerClientTest, ReadsFormFieldsAndComposesAFilledFlattenedCopy)
{
    const auto form = Open(vellix::testing::FixturePath(QStringLiteral("forms/every-field-type.pdf")));
    const std::vector<PdfFormField> all = AwaitInTest(form->GetFormFieldsAsync());
    // Fatal, because the lines below take the first, the last and the last two elements.
    ASSERT_EQ(all.size(), 11u);
    EXPECT_EQ(all.front().Name, QStringLiteral("name"));
    EXPECT_EQ(all.front().Value, QStringLiteral("Ann"));
    EXPECT_EQ(all.back().Page, 1);
    const std::vector<PdfFormField> second = AwaitInTest(form->GetFormFieldsAsync(1));
    // The list runs in page order: of the 11 fields the last two are those of page index 1, and
    // asking for that page alone gives the same two.
    EXPECT_EQ(second, std::vector<PdfFormField>(all.end() - 2, all.end()));
    try {
        (void)AwaitInTest(form->GetFormFieldsAsync(5));
        ADD_FAILURE() << "page 6 was read";
    } catch (const PdfException &error) {
        EXPECT_EQ(error.Error(), PdfError::PageNotFound);
        // The message counts pages from 1, so index 5 is named page 6.
        EXPECT_EQ(error.Message(), QStringLiteral("Page 6 does not exist."));
    }
    // Reading a document without a form gives an empty list, whereas filling a field in one is an
    // error.
    EXPECT_TRUE(AwaitInTest(Open(m_manual)->GetFormFieldsAsync(0)).empty());

    const QString output = m_dir.filePath(QStringLiteral("flat.pdf"));
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The value stands ahead of the flatten, for a flattened page has no field left to fill.
    const std::vector<PdfPageEdit> edits {
        PdfFieldValueEdit {0, 1, QStringLiteral("Filled by worker"), {}, {}}, PdfFlattenEdit {{0}}};
    EXPECT_EQ(AwaitInTest(m_client->ComposeAsync({form}, {{0, 0, 0, 0, 0}}, edits, &file)), 1);
    // Flushes the file before two other programs read it.
    file.close();
    const ProgramResult check = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), output});
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
    // The "-" makes pdftotext write to its standard output, where the test can search it.
    const ProgramResult text = RunProgram(QStringLiteral("pdftotext"), {output, QStringLiteral("-")});
    EXPECT_TRUE(text.Output.contains(QStringLiteral("Filled by worker"))) << text.Output.toStdString();
    EXPECT_EQ(m_client->Generation(), 1);
}

// These requests work from path to path without an open document. The locked copy is the source of
// both later steps: it is opened with the owner password to remove the protection, and with the
// user password to compress.
TEST_F(PdfWorkerClientTest, ProtectsUnprotectsAndCompressesFilesInTheWorker)
{
    const QString locked = m_dir.filePath(QStringLiteral("locked.pdf"));
    const QString open = m_dir.filePath(QStringLiteral("open.pdf"));
    const QString small = m_dir.filePath(QStringLiteral("small.pdf"));
    // Mixes allowed and refused rights, so that a permission lost or swapped on the way to the
    // worker can show in qpdf's listing.
    const PdfProtection protection {.UserPassword = QStringLiteral("user"),
        .OwnerPassword = QStringLiteral("owner"),
        .Print = PdfPrintPermission::Low,
        .AllowCopy = false,
        .AllowEdit = true,
        .AllowComments = true,
        .AllowForms = true,
        .AllowAssemble = true};
    AwaitInTest(m_client->ProtectAsync(m_manual, std::nullopt, locked, protection));
    const auto encryption = vellix::testing::RunProgram(
        QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), QStringLiteral("--password=user"), locked});
    // Revision 6 of the standard security handler is the one with AES-256 keys.
    EXPECT_TRUE(encryption.Output.contains(QStringLiteral("R = 6"))) << encryption.Output.toStdString();
    EXPECT_TRUE(encryption.Output.contains(QStringLiteral("print high resolution: not allowed")))
        << encryption.Output.toStdString();

    AwaitInTest(m_client->RemoveProtectionAsync(locked, QStringLiteral("owner"), open));
    const auto plain = vellix::testing::RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), open});
    EXPECT_TRUE(plain.Output.contains(QStringLiteral("File is not encrypted"))) << plain.Output.toStdString();

    const qint64 size
        = AwaitInTest(m_client->CompressAsync(locked, QStringLiteral("user"), small, PdfCompression::Lossless, false));
    // The size returned must be that of the finished file on disk.
    EXPECT_EQ(size, QFileInfo(small).size());
    const auto check = vellix::testing::RunProgram(
        QStringLiteral("qpdf"), {QStringLiteral("--check"), QStringLiteral("--password=user"), small});
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString(); // the copy keeps its protection
    EXPECT_EQ(m_client->Generation(), 1);
}

// Takes a text, pixels and page sizes before the crash and asks for them again afterwards through
// the same document object. The caller does nothing to recover: the first request after the crash
// does it.
TEST_F(PdfWorkerClientTest, ASimulatedCrashRestartsTheWorkerAndReopensTheDocument)
{
    const auto doc = Open(m_manual);
    const qint32 firstId = doc->WorkerId();
    const QString text = AwaitInTest(doc->GetTextAsync(2));
    const QByteArray pixels = AwaitInTest(doc->RenderAsync(0, 40, 50, 1));
    const std::vector<PdfPageSize> sizes = doc->PageSizes();
    ASSERT_FALSE(text.isEmpty());
    // The crash request can get no reply, so it ends with the same error as any request whose
    // worker dies.
    ExpectWorkerStopped(m_client->SimulateCrashAsync());
    EXPECT_EQ(m_client->Generation(), 1); // no new worker until the next request

    // The reopened document is the same document: its text, its pixels and its page sizes.
    EXPECT_EQ(AwaitInTest(doc->GetTextAsync(2)), text);
    // The text request just above started the second worker and had the document opened there.
    EXPECT_EQ(m_client->Generation(), 2);
    EXPECT_EQ(AwaitInTest(doc->RenderAsync(0, 40, 50, 1)), pixels);
    EXPECT_EQ(doc->PageSizes(), sizes);
    // Two workers but one restart: the first start does not count as one.
    EXPECT_EQ(m_restarts, 1);
    // Since the id is the same in both workers, it cannot tell which of them it belongs to; the
    // generation can.
    EXPECT_EQ(doc->WorkerGeneration(), 2);
    EXPECT_EQ(doc->WorkerId(), firstId); // ids start again at 1 in the new worker
}

// Loses the worker from outside, with a request under way. That request fails and is not repeated;
// the next one gets a new worker and the reopened document.
TEST_F(PdfWorkerClientTest, KillingTheWorkerFailsTheRequestInFlightAndTheNextOneReopens)
{
    const auto doc = Open(m_manual);
    const pid_t worker = m_processes.Latest();
    // Must be fatal: kill with 0 signals the whole process group of the test, and with -1 every
    // process it may signal.
    ASSERT_GT(worker, 0);
    ::kill(worker, SIGSTOP); // the request below cannot be answered
    // The task is kept and not awaited yet, so the worker can be killed first. SIGKILL ends a
    // stopped process too.
    auto inFlight = doc->RenderAsync(0, 100, 100, 0);
    ::kill(worker, SIGKILL);
    ExpectWorkerStopped(std::move(inFlight));

    EXPECT_EQ(AwaitInTest(doc->RenderAsync(0, 100, 100, 0)).size(), 100 * 100 * 4);
    EXPECT_EQ(m_client->Generation(), 2);
    EXPECT_EQ(m_restarts, 1);
    // A new process id confirms that the answer came from another process.
    EXPECT_NE(m_processes.Latest(), worker);
}

// Cancelling must end one search and not the worker, for its open documents would have to be
// opened again.
TEST_F(PdfWorkerClientTest, AStoppedSearchEndsInTheWorkerWhichStaysWithItsDocuments)
{
    const auto doc = Open(m_manual);
    const pid_t worker = m_processes.Latest();
    // Held still, the worker finds the search and the cancel waiting together when it goes on.
    ::kill(worker, SIGSTOP);
    // The stop comes after 100 ms and the worker goes on after 200 ms, so the cancel is asked for
    // while the worker is still held. The timers fire while AwaitInTest waits, and the stop source
    // lives to the end of the test.
    std::stop_source stop;
    QTimer::singleShot(100ms, [&stop] { stop.request_stop(); });
    QTimer::singleShot(200ms, [worker] { ::kill(worker, SIGCONT); });
    EXPECT_THROW((void)AwaitInTest(doc->SearchAsync(QStringLiteral("bzip2"), false, stop.get_token())),
        quorin::core::OperationCanceledException);

    EXPECT_EQ(m_processes.Latest(), worker);
    EXPECT_EQ(::kill(worker, 0), 0);
    EXPECT_EQ(m_restarts, 0);
    // The same search, not cancelled, finds its hits: the cancel did not carry over to a later
    // request.
    EXPECT_FALSE(AwaitInTest(doc->SearchAsync(QStringLiteral("bzip2"), false)).Hits.empty());
    EXPECT_EQ(m_client->Generation(), 1);
}

// A stopped worker can neither answer nor end by itself, yet disposal has to return and the
// request in flight has to finish with an error instead of waiting for good.
TEST_F(PdfWorkerClientTest, DisposeKillsAWorkerThatDoesNotAnswer)
{
    const auto doc = Open(m_manual);
    ::kill(m_processes.Latest(), SIGSTOP);
    auto hung = doc->GetTextAsync(0);
    AwaitInTest(m_client->DisposeAsync());
    ExpectWorkerStopped(std::move(hung));
    // After disposal a request must not bring up a new worker, unlike after a crash; it fails with
    // its own exception type.
    try {
        (void)AwaitInTest(doc->GetTextAsync(0));
        ADD_FAILURE() << "a disposed client served a request";
    } catch (const quorin::core::ObjectDisposedException &) {
    }
    AwaitInTest(doc->DisposeAsync()); // closing after the client is gone is quiet
}

// Uses no fixture, since no worker ever runs here. A failed start must leave the client ready to
// try again with the next request.
TEST(PdfWorkerClientStartTest, AWorkerThatCannotStartLeavesNoWorkerAndIsTriedAgain)
{
    int attempts = 0;
    // Naming a program that does not exist is no error yet; it shows when the starter is called.
    const PdfWorkerStarter missing = PdfWorkerStarters::Process(QStringLiteral("/nonexistent/vellix"));
    // The wrapper counts the calls and then fails like the starter it wraps. It refers to locals
    // declared before the client, which therefore outlive it.
    const auto client = PdfWorkerClient::Create([&] {
        ++attempts;
        return missing();
    });
    for (int i = 0; i < 2; ++i) {
        EXPECT_THROW((void)AwaitInTest(client->OpenAsync(QStringLiteral("/tmp/x.pdf"))), quorin::core::IOException);
    }
    EXPECT_EQ(attempts, 2);
    // Failed starts are not counted: the generation moves just when a worker runs.
    EXPECT_EQ(client->Generation(), 0);
    AwaitInTest(client->DisposeAsync());
}

// The worker runs inside the test process and must behave the same to the caller, restart
// included. The simulated crash may end just that worker, or the test itself would go with it.
TEST(PdfWorkerClientStartTest, TheInProcessWorkerServesTheSameRequests)
{
    QTemporaryDir dir;
    const QString manual = vellix::testing::WorkerRealPdf(dir, QStringLiteral("bzip2/manual.pdf"));
    const auto client = PdfWorkerClient::Create(PdfWorkerStarters::InProcess());
    const auto doc = AwaitInTest(client->OpenAsync(manual));
    EXPECT_EQ(doc->PageCount(), 38);
    EXPECT_EQ(AwaitInTest(doc->RenderAsync(1, 8, 9, 2)).size(), 8 * 9 * 4);
    const QString text = AwaitInTest(doc->GetTextAsync(0));
    ASSERT_FALSE(text.isEmpty());
    ExpectWorkerStopped(client->SimulateCrashAsync());
    EXPECT_EQ(AwaitInTest(doc->GetTextAsync(0)), text);
    // The text request after the crash brought up the second worker.
    EXPECT_EQ(client->Generation(), 2);
    AwaitInTest(client->DisposeAsync());
}
