/*
 * Pins the JSON that tool arguments, results and replies travel as between the application and the
 * PDF worker. Write is held to exact text, Read to its leniency about missing members and its
 * strictness about everything else, and ReadReply to a single failure for an unusable reply. The
 * tests meet in the round trip at the end, which writes each type in json::Types, reads it back
 * and writes it again. No state is shared: values are built afresh in each test, and table entries
 * carry a name that SCOPED_TRACE adds to a failure.
 */
#include "engine/worker/PdfToolJson.h"

#include "engine/PdfRect.h"
#include "engine/content/PdfContentObject.h"
#include "engine/export/PdfExport.h"
#include "engine/inspection/PdfInspection.h"
#include "engine/layout/PdfPageLayout.h"
#include "engine/links/PdfLinkInfo.h"
#include "engine/marks/PdfMark.h"
#include "engine/security/PdfQualityPreview.h"
#include "engine/security/PdfSecurity.h"
#include "engine/worker/PdfToolArgs.h"
#include "platform/core/Errors.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <typeinfo>

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::conversion;
using namespace quorin::pdfengine::worker;
namespace json = quorin::pdfengine::worker::PdfToolJson;

// Checked while compiling. A travelling type does not make its list travel: PdfRect does,
// std::vector<PdfRect> does not, so a list has to be admitted in its own right.
static_assert(json::Travels<PdfRect> && json::Travels<std::vector<PdfPageDiff>> && json::Travels<QStringList>);
static_assert(!json::Travels<PdfMark> && !json::Travels<float> && !json::Travels<std::vector<PdfRect>>);

namespace {

// Read gives no value for a JSON null and throws for malformed text. Here a null is recorded as a
// failure and a default T is returned, so the test goes on. The EXPECT matters, since that default
// could satisfy a comparison with a default value.
template<typename T>
T ReadOrFail(const char *text)
{
    const std::optional<T> value = json::Read<T>(QString::fromUtf8(text));
    EXPECT_TRUE(value.has_value()) << text;
    return value.value_or(T {});
}

// Serves both the written-text test and the round trip. The box spans 72 to 90 and 700 to 712,
// which is where the computed width 18 and height 12 come from. BodySize is left alone and so is
// written as its default, 10.
PdfPageLayout OneLineLayout()
{
    PdfPageLayout layout;
    layout.Page = 2;
    layout.Width = 612;
    layout.Height = 792;
    layout.Lines.push_back(
        {QStringLiteral("Hi"), {72, 700, 90, 712}, 12, {{QStringLiteral("Hi"), {72, 700, 90, 712}}}});
    layout.Blocks.push_back({PdfBlockKind::Heading, QStringLiteral("Hi"), {72, 700, 90, 712}, 12, -1});
    return layout;
}

// Written already holds the result, so every Write call runs while the table is being built. One
// that throws ends the test before any case is compared.
struct WriteCase {
    const char *Name;
    QString Written;
    const char *Expected;
};

} // namespace

// Member order and the absence of blanks are part of what is compared. Width, height, columnCount,
// hasText, hasChanges and changedPages are never set here; they are worked out from the other
// members while writing.
TEST(PdfToolJsonTest, WritesCompactMembersInOrderWithComputedOnes)
{
    // The fractions 700.5, 90.25 and 0.125 are exact in binary, so their expected text is short
    // and unambiguous.
    PdfPageDiff diff;
    diff.PageA = 0;
    diff.PageB = 0;
    diff.Removed = {{72, 700.5, 90.25, 712}};
    diff.RemovedText = {QStringLiteral("quick")};
    diff.VisualChange = 0.125;
    PdfComparison comparison;
    // The second entry has no page on side A (-1) and is otherwise default, yet it counts as
    // changed. Together with the first, that makes changedPages 2.
    comparison.Pages = {diff, PdfPageDiff {.PageA = -1, .PageB = 1}};
    comparison.PagesA = 1;
    comparison.PagesB = 2;

    // Bytes travel as base64: "hi" becomes aGk=, and the four bytes 89 50 4E 47 become iVBORw==.
    // Enums travel by name. Rows of two cells and one cell give columnCount 2. 9007199254740993 is
    // 2^53 + 1, which a double cannot hold, so it shows that integers are not written by way of
    // one.
    const WriteCase cases[] = {
        {"FileArgsDefaults", json::Write(PdfFileArgs {}), R"({"input":"","password":"","output":""})"},
        {"RectWithSize", json::Write(PdfRect {10, 20, 110, 70}),
            R"({"left":10,"bottom":20,"right":110,"top":70,"width":100,"height":50})"},
        {"PreviewWithoutPicture", json::Write(PdfQualityPreview {}),
            R"({"hasPicture":false,"page":0,"before":"","after":""})"},
        {"PreviewBytesAsBase64", json::Write(PdfQualityPreview {true, 3, QByteArray("hi"), QByteArray("\x89PNG")}),
            R"({"hasPicture":true,"page":3,"before":"aGk=","after":"iVBORw=="})"},
        {"StructureCheckByName", json::Write(PdfStructureCheck {PdfStructureStatus::Repairable, {}}),
            R"({"status":"Repairable","problems":[]})"},
        {"OneInternalLink", json::Write(std::vector<PdfLinkInfo> {{0, 72, 700, 200, 712, QString(), 3}}),
            R"([{"annotIndex":0,"left":72,"bottom":700,"right":200,"top":712,"uri":"","targetPage":3}])"},
        {"NoLinks", json::Write(std::vector<PdfLinkInfo> {}), "[]"},
        {"EmptyLayout", json::Write(PdfPageLayout {}),
            R"({"page":0,"width":0,"height":0,"lines":[],"blocks":[],"tables":[],"bodySize":10,"hasText":false})"},
        {"LayoutWithALine", json::Write(OneLineLayout()),
            R"({"page":2,"width":612,"height":792,"lines":[{"text":"Hi","box":{"left":72,"bottom":700,"right":90,)"
            R"("top":712,"width":18,"height":12},"fontSize":12,"words":[{"text":"Hi","box":{"left":72,"bottom":700,)"
            R"("right":90,"top":712,"width":18,"height":12}}]}],"blocks":[{"kind":"Heading","text":"Hi","box":)"
            R"({"left":72,"bottom":700,"right":90,"top":712,"width":18,"height":12},"fontSize":12,"tableIndex":-1}],)"
            R"("tables":[],"bodySize":10,"hasText":true})"},
        {"TableWithColumnCount",
            json::Write(PdfTable {{}, {{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c")}}}),
            R"({"box":{"left":0,"bottom":0,"right":0,"top":0,"width":0,"height":0},"rows":[["a","b"],["c"]],"columnCount":2})"},
        {"Comparison", json::Write(comparison),
            R"({"pages":[{"pageA":0,"pageB":0,"removed":[[72,700.5,90.25,712]],"added":[],"removedText":["quick"],)"
            R"("addedText":[],"visual":[],"visualChange":0.125,"sizeChanged":false,"rotation":0,"hasChanges":true},)"
            R"({"pageA":-1,"pageB":1,"removed":[],"added":[],"removedText":[],"addedText":[],"visual":[],)"
            R"("visualChange":0,"sizeChanged":false,"rotation":0,"hasChanges":true}],"pagesA":1,"pagesB":2,"changedPages":2})"},
        {"CheckStatusByName",
            json::Write(PdfCheck {QStringLiteral("tagged"), PdfCheckStatus::Warning, QStringLiteral("é")}),
            R"({"id":"tagged","status":"Warning","detail":"é"})"},
        {"TextEscaped", json::Write(QStringLiteral("a\"b\\c\n")), R"("a\"b\\c\n")"},
        {"FractionKeepsItsDigits", json::Write(0.1), "0.1"},
        {"LargeInteger", json::Write(qint64 {9007199254740993}), "9007199254740993"},
    };
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Written, QString::fromUtf8(c.Expected));
    }
}

// Leniency ends at the members: one may be missing, unknown or, for text and lists, null. A null
// in place of the whole value gives no value at all, as the last two checks show.
TEST(PdfToolJsonTest, ReadsMissingMembersAsDefaultsAndSkipsUnknownOnes)
{
    EXPECT_EQ(ReadOrFail<PdfFileArgs>("{}"), PdfFileArgs {});
    // The absent index reads as -1 rather than 0, so "no index" stays distinct from the first one.
    EXPECT_EQ(ReadOrFail<PdfPageArgs>(R"({"page":3})"), (PdfPageArgs {3, -1, QString()}));
    // Member names are case-sensitive, so "Page" is an unknown member. It is skipped like "extra",
    // whose nested value must be passed over whole.
    EXPECT_EQ(ReadOrFail<PdfPageArgs>(R"({"Page":3,"extra":{"deep":[1,2,{}]}})"), PdfPageArgs {});
    EXPECT_EQ(ReadOrFail<PdfPageArgs>(R"({"text":null,"index":4})"), (PdfPageArgs {0, 4, QString()}));
    EXPECT_EQ(ReadOrFail<PdfRect>(R"({"left":1,"right":3})"), (PdfRect {1, 0, 3, 0}));
    // Write emits width and height with each rectangle, so Read has to accept them, and in any
    // order.
    EXPECT_EQ(ReadOrFail<PdfRect>(R"({"width":100,"height":50,"top":70,"right":110,"bottom":20,"left":10})"),
        (PdfRect {10, 20, 110, 70}));

    const auto block = ReadOrFail<PdfTextBlock>(R"({"text":"x"})");
    EXPECT_EQ(block.TableIndex, -1);
    EXPECT_EQ(block.Kind, PdfBlockKind::Paragraph);
    // An enum is written by name but may also be read by its number.
    EXPECT_EQ(ReadOrFail<PdfTextBlock>(R"({"kind":2})").Kind, PdfBlockKind::Table);
    // A layout is rebuilt from what arrived: a missing body size is zero, not the analysis's default.
    EXPECT_EQ(ReadOrFail<PdfPageLayout>("{}").BodySize, 0);
    // hasText is computed from the content; reading it as true must not conjure up lines.
    EXPECT_EQ(ReadOrFail<PdfPageLayout>(R"({"hasText":true})").Lines.size(), 0U);
    EXPECT_EQ(ReadOrFail<PdfPageDiff>("{}").PageA, -1);
    EXPECT_EQ(ReadOrFail<PdfLinkInfo>("{}").TargetPage, -1);
    EXPECT_EQ(ReadOrFail<PdfCheck>(R"({"status":1})").Status, PdfCheckStatus::Warning);
    // A null list inside a record reads as an empty one.
    EXPECT_EQ(ReadOrFail<PdfStructureCheck>(R"({"problems":null})"), PdfStructureCheck {});
    EXPECT_EQ(ReadOrFail<QByteArray>(R"("aGk=")"), QByteArray("hi"));
    EXPECT_FALSE(json::Read<PdfFileArgs>(QStringLiteral("null")).has_value());
    // Blanks around the value are allowed and do not change its meaning.
    EXPECT_FALSE(json::Read<std::vector<PdfWord>>(QStringLiteral(" null ")).has_value());
}

TEST(PdfToolJsonTest, RefusesTextThatIsNotExactlyItsType)
{
    // The reads differ in type, so each case holds a callable. It runs inside EXPECT_THROW, not
    // while the table is built.
    struct RefusedCase {
        const char *Name;
        std::function<void()> Read;
    };
    // The inner lambda copies only the pointer. That holds because the texts passed in are string
    // literals, which outlive the table.
    const auto pageArgs
        = [](const char *text) { return [text] { (void)json::Read<PdfPageArgs>(QString::fromUtf8(text)); }; };
    // 200 nested arrays. The case using it captures it by reference, so it must stay alive until
    // the loop has run.
    std::string deep = std::string(200, '[') + std::string(200, ']');
    // Several cases sit next to something accepted. 2147483648 is one more than the largest 32-bit
    // integer; 3.0 is refused although its value is whole; an enum number is fine until it names
    // no member, like 7; a list may be null but its items may not. The nesting limit also covers
    // values that are merely skipped.
    const RefusedCase cases[] = {
        {"Empty", pageArgs("")},
        {"CutShort", pageArgs(R"({"page":3)")},
        {"NumberInAString", pageArgs(R"({"page":"3"})")},
        {"Fraction", pageArgs(R"({"page":3.5})")},
        {"WholeFloat", pageArgs(R"({"page":3.0})")},
        {"BeyondInt32", pageArgs(R"({"page":2147483648})")},
        {"StringWhereTextExpected", pageArgs(R"({"text":7})")},
        {"Comment", pageArgs(R"({"page":1 /* one */})")},
        {"TrailingComma", pageArgs(R"({"page":1,})")},
        {"ArrayForObject", pageArgs("[]")},
        {"DeepNestingInAnUnknownMember",
            [&deep] { (void)json::Read<PdfPageArgs>(QString::fromStdString(R"({"x":)" + deep + "}")); }},
        {"UnknownEnumName", [] { (void)json::Read<PdfCheck>(QStringLiteral(R"({"status":"Warn"})")); }},
        {"EnumNumberOfNoMember", [] { (void)json::Read<PdfStructureStatus>(QStringLiteral("7")); }},
        {"EnumNameInOtherCase", [] { (void)json::Read<PdfStructureStatus>(QStringLiteral(R"("sound")")); }},
        {"NullBox", [] { (void)json::Read<PdfWord>(QStringLiteral(R"({"box":null})")); }},
        {"BoxOfThree", [] { (void)json::Read<PdfBox>(QStringLiteral("[1,2,3]")); }},
        {"BadBase64", [] { (void)json::Read<QByteArray>(QStringLiteral(R"("a*b=")")); }},
        {"NullListItem", [] { (void)json::Read<std::vector<PdfWord>>(QStringLiteral("[null]")); }},
        {"NumberBeyondDouble", [] { (void)json::Read<double>(QStringLiteral("1e400")); }},
        {"BoolAsNumber", [] { (void)json::Read<bool>(QStringLiteral("1")); }},
    };
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_THROW(c.Read(), quorin::core::FormatException);
    }
}

// Besides the name and number forms, this fixes the defaults of a request: WordText, no pages and
// 150 dpi.
TEST(PdfToolJsonTest, ExportFormatsTravelByNameAndReadByNumber)
{
    PdfExportRequest request;
    request.Format = PdfExportFormat::Html;
    // The order is deliberately not ascending: pages must travel as given, not sorted.
    request.Pages = {2, 0};
    EXPECT_EQ(json::Write(request), QStringLiteral(R"({"format":"Html","pages":[2,0],"output":"","dpi":150})"));
    const auto byNumber = ReadOrFail<PdfExportRequest>(R"({"format":3})");
    EXPECT_EQ(byNumber.Format, PdfExportFormat::Html);
    EXPECT_EQ(byNumber.Dpi, 150);
    EXPECT_TRUE(byNumber.Pages.empty());
    EXPECT_EQ(ReadOrFail<PdfExportRequest>("{}").Format, PdfExportFormat::WordText);
    EXPECT_THROW(
        (void)json::Read<PdfExportRequest>(QStringLiteral(R"({"format":"Pdf"})")), quorin::core::FormatException);
    EXPECT_EQ(json::Write(PdfExportResult {3, 1, 2}), QStringLiteral(R"({"pages":3,"tables":1,"pagesWithoutText":2})"));
}

// JSON has no notation for NaN or infinity, so Write throws instead of producing text that no
// reader accepts. The second check shows that this reaches members inside a record.
TEST(PdfToolJsonTest, RefusesToWriteNumbersThatAreNotFinite)
{
    EXPECT_THROW((void)json::Write(std::numeric_limits<double>::quiet_NaN()), quorin::core::ArgumentException);
    EXPECT_THROW(
        (void)json::Write(PdfRect {0, 0, std::numeric_limits<double>::infinity(), 0}), quorin::core::ArgumentException);
}

// ReadReply differs from Read in that null is an error too, and malformed text surfaces as the
// same InvalidDataException with one fixed message.
TEST(PdfToolJsonTest, RepliesThatAreNullOrMalformedAreInvalid)
{
    EXPECT_EQ(json::ReadReply<qint32>(QStringLiteral("5")), 5);
    for (const char *reply : {"null", "", "{", "\"5\""}) {
        SCOPED_TRACE(reply);
        try {
            (void)json::ReadReply<qint32>(QString::fromUtf8(reply));
            // Reached only if nothing was thrown. An exception of another type passes the handler
            // and fails the test as well.
            ADD_FAILURE() << "read";
        } catch (const quorin::core::InvalidDataException &error) {
            EXPECT_EQ(error.Message(), QStringLiteral("Invalid reply from the PDF worker."));
        }
    }
}

namespace {

// ASSERT_TRUE leaves only this function, so the types after a failing one are still tried.
template<typename T>
void ExpectDefaultRoundTrip()
{
    // Not every record compares, but every one writes: what was read must write the same text.
    const QString written = json::Write(T {});
    const std::optional<T> read = json::Read<T>(written);
    ASSERT_TRUE(read.has_value()) << typeid(T).name();
    EXPECT_EQ(json::Write(*read), written) << typeid(T).name();
}

// The argument only lets the compiler deduce Ts. A type added to json::Types is therefore tested
// without a change here, provided it is default-constructible.
template<typename... Ts>
void ExpectDefaultRoundTrips(json::TypeList<Ts...>)
{
    (ExpectDefaultRoundTrip<Ts>(), ...);
}

} // namespace

TEST(PdfToolJsonTest, EveryTypeThatTravelsReadsBackWhatItWrote)
{
    ExpectDefaultRoundTrips(json::Types {});

    // Default values cannot reveal a member lost on the way, because a missing member reads as its
    // default. These records are therefore filled with other values, among them a file size beyond
    // 32 bits.
    PdfInspection inspection;
    inspection.FileSize = 123456789012;
    inspection.Version = QStringLiteral("1.7");
    inspection.Pages = 3;
    inspection.PageSizes = {QStringLiteral("612 × 792 pt (3)")};
    inspection.PagesWithoutText = {2};
    inspection.Encrypted = true;
    inspection.Fonts = {{QStringLiteral("Helvetica"), false, 3}};
    inspection.Attachments = {{QStringLiteral("a.txt"), 12}};
    inspection.Accessibility = {{QStringLiteral("tagged"), PdfCheckStatus::Fail, QString()}};
    EXPECT_EQ(json::Read<PdfInspection>(json::Write(inspection)), inspection);

    PdfContentObject object;
    object.Index = 4;
    object.Kind = QStringLiteral("text");
    // A third has no finite binary or decimal form, so equality after reading requires that enough
    // digits were written.
    object.Left = 1.0 / 3;
    object.Text = QStringLiteral("日本");
    object.FontSize = 11.5;
    EXPECT_EQ(json::Read<std::vector<PdfContentObject>>(json::Write(std::vector<PdfContentObject> {object})),
        std::vector<PdfContentObject> {object});
    EXPECT_EQ(json::Read<PdfPageLayout>(json::Write(OneLineLayout())), OneLineLayout());
}
