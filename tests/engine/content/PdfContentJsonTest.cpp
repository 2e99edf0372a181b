/*
 * Checks the JSON form of a content edit in both directions. Write is compared with exact text,
 * Read with whole edits, and the two are chained to show what survives a round trip. Malformed
 * input must end in a FormatException.
 */
#include "engine/content/PdfContentJson.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

using namespace quorin::pdfengine;

TEST(PdfContentJsonTest, WritesAllTenMembersInOrder)
{
    PdfContentEdit edit{.Page = 3};
    edit.Action = PdfContentAction::Move;
    edit.Box = {1, 2, 3, 4.5};
    edit.Dx = 10;
    edit.Dy = -5;
    // The text is compared exactly, so member order and number format count: actions are integers,
    // coordinates keep a decimal part, an unset index is -1, and pages holds the edit's own page.
    EXPECT_EQ(PdfContentJson::Write(edit),
              QStringLiteral(R"({"page":3,"action":3,"index":-1,"box":[1.0,2.0,3.0,4.5],"text":"","image":"",)"
                             R"("dx":10.0,"dy":-5.0,"uri":"","pages":[3]})"));
}

TEST(PdfContentJsonTest, RoundTripsEveryMemberButTurnsAnAbsentPictureIntoAnEmptyOne)
{
    PdfContentEdit edit{.Page = 2};
    edit.Action = PdfContentAction::ReplaceImage;
    edit.Index = 7;
    edit.Box = {10, 20, 30, 40};
    edit.Text = QStringLiteral("Caf\u00E9");
    // The explicit length is needed because the bytes contain a zero, where a plain C string would
    // end.
    edit.Image = QByteArray("\x89PNG\0\1", 6);
    edit.Uri = QStringLiteral("https://example.org/");
    EXPECT_EQ(PdfContentJson::Read(PdfContentJson::Write(edit)), edit);

    // An edit without a picture comes back with an empty one, so code after Read cannot tell the
    // two apart by has_value().
    edit.Image.reset();
    const PdfContentEdit back = PdfContentJson::Read(PdfContentJson::Write(edit));
    ASSERT_TRUE(back.Image.has_value());
    EXPECT_TRUE(back.Image->isEmpty());
}

TEST(PdfContentJsonTest, AbsentAndNullMembersKeepTheirDefaults)
{
    const PdfContentEdit edit = PdfContentJson::Read(QStringLiteral(R"({"page":4,"box":null,"text":null,"image":null})"));
    EXPECT_EQ(edit, PdfContentEdit{.Page = 4});
}

TEST(PdfContentJsonTest, RefusesMalformedText)
{
    // 4294967296 is 2 to the power 32: cut down to 32 bits it would become page 0, so it must be
    // refused and not wrapped.
    const char *cases[] = {
        "not json",
        "[1]",
        R"({"page":"3"})",
        R"({"page":4294967296})",
        R"({"page":1,"box":[1,"x"]})",
        R"({"page":1,"image":"***"})",
        R"({"page":1,"pages":[0.5]})",
    };
    for (const char *text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW((void)PdfContentJson::Read(QString::fromLatin1(text)), quorin::core::FormatException);
    }
}
