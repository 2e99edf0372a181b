/*
 * Checks the messages between client and PDF worker, from typed structs to bytes and back. The
 * Sample overloads supply one filled-in value per message type, and ForEachRequest leads the
 * generic tests through the declared requests and, by R::Reply, their replies. WriteRequest puts
 * the opcode before the fields, while Encode, Write and ReadRequest deal with the fields alone, so
 * the bytes built here begin with an opcode only where WriteRequest made them or is being
 * compared. Other tests hold fixed byte layouts, refusals of bad counts and cut-off input,
 * clamping and deadlines.
 */
#include "engine/worker/WireMessages.h"

#include "engine/PdfException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::worker;

namespace {

using namespace Wire;

PdfRect Rect()
{
    return PdfRect {1.5, 2.5, 30.25, 40.75};
}

PdfDocumentInfo Info()
{
    PdfDocumentInfo info;
    // The dash and the umlaut take more than one byte in UTF-8, so a length counted in characters
    // would not fit the bytes.
    info.Title = QStringLiteral("Titel – ü");
    info.Version = QStringLiteral("1.7");
    info.IsEncrypted = true;
    info.CanCopy = true;
    info.SignatureCount = 2;
    info.HasForm = true;
    return info;
}

// A value of every declared message with every field set away from its default, so that a field the
// writer or the reader skipped would show.
OpenRequest Sample(std::type_identity<OpenRequest>)
{
    // Overloads cannot differ by return type alone, so the otherwise unused std::type_identity
    // argument picks the message. The generic tests call Sample for each type they visit, and a
    // newly declared request or reply does not compile there until it has an overload.
    return {QStringLiteral("/tmp/a b.pdf"), QStringLiteral("secret")};
}
RenderRequest Sample(std::type_identity<RenderRequest>)
{
    return {3, 1, 200, 300, -1};
}
RenderSharedRequest Sample(std::type_identity<RenderSharedRequest>)
{
    return {3, 1, 200, 300, 2, 17, 1234567890123};
}
TextRequest Sample(std::type_identity<TextRequest>)
{
    return {4, 9};
}
SearchRequest Sample(std::type_identity<SearchRequest>)
{
    return {5, QStringLiteral("Straße"), true, 7, 9};
}
CloseRequest Sample(std::type_identity<CloseRequest>)
{
    return {6};
}
OutlineRequest Sample(std::type_identity<OutlineRequest>)
{
    return {7};
}
PageTextRequest Sample(std::type_identity<PageTextRequest>)
{
    return {8, 2};
}
ComposeRequest Sample(std::type_identity<ComposeRequest>)
{
    // One ordinary plan and one marked Blank, and edits of two different types, so the list also
    // has to carry which type each edit is.
    return {{1, 2}, {PdfPagePlan {0, 3, 1, 0, 0}, PdfPagePlan {PdfPagePlan::Blank, 0, 0, 595, 842}},
        {PdfFlattenEdit {{0, 1}}, PdfResizeEdit {.Pages = {2}, .Width = 100, .Height = 200}}};
}
CreateRequest Sample(std::type_identity<CreateRequest>)
{
    // The images form of a create request; the blank form has its bytes checked in
    // KeepsTheBytesBothEndsAlreadySpeak.
    return {creation::ImagesPdfRequest {{QStringLiteral("/a.png"), QStringLiteral("/b.jpg")}, 595, 842, 20}};
}
MarksRequest Sample(std::type_identity<MarksRequest>)
{
    return {9, 4};
}
GeometryRequest Sample(std::type_identity<GeometryRequest>)
{
    return {10, 5};
}
FieldsRequest Sample(std::type_identity<FieldsRequest>)
{
    return {11, -1};
}
ProtectRequest Sample(std::type_identity<ProtectRequest>)
{
    // The flags alternate, so a reader that took two neighbouring ones in the wrong order would
    // change the bytes.
    return {{QStringLiteral("/in.pdf"), QStringLiteral("old"), QStringLiteral("/out.pdf"), QStringLiteral("user"),
        QStringLiteral("owner"), 1, true, false, true, false, true}};
}
UnprotectRequest Sample(std::type_identity<UnprotectRequest>)
{
    return {QStringLiteral("/in.pdf"), QStringLiteral("owner"), QStringLiteral("/out.pdf")};
}
CompressRequest Sample(std::type_identity<CompressRequest>)
{
    return {{QStringLiteral("/in.pdf"), std::nullopt, QStringLiteral("/out.pdf"), 2, true}};
}
ExportImagesRequest Sample(std::type_identity<ExportImagesRequest>)
{
    return {12, {{0, 2}, creation::PdfImageFormat::Jpeg, 96, 80}, QStringLiteral("/folder"), QStringLiteral("page")};
}
ToolRequest Sample(std::type_identity<ToolRequest>)
{
    return {13, QStringLiteral("links"), QStringLiteral(R"({"page":0})")};
}
ShareRenderMemoryRequest Sample(std::type_identity<ShareRenderMemoryRequest>)
{
    return {4242, 9, 3};
}

EmptyReply Sample(std::type_identity<EmptyReply>)
{
    return {};
}
OpenReply Sample(std::type_identity<OpenReply>)
{
    return {1, {PdfPageSize {595, 842}, PdfPageSize {842, 595}}, Info()};
}
RenderReply Sample(std::type_identity<RenderReply>)
{
    // Two by three pixels of four bytes each, 24 bytes in all, a size the render cases further
    // down rely on. The -1 is the Expected member, which a reading caller sets to the number of
    // bytes it wants.
    return {{QByteArray(2 * 3 * 4, '\x7f'), -1}};
}
RenderSharedReply Sample(std::type_identity<RenderSharedReply>)
{
    return {24};
}
TextReply Sample(std::type_identity<TextReply>)
{
    return {QStringLiteral("Hello, wörld")};
}
SearchReply Sample(std::type_identity<SearchReply>)
{
    return {{{PdfSearchHit {0, {Rect()}}, PdfSearchHit {3, {Rect(), Rect()}}}, true}};
}
OutlineReply Sample(std::type_identity<OutlineReply>)
{
    // One item with a child and one without, so both the nesting and the return to the outer level
    // are read.
    return {{PdfOutlineItem {QStringLiteral("One"), 0, {PdfOutlineItem {QStringLiteral("One.1"), 1, {}}}},
        PdfOutlineItem {QStringLiteral("Two"), -1, {}}}};
}
PageTextReply Sample(std::type_identity<PageTextReply>)
{
    // Two characters and two boxes; a reply with more boxes than characters is refused.
    return {{QStringLiteral("ab"), {PdfRect {1, 2, 3, 4}, PdfRect {5, 6, 7, 8}}}};
}
MarksReply Sample(std::type_identity<MarksReply>)
{
    return {{QStringLiteral(R"({"id":"a"})"), QStringLiteral(R"({"id":"b"})")}};
}
GeometryReply Sample(std::type_identity<GeometryReply>)
{
    PdfPageGeometry geometry;
    geometry.Turns = 1;
    geometry.Left = 10;
    geometry.Bottom = 20;
    geometry.Width = 300;
    geometry.Height = 400;
    return {geometry};
}
FieldsReply Sample(std::type_identity<FieldsReply>)
{
    return {QStringLiteral("[]")};
}
DocumentReply Sample(std::type_identity<DocumentReply>)
{
    return {3, {QByteArray("%PDF-1.7\n%%EOF\n"), nullptr, std::nullopt}};
}
CompressReply Sample(std::type_identity<CompressReply>)
{
    return {123456789012};
}
PathsReply Sample(std::type_identity<PathsReply>)
{
    return {{QStringLiteral("/folder/page-1.jpg"), QStringLiteral("/folder/page-3.jpg")}};
}
ErrorReply Sample(std::type_identity<ErrorReply>)
{
    return {static_cast<qint32>(PdfError::PasswordRequired), QStringLiteral("This document needs a password.")};
}

// The bytes of message read back with read and written again; the reading must take every byte.
template<typename T>
QByteArray RoundTrip(const T &message, const std::function<T(WireReader &)> &read)
{
    const QByteArray bytes = Wire::Encode(message);
    BufferSource source(bytes);
    WireReader reader(source);
    // Messages are compared through their encoding, so their types need no equality operator.
    const QByteArray again = Wire::Encode(read(reader));
    EXPECT_EQ(source.Remaining(), 0);
    return again;
}

// Each value is cut to one byte, which lets characters, lengths and 0xFF stand in one list.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int value : values) {
        bytes.append(static_cast<char>(value));
    }
    return bytes;
}

// The message an invalid reply is refused with, "accepted" when it is read, "cut short" when it ends early.
template<typename Reply>
QString Refusal(const QByteArray &bytes, Reply blank = {})
{
    BufferSource source(bytes);
    WireReader reader(source);
    try {
        // Reads into the caller's blank reply, because some checks depend on values set there
        // beforehand, such as Pixels.Expected. An exception of another type is not turned into
        // text and fails the test.
        Wire::ReadReplyInto(reader, blank);
    } catch (const quorin::core::InvalidDataException &error) {
        return error.Message();
    } catch (const EndOfStreamException &) {
        return QStringLiteral("cut short");
    }
    return QStringLiteral("accepted");
}

} // namespace

TEST(WireMessagesTest, EveryDeclaredRequestAndReplyReadsBackAsWritten)
{
    std::vector<quint8> opcodes;
    // The lambda is instantiated once per request type, so a request added to the declared list is
    // covered without a change here.
    ForEachRequest([&opcodes]<typename R>(std::type_identity<R>) {
        SCOPED_TRACE(static_cast<int>(R::Opcode));
        opcodes.push_back(R::Opcode);
        const R request = Sample(std::type_identity<R> {});
        // Compares whole messages: it catches a sample left entirely at its defaults, not a single
        // field that was forgotten.
        EXPECT_NE(Wire::Encode(request), Wire::Encode(R {})) << "the sample leaves its fields at their defaults";
        // The type is spelled out because the compiler cannot deduce it for a std::function
        // parameter from a lambda.
        EXPECT_EQ(
            RoundTrip<R>(request, [](WireReader &reader) { return ReadRequest<R>(reader); }), Wire::Encode(request));

        using Reply = typename R::Reply;
        const Reply reply = Sample(std::type_identity<Reply> {});
        EXPECT_EQ(
            RoundTrip<Reply>(reply, [](WireReader &reader) { return ReadReply<Reply>(reader); }), Wire::Encode(reply));

        // A request goes out as its opcode and its fields.
        WireWriter sent;
        WriteRequest(sent, request);
        EXPECT_EQ(sent.Data(), QByteArray(1, static_cast<char>(R::Opcode)) + Wire::Encode(request));
    });
    // The loop reaches only replies that a request names as its own, so the error reply is checked
    // separately.
    const ErrorReply error = Sample(std::type_identity<ErrorReply> {});
    EXPECT_EQ(RoundTrip<ErrorReply>(error, [](WireReader &reader) { return ReadReply<ErrorReply>(reader); }),
        Wire::Encode(error));

    // adjacent_find compares neighbours only, so equal opcodes have to be sorted next to each
    // other first.
    std::sort(opcodes.begin(), opcodes.end());
    EXPECT_EQ(std::adjacent_find(opcodes.begin(), opcodes.end()), opcodes.end()) << "two requests share an opcode";
}

TEST(WireMessagesTest, KeepsTheBytesBothEndsAlreadySpeak)
{
    // A round trip still passes when writer and reader change in the same way. These literal bytes
    // do not, so a failure here means that the format itself has changed and an end built earlier
    // would misread it.
    struct Case {
        const char *Name;
        QByteArray Written;
        QByteArray Expected;
    };
    WireWriter text;
    WriteRequest(text, TextRequest {1, 4});
    WireWriter open;
    WriteRequest(open, OpenRequest {QStringLiteral("/a"), QStringLiteral("pw")});
    WireWriter openWithout;
    WriteRequest(openWithout, OpenRequest {QStringLiteral("/a"), std::nullopt});
    WireWriter compress;
    WriteRequest(compress, CompressRequest {{QStringLiteral("i"), std::nullopt, QStringLiteral("o"), 3, true}});
    WireWriter create;
    WriteRequest(create, CreateRequest {creation::BlankPdfRequest {0, 0, 2}});
    // OpenWithPassword reads as opcode 1, length 2 with "/a", a 1 for "password given", then
    // length 2 with "pw"; without a password a single 0 takes the place of that last part.
    // CreateBlank is opcode 9, kind 1, two zero sizes of eight bytes each and the page count 2.
    // Error and Close come from Encode and so have no opcode in front.
    const Case cases[] = {
        {"Text", text.Data(), Bytes({0x03, 1, 0, 0, 0, 4, 0, 0, 0})},
        {"OpenWithPassword", open.Data(), Bytes({0x01, 2, '/', 'a', 1, 2, 'p', 'w'})},
        {"OpenWithoutPassword", openWithout.Data(), Bytes({0x01, 2, '/', 'a', 0})},
        // a password that is not given travels as the empty string
        {"Compress", compress.Data(), Bytes({0x0F, 1, 'i', 0, 1, 'o', 3, 0, 0, 0, 1})},
        {"CreateBlank", create.Data(), Bytes({0x09, 1}) + QByteArray(16, '\0') + Bytes({2, 0, 0, 0})},
        {"Error", Wire::Encode(ErrorReply {7, QStringLiteral("No")}), Bytes({7, 0, 0, 0, 2, 'N', 'o'})},
        {"Close", Wire::Encode(CloseRequest {5}), Bytes({5, 0, 0, 0})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Compared as hex so that a failure prints readable bytes.
        EXPECT_EQ(c.Written.toHex(), c.Expected.toHex());
    }
}

TEST(WireMessagesTest, RefusesMalformedAndTruncatedReplies)
{
    const QString invalid = QStringLiteral("Invalid reply from the PDF worker.");
    WireWriter outlineTooDeep;
    {
        PdfOutlineItem deepest {QStringLiteral("x"), 0, {}};
        // Each pass makes the item so far the only child of a new one. Starting from one item,
        // MaxNesting + 1 passes give MaxNesting + 2 levels, beyond what the reader accepts, while
        // the writer still encodes them.
        for (int level = 0; level < MaxNesting + 1; ++level) {
            deepest = PdfOutlineItem {QStringLiteral("x"), 0, {deepest}};
        }
        Write(outlineTooDeep, OutlineReply {{deepest}});
    }
    const QByteArray search = Wire::Encode(Sample(std::type_identity<SearchReply> {}));
    // Six pixels of four bytes make 24, the size of the RenderReply sample, so this expectation is
    // met.
    RenderReply sixPixels;
    sixPixels.Pixels.Expected = 2 * 3 * 4;
    struct Case {
        const char *Name;
        // A callable rather than a result, so that each case can name its own reply type and runs
        // under its own trace.
        std::function<QString()> Read;
        QString Expected;
    };
    const Case cases[] = {
        {"NegativePageCount",
            [] {
                // The first field is 1 and the page count is -1, four bytes of 0xFF.
                return Refusal<OpenReply>(Bytes({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
            },
            invalid},
        {"TooManySearchHits",
            [] { return Refusal<SearchReply>(Bytes({0}) + Wire::Encode(qint32 {MaxSearchHits + 1})); }, invalid},
        {"OutlineNestedTooDeep", [&] { return Refusal<OutlineReply>(outlineTooDeep.Data()); }, OutlineReply::Invalid},
        {"MarkCountNegative",
            [] {
                return Refusal<MarksReply>(Bytes({0xFF, 0xFF, 0xFF, 0xFF}));
            },
            MarksReply::Invalid},
        {"MoreBoxesThanCharacters",
            [] {
                // A text of length 1 holding "a", followed by a count of 2 boxes.
                return Refusal<PageTextReply>(Bytes({1, 'a', 2, 0, 0, 0}) + QByteArray(32, '\0'));
            },
            invalid},
        {"PixelsOfAnotherSize",
            [&] {
                // The first four bytes are the sample's length, 24, but only 20 bytes follow and
                // 20 are expected. The answer has to be "invalid" and not "cut short", so the
                // announced length must be compared with the expected one before the pixels are
                // read.
                return Refusal<RenderReply>(
                    Wire::Encode(Sample(std::type_identity<RenderReply> {})).left(4) + QByteArray(20, 'x'), [] {
                        RenderReply fewer;
                        fewer.Pixels.Expected = 5 * 4;
                        return fewer;
                    }());
            },
            invalid},
        {"PixelsOfTheSizeAskedFor",
            [&] { return Refusal<RenderReply>(Wire::Encode(Sample(std::type_identity<RenderReply> {})), sixPixels); },
            QStringLiteral("accepted")},
        {"NegativeDocumentPageCount",
            [] {
                // A page count of -1, followed by four zero bytes.
                return Refusal<DocumentReply>(Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
            },
            invalid},
        {"SearchCutShort", [&] { return Refusal<SearchReply>(search.left(search.size() - 1)); },
            QStringLiteral("cut short")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Read(), c.Expected);
    }
}

TEST(WireMessagesTest, RefusesEveryRequestCutShortAndBadCountsAndKinds)
{
    ForEachRequest([]<typename R>(std::type_identity<R>) {
        SCOPED_TRACE(static_cast<int>(R::Opcode));
        const QByteArray whole = Wire::Encode(Sample(std::type_identity<R> {}));
        // Tries each length from nothing to one byte short. The prefixes contain only valid counts
        // and kinds, so running out of bytes is the one error to expect. A field that may be
        // missing at the end of a request would break this rule, since the shorter form would then
        // be accepted.
        for (qsizetype length = 0; length < whole.size(); ++length) {
            BufferSource source(whole.left(length));
            WireReader reader(source);
            EXPECT_THROW((void)ReadRequest<R>(reader), EndOfStreamException) << length << " bytes";
        }
    });

    struct Case {
        const char *Name;
        std::function<void(WireReader &)> Read;
        QByteArray Bytes;
        QString Expected;
    };
    const QString invalidCount = QStringLiteral("Invalid count in a worker request.");
    // The oversized counts have no elements behind them. Getting the count message instead of an
    // end-of-stream error shows that the limit is checked before the first element is read, so a
    // huge count costs no work. NegativePlan first passes an empty source list, then gives -1 as
    // the number of plans. The create kinds used elsewhere in these tests are 1 and 2, which
    // leaves 0 and 7 as unknown.
    const Case cases[] = {
        {"TooManySources", [](WireReader &r) { (void)ReadRequest<ComposeRequest>(r); },
            Wire::Encode(qint32 {MaxSources + 1}), invalidCount},
        {"NegativePlan", [](WireReader &r) { (void)ReadRequest<ComposeRequest>(r); },
            Bytes({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), invalidCount},
        {"UnknownCreateKind", [](WireReader &r) { (void)ReadRequest<CreateRequest>(r); }, Bytes({7}),
            QStringLiteral("Unknown create request 7.")},
        {"CreateKindZero", [](WireReader &r) { (void)ReadRequest<CreateRequest>(r); }, Bytes({0}),
            QStringLiteral("Unknown create request 0.")},
        {"TooManyImages", [](WireReader &r) { (void)ReadRequest<CreateRequest>(r); },
            Bytes({2}) + Wire::Encode(qint32 {MaxCreateImages + 1}), invalidCount},
        {"TooManyPagesToExport", [](WireReader &r) { (void)ReadRequest<ExportImagesRequest>(r); },
            Bytes({1, 0, 0, 0}) + Wire::Encode(qint32 {PdfWorkerProtocol::MaxImagePages + 1}), invalidCount},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        BufferSource source(c.Bytes);
        WireReader reader(source);
        try {
            c.Read(reader);
            // Reached only when the read did not throw. An exception of another type escapes the
            // catch below and also fails the test.
            ADD_FAILURE() << "accepted";
        } catch (const quorin::core::InvalidDataException &error) {
            EXPECT_EQ(error.Message(), c.Expected);
        }
    }
}

TEST(WireMessagesTest, ClampsNumbersThatStandForChoices)
{
    WireWriter bytes;
    // Written without an opcode, because ReadRequest starts at the first field. The 9 is the Print
    // value; it is out of range and comes back as the highest choice, 2, instead of the request
    // being refused.
    Write(bytes,
        ProtectRequest {{QStringLiteral("i"), std::nullopt, QStringLiteral("o"), {}, {}, 9, {}, {}, {}, {}, {}}});
    BufferSource source(bytes.Data());
    WireReader reader(source);
    EXPECT_EQ(ReadRequest<ProtectRequest>(reader).Request.Print, 2);

    WireWriter export_;
    // The lower end of the same rule: a format of -4 is written as it stands and read as 0.
    Write(export_, ExportImagesRequest {1, {{}, static_cast<creation::PdfImageFormat>(-4), 72, 90}, {}, {}});
    BufferSource exportSource(export_.Data());
    WireReader exportReader(exportSource);
    EXPECT_EQ(ReadRequest<ExportImagesRequest>(exportReader).Request.Format, static_cast<creation::PdfImageFormat>(0));
}

TEST(WireMessagesTest, RefusesToWriteAListLongerThanTheReaderTakes)
{
    ExportImagesRequest request = Sample(std::type_identity<ExportImagesRequest> {});
    // One page more than the limit. The writer applies the reader's limit too, so the caller gets
    // an ArgumentException on its own side and not a refusal from the other end.
    request.Request.Pages.assign(PdfWorkerProtocol::MaxImagePages + 1, 0);
    WireWriter writer;
    EXPECT_THROW(WriteRequest(writer, request), quorin::core::ArgumentException);
}

TEST(WireMessagesTest, GivesEachRequestItsDeadline)
{
    // The wait is looked up by opcode alone, so requests that shared an opcode could not have
    // different deadlines. Several opcodes may share a wait, as Tool and Compose do with
    // Production.
    EXPECT_EQ(DeadlineOf(PdfWorkerProtocol::OpOpen), Wait::Open);
    EXPECT_EQ(DeadlineOf(PdfWorkerProtocol::OpSearch), Wait::Search);
    EXPECT_EQ(DeadlineOf(PdfWorkerProtocol::OpTool), Wait::Production);
    EXPECT_EQ(DeadlineOf(PdfWorkerProtocol::OpCompose), Wait::Production);
    EXPECT_EQ(DeadlineOf(PdfWorkerProtocol::OpRender), Wait::Page);
    EXPECT_EQ(DeadlineOf(PdfWorkerProtocol::OpExitAbruptly), Wait::Page);
}
