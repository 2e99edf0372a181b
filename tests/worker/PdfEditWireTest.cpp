/*
 * Checks that PdfEditWire turns a list of page edits into bytes and back without loss, and that it
 * refuses malformed input. RoundTrip sends edits through a WireWriter, a BufferSource and a
 * WireReader, while ReadFailure feeds in bytes put together by hand. In those bytes an edit list
 * is a count followed, for each edit, by a kind byte, its pages and its payload. The last test
 * pins the exact bytes, as a round trip alone would miss a change made alike in writer and reader.
 */
#include "engine/worker/PdfEditWire.h"
#include "engine/worker/WireFormat.h"

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::worker;
using quorin::core::InvalidDataException;

namespace {

std::vector<PdfPageEdit> RoundTrip(const std::vector<PdfPageEdit> &edits)
{
    WireWriter writer;
    PdfEditWire::Write(writer, edits);
    BufferSource source(writer.Data());
    WireReader reader(source);
    std::vector<PdfPageEdit> back = PdfEditWire::Read(reader);
    // The reader must use up exactly what was written; leftover bytes would be taken for the start
    // of whatever follows.
    EXPECT_EQ(source.Remaining(), 0);
    return back;
}

// Returns the message of the refusal so that cases can be told apart by cause. Bytes that are
// accepted give "no error", which then shows up in the failed comparison; an exception of another
// type is not caught and fails the test.
QString ReadFailure(const QByteArray &bytes)
{
    BufferSource source(bytes);
    WireReader reader(source);
    try {
        (void)PdfEditWire::Read(reader);
    } catch (const InvalidDataException &error) {
        return error.Message();
    }
    return QStringLiteral("no error");
}

// An edit list of one edit with the given kind and pages, and no payload.
QByteArray OneEdit(quint8 kind, const std::vector<int> &pages)
{
    // The missing payload lets a case append its own bytes, or show that the edit is refused
    // before its payload matters.
    WireWriter writer;
    writer.WriteInt32(1);
    writer.WriteByte(kind);
    PdfEditWire::WritePages(writer, pages);
    return writer.Data();
}

} // namespace

TEST(PdfEditWireTest, RoundTripsEveryKind)
{
    // The mark is tested apart from the list below, because it is held by pointer and the reader
    // builds a new object.
    auto mark = std::make_shared<PdfMark>();
    mark->Page = 2;
    mark->Kind = PdfMarkKind::Ink;
    mark->Strokes = {{1, 2, 3, 4}};
    writing::PdfFieldSpec spec{.Name = QStringLiteral("name"), .Type = writing::PdfFieldType::ComboBox, .Page = 1,
                               .Rect = {1, 2, 3, 4}, .Tooltip = QStringLiteral("tip"), .Required = true,
                               .ReadOnly = false, .Multiline = true, .Options = QStringList{QStringLiteral("a")},
                               .Value = QStringLiteral("a"), .FontSize = 11, .ExportValue = QStringLiteral("On")};
    PdfContentEdit content{.Page = 4, .Action = PdfContentAction::AddLink, .Index = 2, .Box = {1, 2, 3, 4},
                           .Text = QStringLiteral("t"), .Image = QByteArray("img"), .Dx = 1.5, .Dy = -2,
                           .Uri = QStringLiteral("https://example.org")};
    // All of these travel in one list, so a kind that reads too much or too little also spoils the
    // edits after it. PdfRemoveHiddenEdit has its round trip in the next test.
    const std::vector<PdfPageEdit> edits = {
        PdfCropEdit{{0, 2}, 1, 2, 3, 4, true, 5},
        PdfResizeEdit{{1}, 595, 842},
        PdfTextStampEdit{{0}, QStringLiteral("{n}/{total}"), StampPosition::BottomRight, 9, 0xFF112233, 0.5, 20, 45, 3,
                         QStringLiteral("f.pdf"), QStringLiteral("today")},
        PdfAddTextEdit{3, QStringLiteral("a\nb"), 10, 20, 12, 0xFF0000FF, PdfFontFamily::Serif, true, false},
        PdfMarkDeleteEdit{1, QStringLiteral("m1")},
        PdfMarkPlaceEdit{1, QStringLiteral("m1"), 1, 2, 3, 4},
        PdfFieldValueEdit{0, 3, QStringLiteral("x"), true, 2},
        PdfFlattenEdit{{0, 1}},
        writing::PdfFieldCreateEdit{spec},
        writing::PdfFieldUpdateEdit{1, 2, spec},
        writing::PdfFieldDeleteEdit{1, 2},
        PdfTextLayerEdit{2, QByteArray("%PDF-1.7")},
        PdfRedactEdit{2, {{1, 2, 3, 4}, {5, 6, 7, 8}}, 0xFF000000},
        PdfApplyRedactionsEdit{{0, 1, 2}, 0xFF000000},
        content,
    };
    EXPECT_EQ(RoundTrip(edits), edits);

    const std::vector<PdfPageEdit> markBack = RoundTrip({PdfMarkEdit{mark}});
    const auto &readMark = std::get<PdfMarkEdit>(markBack.front());
    // Compared by content through JSON, since the two marks are different objects.
    EXPECT_EQ(readMark.Mark->ToJson(), mark->ToJson());
    // The edit has no page list of its own; its page is the one stored in the mark.
    EXPECT_EQ(Pages(markBack.front()), std::vector<int>{2});
}

// Covers values that do not simply come back as sent: pages that contradict the payload, unset
// options, and enum numbers outside their range.
TEST(PdfEditWireTest, AppliesTheReadersRules)
{
    writing::PdfFieldSpec spec;
    spec.Page = 2;
    const auto hidden = RoundTrip({PdfRemoveHiddenEdit{}});
    EXPECT_TRUE(Pages(hidden.front()).empty());

    // Built by hand because the two page entries must disagree: the page list says 9, the spec
    // says 2. The spec wins, so Pages gives 2.
    WireWriter fieldCreate;
    fieldCreate.WriteInt32(1);
    fieldCreate.WriteByte(PdfEditWire::FieldCreate);
    PdfEditWire::WritePages(fieldCreate, {9});
    PdfEditWire::WriteSpec(fieldCreate, spec);
    BufferSource source(fieldCreate.Data());
    WireReader reader(source);
    EXPECT_EQ(Pages(PdfEditWire::Read(reader).front()), std::vector<int>{2});

    // Unset options must come back unset and not as an empty text, false or 0, which would be real
    // values for a field.
    const PdfFieldValueEdit empty{.Page = 0, .AnnotIndex = 5, .Text = {}, .Checked = {}, .OptionIndex = {}};
    EXPECT_EQ(RoundTrip({empty}), std::vector<PdfPageEdit>{empty});

    // Font numbers out of range are moved to the nearest end and not refused: 7 comes back as
    // Mono, -1 as Sans.
    PdfAddTextEdit mono{.Page = 1};
    mono.Font = static_cast<PdfFontFamily>(7);
    PdfAddTextEdit sans{.Page = 1};
    sans.Font = static_cast<PdfFontFamily>(-1);
    const auto fonts = RoundTrip({mono, sans});
    EXPECT_EQ(std::get<PdfAddTextEdit>(fonts[0]).Font, PdfFontFamily::Mono);
    EXPECT_EQ(std::get<PdfAddTextEdit>(fonts[1]).Font, PdfFontFamily::Sans);

    // Field types follow the same rule: 12 comes back as Signature.
    spec.Type = static_cast<writing::PdfFieldType>(12);
    const auto clamped = RoundTrip({writing::PdfFieldCreateEdit{spec}});
    EXPECT_EQ(std::get<writing::PdfFieldCreateEdit>(clamped.front()).Spec.Type, writing::PdfFieldType::Signature);
}

TEST(PdfEditWireTest, RefusesBadCountsAndKinds)
{
    // Only the count is written, with no edits behind it, so the refusal has to come from the
    // count itself.
    WireWriter tooMany;
    tooMany.WriteInt32(1001);
    WireWriter negative;
    negative.WriteInt32(-1);
    struct Case {
        const char *Name;
        QByteArray Bytes;
        const char *Message;
    };
    // For TooManyPages, left(5) keeps the edit count (4 bytes) and the kind (1 byte) and drops the
    // page count, which a1860100 replaces: 0x000186a1, or 100001. BadMark appends the two-letter
    // string "no", which is not a mark's JSON; NullContent appends "null", which is valid JSON but
    // no content edit. AddText takes one page, so two pages give the same message as an unknown
    // kind.
    const Case cases[] = {
        {"TooManyEdits", tooMany.Data(), "Invalid count in a worker request."},
        {"NegativeCount", negative.Data(), "Invalid count in a worker request."},
        {"TooManyPages", OneEdit(PdfEditWire::Crop, {}).left(5) + QByteArray::fromHex("a1860100"),
         "Invalid count in a worker request."},
        {"AddTextOnTwoPages", OneEdit(PdfEditWire::AddText, {1, 2}), "Unknown edit 4."},
        {"UnknownKind", OneEdit(18, {1}), "Unknown edit 18."},
        {"BadMark", OneEdit(PdfEditWire::Mark, {1}) + QByteArray::fromHex("026e6f"), "Invalid mark in a worker request."},
        {"NullContent", OneEdit(PdfEditWire::Content, {1}) + QByteArray::fromHex("046e756c6c"), "Invalid content edit."},
    };
    for (const Case &c : cases) {
        // Names the case in a failure, as all of them share one comparison.
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ReadFailure(c.Bytes), QString::fromUtf8(c.Message));
    }
}

// Tests the limit from both sides: exactly MaxLayerBytes passes, one byte more does not.
TEST(PdfEditWireTest, BoundsTheTextLayer)
{
    WireWriter largest;
    PdfEditWire::Write(largest, {PdfTextLayerEdit {0, QByteArray(PdfTextLayerEdit::MaxLayerBytes, 'x')}});
    BufferSource source(largest.Data());
    WireReader reader(source);
    EXPECT_EQ(
        std::get<PdfTextLayerEdit>(PdfEditWire::Read(reader).front()).Layer.size(), PdfTextLayerEdit::MaxLayerBytes);

    // One byte more: the writer refuses it, and so does the reader of a peer that sends it anyway.
    const QByteArray tooLarge(PdfTextLayerEdit::MaxLayerBytes + 1, 'x');
    WireWriter refused;
    // The writer blames its caller with an ArgumentException, while the reader below reports bad
    // data with an InvalidDataException.
    EXPECT_THROW(PdfEditWire::Write(refused, {PdfTextLayerEdit {0, tooLarge}}), quorin::core::ArgumentException);
    // Put together field by field, since PdfEditWire::Write would not let this layer through.
    WireWriter sent;
    sent.WriteInt32(1);
    sent.WriteByte(PdfEditWire::TextLayer);
    PdfEditWire::WritePages(sent, {0});
    sent.WriteBlock(tooLarge);
    BufferSource sentSource(sent.Data());
    WireReader sentReader(sentSource);
    EXPECT_THROW((void)PdfEditWire::Read(sentReader), InvalidDataException);
}

// The bytes on the wire, written out by hand from the protocol's layout (little-endian int32 and
// float64, strings as a 7-bit length and UTF-8), so that a change of layout on one side cannot pass
// as a round trip. Both directions: the writer gives these bytes, the reader takes them back.
TEST(PdfEditWireTest, EncodesTheProtocolsExactBytes)
{
    // The rectangle 1, 2, 3, 4 as four float64.
    const QByteArray rect = "000000000000f03f 0000000000000040 0000000000000840 0000000000001040 ";
    // After the rectangle the expected bytes run: empty tooltip 00, required 01, read-only 00,
    // multiline 00, no options 00000000, value 0176, font size 0 as eight zero bytes, empty export
    // value 00. Only one of the three flags is set, so exchanging it with another would show.
    writing::PdfFieldSpec spec;
    spec.Name = QStringLiteral("f");
    spec.Type = writing::PdfFieldType::Text;
    spec.Page = 2;
    spec.Rect = PdfRect {1, 2, 3, 4};
    spec.Required = true;
    spec.Options = QStringList(); // written as a count of 0, as no list is, and read back as this
    spec.Value = QStringLiteral("v");
    // The four bytes of the colour differ, so their order is visible: 0x11223344 goes out as 44 33
    // 22 11. Mono goes out as the int32 2.
    const PdfAddTextEdit addText {.Page = 1, .Text = QStringLiteral("A"), .X = 1, .Y = 2, .FontSize = 12,
        .Color = 0x11223344, .Font = PdfFontFamily::Mono, .Bold = true, .Italic = false};
    // Each optional value is sent as a flag byte and then the value: 01 024869 for "Hi", 01 01 for
    // checked, 01 03000000 for index 3. An unset one still sends an empty or zero value behind its
    // 00 flag, as the case before it shows.
    const PdfFieldValueEdit everything {
        .Page = 2, .AnnotIndex = 5, .Text = QStringLiteral("Hi"), .Checked = true, .OptionIndex = 3};
    struct Case {
        const char *Name;
        std::vector<PdfPageEdit> Edits;
        QByteArray Hex; // spaces only for reading
    };
    // clang-format off
    const Case cases[] = {
        {"NoEdits", {}, "00000000"},
        {"FieldValueWithNothingSet", {PdfFieldValueEdit {.Page = 2, .AnnotIndex = 5}},
            "01000000 08 01000000 02000000 05000000 00 00 00 00 00 00000000"},
        {"FieldValueWithEverythingSet", {everything},
            "01000000 08 01000000 02000000 05000000 01 024869 01 01 01 03000000"},
        {"AddText", {addText},
            "01000000 04 01000000 01000000 0141 000000000000f03f 0000000000000040 0000000000002840 44332211 02000000 "
            "01 00"},
        {"RedactOneArea", {PdfRedactEdit {.Page = 0, .Areas = {PdfRect {1, 2, 3, 4}}, .Fill = 0xff0000ff}},
            "01000000 0e 01000000 00000000 ff0000ff 01000000 " + rect},
        {"RemoveHiddenKeepsNoPages", {PdfRemoveHiddenEdit {}}, "01000000 10 00000000"},
        {"FieldCreateSpec", {writing::PdfFieldCreateEdit {spec}},
            "01000000 0a 01000000 02000000 0166 06000000 02000000 " + rect + "00 01 00 00 00000000 0176 "
            "0000000000000000 00"},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // fromHex skips characters that are not hex digits, so the spaces between the groups do no
        // harm.
        const QByteArray bytes = QByteArray::fromHex(c.Hex);
        WireWriter writer;
        PdfEditWire::Write(writer, c.Edits);
        // Both sides are compared as spaced hex, so a mismatch prints readable bytes.
        EXPECT_EQ(writer.Data().toHex(' '), bytes.toHex(' '));
        BufferSource source(bytes);
        WireReader reader(source);
        // Reads the hand-written bytes and not the writer's output, so the reader is tested on its
        // own even when the writer is wrong.
        EXPECT_EQ(PdfEditWire::Read(reader), c.Edits);
        EXPECT_EQ(source.Remaining(), 0);
    }
}
