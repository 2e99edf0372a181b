/*
 * Tests the fake PDF worker client itself, so that other app tests can rely on how it behaves.
 * Most tests create a client, register a document under an invented path, open it through the
 * asynchronous interface and then compare both the results and the client's own log of calls.
 * Composition goes further: it writes a file that qpdf can count and the same client can open
 * again. The last test uses no client and checks the fixture PDFs with qpdf and pdftotext, so both
 * programs have to be installed.
 */
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/app/kit/AppFixturePdfs.h"
#include "tests/app/kit/FakeRemotePdfDocument.h"
#include "tests/support/TestSupport.h"

#include "engine/PdfException.h"
#include "engine/worker/PdfWorkerConnection.h"
#include "platform/core/Errors.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using quorin::pdfengine::PdfError;
using quorin::pdfengine::PdfException;
using quorin::pdfengine::PdfPagePlan;
using quorin::pdfengine::PdfPageSize;
using quorin::pdfengine::worker::IRemotePdfDocument;
using quorin::pdfengine::worker::PdfWorkerException;
using namespace vellix::testing;

// Waits for the open to finish; a failed open leaves here as an exception. No password (nullopt)
// is a different request from a wrong one.
std::shared_ptr<IRemotePdfDocument> Open(
    FakePdfWorkerClient &client, const QString &path, std::optional<QString> password = std::nullopt)
{
    return AwaitInTest(client.OpenAsync(path, std::move(password)));
}

// Turns the exception of a failed open into its error code. An open that succeeds gives Unknown,
// so a comparison with a specific code still fails if the document opened after all.
PdfError OpenError(FakePdfWorkerClient &client, const QString &path, std::optional<QString> password)
{
    try {
        (void)Open(client, path, std::move(password));
    } catch (const PdfException &failure) {
        return failure.Error();
    }
    return PdfError::Unknown;
}

TEST(FakePdfWorkerClientTest, ComposeWritesARealPdfThatReopensWithThePlannedPages)
{
    QTemporaryDir dir;
    auto client = FakePdfWorkerClient::Create();
    client->AddDocument(QStringLiteral("/scripted/source.pdf"), FakeDocument::WithPages(3));
    const auto source = Open(*client, QStringLiteral("/scripted/source.pdf"));

    const QString output = dir.filePath(QStringLiteral("composed.pdf"));
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // In the first and third entries, the first number picks the source, the second its zero-based
    // page and the third a quarter turn. So {0, 2, 0, 0, 0} is the source's third page, and {0, 0,
    // 1, 0, 0} its first page turned from 612 x 792 to 792 x 612.
    const std::vector<PdfPagePlan> plan {{0, 2, 0, 0, 0}, PdfPagePlan::BlankPage(200, 100), {0, 0, 1, 0, 0}};
    EXPECT_EQ(AwaitInTest(client->ComposeAsync({source}, plan, {}, &file)), 3);
    // Closing flushes the buffered bytes; qpdf and the reopening below read the file by its path
    // and could otherwise see it cut short.
    file.close();

    ASSERT_EQ(client->Composes().size(), 1u);
    EXPECT_EQ(client->Composes()[0].Sources, QStringList {QStringLiteral("/scripted/source.pdf")});
    EXPECT_EQ(client->Composes()[0].Plan, plan);
    const ProgramResult pages = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), output});
    EXPECT_EQ(pages.Output.trimmed(), QStringLiteral("3"));
    const auto reopened = Open(*client, output);
    EXPECT_EQ(reopened->PageSizes(), (std::vector<PdfPageSize> {{612, 792}, {200, 100}, {792, 612}}));
    // Text "Page 3" at index 0 shows that the plan's order decides the pages, not the source's
    // order.
    EXPECT_EQ(AwaitInTest(reopened->GetTextAsync(0)), QStringLiteral("Page 3"));
}

TEST(FakePdfWorkerClientTest, OpensAnEncryptedDocumentOnlyWithItsPassword)
{
    auto client = FakePdfWorkerClient::Create();
    FakeDocument locked = FakeDocument::WithPages(1);
    locked.Password = QStringLiteral("secret");
    client->AddDocument(QStringLiteral("/scripted/locked.pdf"), locked);

    EXPECT_EQ(OpenError(*client, QStringLiteral("/scripted/locked.pdf"), std::nullopt), PdfError::PasswordRequired);
    // A wrong password gives the same code as a missing one, so callers cannot tell the two apart
    // by the error.
    EXPECT_EQ(OpenError(*client, QStringLiteral("/scripted/locked.pdf"), QStringLiteral("wrong")),
        PdfError::PasswordRequired);
    EXPECT_EQ(OpenError(*client, QStringLiteral("/scripted/missing.pdf"), std::nullopt), PdfError::FileNotFound);
    EXPECT_EQ(Open(*client, QStringLiteral("/scripted/locked.pdf"), QStringLiteral("secret"))->PageCount(), 1);
    // Three refused opens and one successful one: failed attempts are logged too, even the one for
    // an unknown path.
    EXPECT_EQ(client->Opens().size(), 4u);
}

TEST(FakePdfWorkerClientTest, RendersOneColourPerPageAndCountsAndFailsOnRequest)
{
    auto client = FakePdfWorkerClient::Create();
    client->AddDocument(QStringLiteral("/scripted/a.pdf"), FakeDocument::WithPages(2));
    const auto doc = Open(*client, QStringLiteral("/scripted/a.pdf"));
    // The failure is used up by one render call, so the same request succeeds when it is repeated
    // below.
    client->FailNext(FakeCall::Render, PdfWorkerException::Stopped());

    EXPECT_THROW((void)AwaitInTest(doc->RenderAsync(1, 3, 2, 0)), PdfWorkerException);
    const QByteArray second = AwaitInTest(doc->RenderAsync(1, 3, 2, 0));
    const QByteArray first = AwaitInTest(doc->RenderAsync(0, 3, 2, 0));

    // Three by two pixels at four bytes each make 24 bytes, read below as six QRgb values.
    ASSERT_EQ(second.size(), 3 * 2 * 4);
    const auto *pixels = reinterpret_cast<const QRgb *>(second.constData());
    EXPECT_TRUE(std::all_of(pixels, pixels + 6, [&](QRgb pixel) { return pixel == pixels[0]; }));
    EXPECT_EQ(qAlpha(pixels[0]), 255);
    // Four bytes are one pixel, and a page has a single colour, so comparing the first pixels
    // compares the pages.
    EXPECT_NE(first.left(4), second.left(4));
    // Page 1 counts two renders because the failed request is counted as well.
    EXPECT_EQ(client->RenderCount(QStringLiteral("/scripted/a.pdf"), 1), 2);
    EXPECT_EQ(client->RenderCount(QStringLiteral("/scripted/a.pdf"), 0), 1);
}

TEST(FakePdfWorkerClientTest, HeldRendersFinishWhenReleased)
{
    auto client = FakePdfWorkerClient::Create();
    client->AddDocument(QStringLiteral("/scripted/a.pdf"), FakeDocument::WithPages(2));
    const auto doc = Open(*client, QStringLiteral("/scripted/a.pdf"));

    // Has to come before the requests: renders started while held stay pending until the release.
    client->HoldRenders();
    QCoro::Task<QByteArray> first = doc->RenderAsync(0, 1, 1, 0);
    QCoro::Task<QByteArray> second = doc->RenderAsync(1, 1, 1, 0);
    EXPECT_EQ(client->HeldRenderCount(), 2);
    EXPECT_FALSE(first.isReady());

    client->ReleaseRenders();
    // Both tasks are ready as soon as the release returns, without another turn of the event loop.
    EXPECT_TRUE(first.isReady());
    EXPECT_TRUE(second.isReady());
    // A QCoro task can only be moved, hence std::move; one pixel gives four bytes.
    EXPECT_EQ(AwaitInTest(std::move(second)).size(), 4);
}

TEST(FakePdfWorkerClientTest, ADisposedDocumentRefusesRequestsAndComposition)
{
    QTemporaryDir dir;
    auto client = FakePdfWorkerClient::Create();
    client->AddDocument(QStringLiteral("/scripted/a.pdf"), FakeDocument::WithPages(1));
    const auto doc = Open(*client, QStringLiteral("/scripted/a.pdf"));
    AwaitInTest(doc->DisposeAsync());

    EXPECT_THROW((void)AwaitInTest(doc->GetTextAsync(0)), quorin::core::ObjectDisposedException);
    QFile file(dir.filePath(QStringLiteral("out.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The plan fits a one-page document and the output is open, so the disposed source is what
    // gets refused. Composition reports it as a bad argument, while the document's own calls
    // report disposal.
    EXPECT_THROW(
        (void)AwaitInTest(client->ComposeAsync({doc}, {{0, 0, 0, 0, 0}}, {}, &file)), quorin::core::ArgumentException);
    EXPECT_EQ(client->Disposed(), QStringList {QStringLiteral("/scripted/a.pdf")});
}

TEST(FakePdfWorkerClientTest, FixturesAreRealPdfsAndTheEncryptedOneNeedsItsPassword)
{
    QTemporaryDir dir;
    const QString encrypted = FixtureEncryptedPdf(dir);
    // With --requires-password, qpdf exits with 0 when a password is needed and with another code
    // otherwise.
    EXPECT_EQ(RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--requires-password"), encrypted}).ExitCode, 0);
    // The password is given as the user password, and the final "-" sends the text to standard
    // output, where RunProgram collects it.
    const ProgramResult text = RunProgram(QStringLiteral("pdftotext"),
        {QStringLiteral("-upw"), FixturePassword(), QStringLiteral("-f"), QStringLiteral("1"), encrypted,
            QStringLiteral("-")});
    EXPECT_TRUE(text.Output.contains(QStringLiteral("Page 1"))) << text.Output.toStdString();
    const ProgramResult pages
        = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), FixtureThreePagePdf(dir)});
    EXPECT_EQ(pages.Output.trimmed(), QStringLiteral("3"));
}

} // namespace
