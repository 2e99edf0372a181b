/*
 * Checks how a batch payload becomes one line of JSON text and is read back from it. Several tests
 * share one small job whose exact text is held in a constant, then change a few members and look
 * at the result. Reading has three outcomes that are kept apart: a payload, nothing for a JSON
 * null, and a FormatException for text or types that do not fit.
 */
#include "app/Batch/PdfBatchJson.h"

#include "platform/core/Errors.h"

#include <gtest/gtest.h>

namespace lumivelle::batch {
namespace {

// The adjacent literals join into one line without spaces, so key order and compactness are part
// of the comparison. Color 4473924 is 0x444444, and members without a value stand as null instead
// of being left out.
const QString allDefaults = QStringLiteral(
    R"({"Action":"Compress","Inputs":["/in/a.pdf","/in/b.pdf"],"OutputFolder":"/out","Suffix":"-small",)"
    R"("Existing":"Rename","Level":1,"RemoveMetadata":false,"ImageFormat":0,"Dpi":150,"Quality":90,"Text":"",)"
    R"("Position":0,"FontSize":10,"Color":4473924,"Opacity":1,"Rotation":0,"PrintIndex":0,"AllowCopy":true,)"
    R"("AllowEdit":true,"SecretKey":"","Languages":null,"Tesseract":"","ModelFolder":"","OcrDpi":300,"Steps":null})");

// Sets the five job members and leaves the rest at their defaults. It must stay in step with
// allDefaults, since both the write and the read checks compare the two.
PdfBatchPayload FiveMembers()
{
    return PdfBatchPayload(PdfBatchAction::Compress, QStringList {QStringLiteral("/in/a.pdf"), QStringLiteral("/in/b.pdf")},
        QStringLiteral("/out"), QStringLiteral("-small"), PdfBatchExisting::Rename);
}

// Every member away from its default, steps included.
PdfBatchPayload EveryMemberSet()
{
    PdfBatchPayload step;
    step.Action = PdfBatchAction::Ocr;
    step.Languages = QStringList {QStringLiteral("deu"), QStringLiteral("eng")};
    step.Tesseract = QStringLiteral("/opt/tesseract");
    step.ModelFolder = QStringLiteral("/data/tessdata");
    step.OcrDpi = 200;
    PdfBatchPayload stamp;
    stamp.Action = PdfBatchAction::PageNumbers;
    // The quotes and the line break must be escaped in JSON, and the last two letters lie outside
    // ASCII, so a lossy text path shows up here.
    stamp.Text = QStringLiteral("Page {n} of {total} \"{file}\"\n\u00e9\u4e2d");
    stamp.Position = 5;
    stamp.FontSize = 11.5;
    // 0xFF102030 is 4279246896, above the signed 32-bit maximum of 2147483647, so a signed reading
    // would not bring it back.
    stamp.Color = 0xFF102030;
    stamp.Opacity = 0.35;
    stamp.Rotation = -45;

    PdfBatchPayload payload(PdfBatchAction::Protect, QStringList {QStringLiteral("/in/\u00fcber.pdf")},
        QStringLiteral("/out/x"), QString(), PdfBatchExisting::Replace);
    payload.Level = 3;
    payload.RemoveMetadata = true;
    payload.ImageFormat = 2;
    payload.Dpi = 72.25;
    payload.Quality = 55;
    payload.PrintIndex = 1;
    payload.AllowCopy = false;
    payload.AllowEdit = false;
    payload.SecretKey = QStringLiteral("0123456789abcdef0123456789abcdef");
    payload.Steps = std::vector {step, stamp};
    return payload;
}

TEST(PdfBatchJsonTest, WritesAllMembersInOrderCompactlyWithTheirDefaults)
{
    EXPECT_EQ(PdfBatchJson::Write(FiveMembers()), allDefaults);
}

TEST(PdfBatchJsonTest, WritesNumbersInTheirShortestFormAndStepsWithAllTheirKeys)
{
    PdfBatchPayload payload = FiveMembers();
    // 0.35 has no exact binary form. Writing more digits than needed, such as 0.34999999999999998,
    // would fail the check below.
    payload.Opacity = 0.35;
    payload.Dpi = 1e-7;
    PdfBatchPayload step;
    step.Action = PdfBatchAction::RotateRight;
    payload.Steps = std::vector {step};
    const QString text = PdfBatchJson::Write(payload);
    EXPECT_TRUE(text.contains(QStringLiteral(R"("Opacity":0.35,)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(R"("Dpi":1e-07,)"))) << text.toStdString();
    // The step was built without job members, so its inputs, folder and suffix are written as
    // null, while its unset texts are empty strings.
    EXPECT_TRUE(text.endsWith(QStringLiteral(
        R"("Steps":[{"Action":"RotateRight","Inputs":null,"OutputFolder":null,"Suffix":null,"Existing":"Skip",)"
        R"("Level":1,"RemoveMetadata":false,"ImageFormat":0,"Dpi":150,"Quality":90,"Text":"","Position":0,)"
        R"("FontSize":10,"Color":4473924,"Opacity":1,"Rotation":0,"PrintIndex":0,"AllowCopy":true,"AllowEdit":true,)"
        R"("SecretKey":"","Languages":null,"Tesseract":"","ModelFolder":"","OcrDpi":300,"Steps":null}]})")))
        << text.toStdString();
}

TEST(PdfBatchJsonTest, WrittenAndReadBackEveryMemberIsUnchanged)
{
    const PdfBatchPayload payload = EveryMemberSet();
    EXPECT_EQ(PdfBatchJson::Read(PdfBatchJson::Write(payload)), payload);
    EXPECT_EQ(PdfBatchJson::Read(allDefaults), FiveMembers());
}

TEST(PdfBatchJsonTest, AnEmptyObjectGivesTheZeroJobMembersAndTheDefaults)
{
    const std::optional<PdfBatchPayload> read = PdfBatchJson::Read(QStringLiteral("{}"));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, PdfBatchPayload());
    EXPECT_EQ(read->Action, PdfBatchAction::Compress);
    EXPECT_EQ(read->Existing, PdfBatchExisting::Skip);
    EXPECT_FALSE(read->Inputs);
    EXPECT_FALSE(read->OutputFolder);
    EXPECT_FALSE(read->Suffix);
    EXPECT_EQ(read->Dpi, 150);
    EXPECT_EQ(read->Color, 0x444444u);
    EXPECT_EQ(read->OcrDpi, 300);
}

TEST(PdfBatchJsonTest, ReadsEnumerationsAsNamesOrNumbersAndSkipsUnknownKeys)
{
    struct Case {
        const char *Name;
        const char *Text;
        PdfBatchAction Action;
        PdfBatchExisting Existing;
    };
    // The number 8 stands for Flatten and 1 for Rename. The lower-case "action" counts as an
    // unknown key, so Action keeps its default, and 12, which lies beyond the named values, is
    // kept and not refused.
    const Case cases[] = {
        {"Names", R"({"Action":"Flatten","Existing":"Rename"})", PdfBatchAction::Flatten, PdfBatchExisting::Rename},
        {"Numbers", R"({"Action":8,"Existing":1})", PdfBatchAction::Flatten, PdfBatchExisting::Rename},
        {"UnknownKeys", R"({"Plan":[1],"action":"Ocr","Existing":2,"Extra":{"a":null}})", PdfBatchAction::Compress,
            PdfBatchExisting::Replace},
        {"OutOfRangeKept", R"({"Action":12})", static_cast<PdfBatchAction>(12), PdfBatchExisting::Skip},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::optional<PdfBatchPayload> read = PdfBatchJson::Read(QString::fromUtf8(c.Text));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->Action, c.Action);
        EXPECT_EQ(read->Existing, c.Existing);
    }
    EXPECT_TRUE(PdfBatchJson::Write(*PdfBatchJson::Read(QStringLiteral(R"({"Existing":1})")))
                    .contains(QStringLiteral(R"("Existing":"Rename")")));
}

TEST(PdfBatchJsonTest, NullIsNothingAndBadTextOrTypesAreFormatErrors)
{
    EXPECT_EQ(PdfBatchJson::Read(QStringLiteral("null")), std::nullopt);
    // The value 4294967296 is 2 to the power of 32 and would wrap to 0 if cut to 32 bits. The
    // lower-case "replace" fails because names are matched exactly, and an empty text is an error
    // although null is not.
    const char *bad[] = {
        "",
        "{",
        "[1]",
        "42",
        R"({"Level":"1"})",
        R"({"Level":1.5})",
        R"({"Level":4294967296})",
        R"({"Color":-1})",
        R"({"Dpi":"150"})",
        R"({"AllowCopy":1})",
        R"({"Inputs":"a.pdf"})",
        R"({"Inputs":[1]})",
        R"({"Action":"Shred"})",
        R"({"Existing":"replace"})",
        R"({"Steps":[1]})",
        R"({"Steps":{}})",
        R"({"Text":5})",
    };
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW((void)PdfBatchJson::Read(QString::fromUtf8(text)), quorin::core::FormatException);
    }
}

TEST(PdfBatchJsonTest, ANumberThatJsonCannotHoldIsRefusedWhenWriting)
{
    // JSON has no notation for NaN, so the writer throws before any unreadable text can be stored.
    PdfBatchPayload payload = FiveMembers();
    payload.FontSize = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW((void)PdfBatchJson::Write(payload), quorin::core::ArgumentException);
}

} // namespace
} // namespace lumivelle::batch
