/*
 * Runs the worker's request loop in the test process on requests held in memory, then reads the
 * replies back one by one. Requests are written in full beforehand, and replies come in the order
 * of the requests, so a test must read each reply whole to reach the next. Exit code 0 stands for
 * input that ended between requests or an exit request, and 1 for a request that could not be
 * read. Failures of the work itself are answered and the loop goes on.
 */
#include "engine/worker/PdfWorkerHost.h"

#include "engine/PdfDocument.h"
#include "engine/PdfError.h"
#include "engine/worker/PdfEditWire.h"
#include "engine/worker/PdfWorkerProtocol.h"
#include "engine/worker/SharedRenderMemory.h"
#include "engine/worker/WireFormat.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerTestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::worker;
using namespace quorin::pdfengine::worker::PdfWorkerProtocol;

namespace {

// The -1 is no exit code that a test here expects, so an unset result cannot pass for a real one.
struct HostOutcome {
    int ExitCode = -1;
    QByteArray Replies;
};

// Returns once the host has stopped. No second thread is needed, because the whole input is there
// before the run and the output is looked at after it.
HostOutcome RunHost(const QByteArray &requests)
{
    BufferSource input(requests);
    BufferSink output;
    const int code = PdfWorkerHost::Run(input, output);
    return {code, output.Bytes()};
}

struct ErrorReply {
    qint32 Code = -1;
    QString Message;
};

// Reads a failure reply: a status byte, a 32-bit code, then the message. Ordinary errors and
// refusals share this layout and differ in the status byte alone, so the caller says which one it
// expects.
ErrorReply ReadError(WireReader &reader, quint8 status = StatusError)
{
    EXPECT_EQ(reader.ReadByte(), status);
    ErrorReply error;
    error.Code = reader.ReadInt32();
    error.Message = reader.ReadString();
    return error;
}

// Returns the writer and not its bytes, so a test can go on writing further requests behind the
// open.
WireWriter OpenRequest(const QString &path)
{
    WireWriter request;
    request.WriteByte(OpOpen);
    request.WriteString(path);
    request.WriteBool(false);
    return request;
}

} // namespace

// Once a request cannot be understood, its length is unknown and so is the start of the next. The
// host therefore answers with a refusal and stops, instead of reading on from a wrong place.
TEST(PdfWorkerHostTest, RequestsThatCannotBeReadWholeAreAnsweredAndEndTheHost)
{
    struct Case {
        const char *Name;
        QByteArray Request;
        QString Message;
    };
    // The count is one past the limit and no edits follow it, so the refusal has to come from the
    // number alone, before an edit is read.
    WireWriter badEdits;
    badEdits.WriteByte(OpCompose);
    badEdits.WriteInt32(0);
    badEdits.WriteInt32(0);
    badEdits.WriteInt32(PdfEditWire::MaxEdits + 1);
    // Here the count of one is fine, but the kind of that one edit is unknown.
    WireWriter badKind;
    badKind.WriteByte(OpCompose);
    badKind.WriteInt32(0);
    badKind.WriteInt32(0);
    badKind.WriteInt32(1);
    badKind.WriteByte(18);
    badKind.WriteInt32(0);
    WireWriter badCreate;
    badCreate.WriteByte(OpCreate);
    badCreate.WriteByte(7);
    const Case cases[] = {
        {"UnknownCreateKind", badCreate.Data(), QStringLiteral("Unknown create request 7.")},
        {"OpcodeZero", QByteArray(1, '\0'), QStringLiteral("Unknown worker request 0.")},
        {"Opcode200", QByteArray(1, char(200)), QStringLiteral("Unknown worker request 200.")},
        {"TooManyEdits", badEdits.Data(), QStringLiteral("Invalid count in a worker request.")},
        {"UnknownEditKind", badKind.Data(), QStringLiteral("Unknown edit 18.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A close request follows: it must not be taken from the middle of the
        // failed request.
        WireWriter close;
        close.WriteByte(OpClose);
        close.WriteInt32(1);
        const HostOutcome outcome = RunHost(c.Request + close.Data());
        EXPECT_EQ(outcome.ExitCode, 1);
        BufferSource replies(outcome.Replies);
        WireReader reader(replies);
        const ErrorReply error = ReadError(reader, StatusRefused); // tells the client that the host ends
        EXPECT_EQ(error.Code, 0);
        EXPECT_EQ(error.Message, c.Message);
        // One reply and no more. Had the host read on into the close request, its status byte
        // would be left here.
        EXPECT_EQ(replies.Remaining(), 0);
    }
}

// Four requests that are well formed, three of which fail. Each gets its reply, and none stops
// those behind it.
TEST(PdfWorkerHostTest, FailuresOfTheWorkAreAnsweredAndTheHostGoesOn)
{
    WireWriter requests;
    requests.WriteByte(OpRender); // no document 7 is open
    // Document, page, width, height and turns, in the order the render request has them.
    for (const qint32 value : {7, 0, 10, 10, 0}) {
        requests.WriteInt32(value);
    }
    requests.WriteByte(OpClose); // closing an id that is not open is no error
    requests.WriteInt32(42);
    requests.Append(OpenRequest(QStringLiteral("/nonexistent/file.pdf")));
    requests.WriteByte(OpMarks); // for a document that is not open
    requests.WriteInt32(1);
    requests.WriteInt32(0);

    const HostOutcome outcome = RunHost(requests.Data());
    EXPECT_EQ(outcome.ExitCode, 0); // the input ended between requests
    BufferSource replies(outcome.Replies);
    WireReader reader(replies);
    EXPECT_EQ(ReadError(reader).Message, QStringLiteral("The document 7 is not open in the PDF worker."));
    // The reply to the close: a status byte with nothing after it.
    EXPECT_EQ(reader.ReadByte(), StatusOk);
    const ErrorReply missing = ReadError(reader);
    // An engine error crosses the pipe as the number of its PdfError value, while the document
    // that is not open is reported with code 0 and a message.
    EXPECT_EQ(missing.Code, static_cast<qint32>(PdfError::FileNotFound));
    const ErrorReply marks = ReadError(reader);
    EXPECT_EQ(marks.Code, 0);
    EXPECT_EQ(marks.Message, QStringLiteral("The document 1 is not open in the PDF worker."));
    EXPECT_EQ(replies.Remaining(), 0);
}

// Reads an open reply field by field, then a render and a marks reply. The exit request ends the
// host with code 0 and without a reply.
TEST(PdfWorkerHostTest, ServesAnOpenDocumentAndEndsQuietlyOnExit)
{
    QTemporaryDir dir;
    const QString path = vellix::testing::WorkerRealPdf(dir, QStringLiteral("bzip2/manual.pdf"));
    // The first document opened gets id 1, so the later requests can name it before any reply has
    // been read.
    WireWriter requests = OpenRequest(path);
    requests.WriteByte(OpRender);
    for (const qint32 value : {1, 0, 20, 30, -1}) {
        requests.WriteInt32(value);
    }
    requests.WriteByte(OpMarks);
    requests.WriteInt32(1);
    requests.WriteInt32(0);
    requests.WriteByte(OpExitAbruptly);
    requests.WriteByte(OpClose); // never read: the host has ended
    requests.WriteInt32(1);

    const HostOutcome outcome = RunHost(requests.Data());
    EXPECT_EQ(outcome.ExitCode, 0);
    BufferSource replies(outcome.Replies);
    WireReader reader(replies);
    // Fatal, because an error reply has another layout and the reads below would make no sense of
    // it.
    ASSERT_EQ(reader.ReadByte(), StatusOk);
    EXPECT_EQ(reader.ReadInt32(), 1);
    const qint32 pages = reader.ReadInt32();
    EXPECT_EQ(pages, 38);
    // Two numbers for each page, its size: 38 pages give 76 values, all above 0.
    for (int i = 0; i < pages * 2; ++i) {
        EXPECT_GT(reader.ReadFloat64(), 0);
    }
    // The strings are skipped here, but they have to be read, since the fields behind them are
    // reached in no other way.
    for (int i = 0; i < 9; ++i) {
        (void)reader.ReadString();
    }
    EXPECT_FALSE(reader.ReadBool()); // not encrypted
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(reader.ReadBool());
    }
    EXPECT_EQ(reader.ReadInt32(), 0);
    (void)reader.ReadBool();
    ASSERT_EQ(reader.ReadByte(), StatusOk);
    // 20 * 30 * 4 = 2400 bytes, sent as one block.
    EXPECT_EQ(reader.ReadBlock().size(), 20 * 30 * 4);
    ASSERT_EQ(reader.ReadByte(), StatusOk);
    EXPECT_EQ(reader.ReadInt32(), 0); // the manual's first page has no annotations
    // Nothing is left, so neither the exit nor the close behind it was answered.
    EXPECT_EQ(replies.Remaining(), 0);
}

// The render request has one of its five numbers when the input ends. Unlike a request that is
// wrong, this gets no refusal: the host stops with code 1 and writes nothing.
TEST(PdfWorkerHostTest, ARequestCutShortEndsTheHostWithoutAReply)
{
    WireWriter request;
    request.WriteByte(OpRender);
    request.WriteInt32(1);
    const HostOutcome outcome = RunHost(request.Data());
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_TRUE(outcome.Replies.isEmpty());
}

// Protects a file and then unprotects the result, in one run. The second request depends on the
// file the first one wrote, so it also shows that requests are worked through in order.
TEST(PdfWorkerHostTest, ProtectsAndUnprotectsFilesThroughTheEngine)
{
    QTemporaryDir dir;
    const QString source = vellix::testing::WorkerRealPdf(dir, QStringLiteral("bzip2/manual.pdf"));
    const QString locked = dir.filePath(QStringLiteral("locked.pdf"));
    const QString open = dir.filePath(QStringLiteral("open.pdf"));
    WireWriter requests;
    requests.WriteByte(OpProtect);
    requests.WriteString(source);
    requests.WriteString(QString());
    requests.WriteString(locked);
    // Begins with a dash, so that it would look like an option if it reached a command line bare.
    // The qpdf call below joins it to --password= for the same reason.
    requests.WriteString(QStringLiteral("-user"));
    requests.WriteString(QStringLiteral("owner"));
    requests.WriteInt32(7); // clamped to full printing
    // Five flags, of which the first is false and the other four true.
    for (int i = 0; i < 5; ++i) {
        requests.WriteBool(i != 0); // copying not allowed
    }
    requests.WriteByte(OpUnprotect);
    requests.WriteString(locked);
    requests.WriteString(QStringLiteral("owner"));
    requests.WriteString(open);

    const HostOutcome outcome = RunHost(requests.Data());
    EXPECT_EQ(outcome.ExitCode, 0);
    // Two zero bytes are two StatusOk replies with no content, one for each request.
    EXPECT_EQ(outcome.Replies, QByteArray(2, '\0'));
    const auto encryption = vellix::testing::RunProgram(
        QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), QStringLiteral("--password=-user"), locked});
    EXPECT_TRUE(encryption.Output.contains(QStringLiteral("R = 6"))) << encryption.Output.toStdString();
    EXPECT_TRUE(encryption.Output.contains(QStringLiteral("extract for any purpose: not allowed")))
        << encryption.Output.toStdString();
    const auto plain = vellix::testing::RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), open});
    EXPECT_TRUE(plain.Output.contains(QStringLiteral("File is not encrypted"))) << plain.Output.toStdString();
}

// Draws into memory that the client owns and names by descriptor. The host refuses this until one
// slot has been accepted; after that it also takes slots it has not been told of. Six requests,
// the open included, give six replies in that order.
TEST(PdfWorkerHostTest, RendersIntoTheClientsSlotsOnlyOnceOneIsShared)
{
    QTemporaryDir dir;
    const QString path = vellix::testing::WorkerRealPdf(dir, QStringLiteral("bzip2/manual.pdf"));
    constexpr qsizetype bytes = 20 * 30 * 4;
    const auto first = SharedRenderMemory::Create();
    const auto second = SharedRenderMemory::Create();
    // The slots get their size before the host sees them. Both objects stay alive to the end, so
    // these pointers are still good for the comparison after the run.
    const char *firstPixels = first->Reserve(bytes);
    const char *secondPixels = second->Reserve(bytes);
    // The fields of a plain render, then the descriptor of the slot and its number as 64 bits.
    const auto renderShared = [](WireWriter &requests, int turns, const SharedRenderMemory &slot, qint64 number) {
        requests.WriteByte(OpRenderShared);
        for (const qint32 value : {1, 0, 20, 30, turns, slot.Descriptor()}) {
            requests.WriteInt32(value);
        }
        requests.WriteInt64(number);
    };
    // The process id says whose descriptor is meant. The host runs in this same process here, so
    // both are the test's own.
    const auto share = [](WireWriter &requests, qint32 fd) {
        requests.WriteByte(OpShareRenderMemory);
        requests.WriteInt64(::getpid());
        requests.WriteInt32(fd);
        requests.WriteInt64(1);
    };
    WireWriter requests = OpenRequest(path);
    renderShared(requests, 1, *first, 1); // before any slot is shared
    share(requests, 0); // standard input is no render memory
    share(requests, first->Descriptor());
    renderShared(requests, 1, *first, 1);
    renderShared(requests, 2, *second, 2); // a slot the worker has not seen: opened through its descriptor

    const HostOutcome outcome = RunHost(requests.Data());
    EXPECT_EQ(outcome.ExitCode, 0);
    BufferSource replies(outcome.Replies);
    WireReader reader(replies);
    ASSERT_EQ(reader.ReadByte(), StatusOk);
    EXPECT_EQ(reader.ReadInt32(), 1);
    const qint32 pages = reader.ReadInt32();
    // Reads past the open reply, whose content another test checks, to reach the replies that
    // matter here.
    for (int i = 0; i < pages * 2; ++i) {
        (void)reader.ReadFloat64();
    }
    for (int i = 0; i < 9; ++i) {
        (void)reader.ReadString();
    }
    for (int i = 0; i < 4; ++i) {
        (void)reader.ReadBool();
    }
    (void)reader.ReadInt32();
    (void)reader.ReadBool();
    EXPECT_EQ(ReadError(reader).Message, QStringLiteral("The PDF worker has no render memory."));
    EXPECT_EQ(ReadError(reader).Message, QStringLiteral("The render memory offered to the PDF worker is refused."));
    EXPECT_EQ(reader.ReadByte(), StatusOk);
    for (int render = 0; render < 2; ++render) {
        ASSERT_EQ(reader.ReadByte(), StatusOk);
        // 2400, the size of the picture, in place of the picture itself.
        EXPECT_EQ(reader.ReadInt32(), bytes); // the count alone: the pixels are in the slot
    }
    EXPECT_EQ(replies.Remaining(), 0);
    const auto document = PdfDocument::Open(path);
    // The slots were drawn with different turns, 1 and 2, so pixels that landed in the wrong slot
    // would not match.
    EXPECT_EQ(QByteArray(firstPixels, bytes), document->RenderBgra(0, 20, 30, 1));
    EXPECT_EQ(QByteArray(secondPixels, bytes), document->RenderBgra(0, 20, 30, 2));
}
