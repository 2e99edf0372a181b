/*
 * Builds plain PdfMark values, wraps each in a CommentItem and checks the row that comes out, with
 * no reader or worker involved. Kind and icon depend on the mark's Kind; page label, trimmed text
 * and the yes/no answers come from its other fields. The fixture loads the application strings
 * before each test, as the expected kind names and page label are display texts.
 */
#include "app/Reader/CommentItem.h"

#include "tests/app/Reader/ReaderTabs.h"
#include "ui/theming/IconSet.h"

#include <gtest/gtest.h>

using lumivelle::reader::CommentItem;
using quorin::pdfengine::PdfMark;
using quorin::pdfengine::PdfMarkKind;
using quorin::pdfengine::PdfReply;

namespace {

class CommentItemTest : public ::testing::Test
{
protected:
    void SetUp() override { vellix::testing::LoadApplicationStrings(); }
};

TEST_F(CommentItemTest, NamesEveryKindWithItsTextAndAnIconOfTheTheme)
{
    const std::pair<PdfMarkKind, const char *> cases[] = {
        {PdfMarkKind::TextBox, "Text"},
        {PdfMarkKind::Note, "Note"},
        {PdfMarkKind::Highlight, "Highlight"},
        {PdfMarkKind::Underline, "Underline"},
        {PdfMarkKind::StrikeOut, "Strike-out"},
        {PdfMarkKind::Ink, "Drawing"},
        {PdfMarkKind::Rectangle, "Rectangle"},
        {PdfMarkKind::Ellipse, "Ellipse"},
        {PdfMarkKind::Line, "Line"},
        {PdfMarkKind::Arrow, "Arrow"},
        {PdfMarkKind::Image, "Picture"},
        {PdfMarkKind::Other, "Comment (other program)"},
        {PdfMarkKind::Redact, "Marked for redaction"},
    };
    for (const auto &[kind, text] : cases) {
        SCOPED_TRACE(text);
        PdfMark mark;
        mark.Kind = kind;
        const CommentItem item(mark);
        EXPECT_EQ(item.Kind(), QString::fromUtf8(text));
        // Asserted because the next line cuts off these five characters: "Icon.Strikethrough"
        // becomes "Strikethrough", the bare name that PathOf looks up.
        ASSERT_TRUE(item.IconKey().startsWith(QStringLiteral("Icon.")));
        EXPECT_TRUE(quorin::ui::theming::IconSet::PathOf(item.IconKey().mid(5)));
    }
    PdfMark strike;
    strike.Kind = PdfMarkKind::StrikeOut;
    EXPECT_EQ(CommentItem(strike).IconKey(), QStringLiteral("Icon.Strikethrough"));
}

TEST_F(CommentItemTest, DerivesTheRowFromTheMark)
{
    PdfMark mark;
    // Pages count from zero in the mark and from one in the row, so 2 is shown as "p. 3".
    mark.Page = 2;
    mark.Text = QStringLiteral("  Check this figure \n");
    mark.Author = QStringLiteral("Ana");
    mark.Replies = {PdfReply {QStringLiteral("Ben"), QStringLiteral("today"), QStringLiteral("Done")}};
    const CommentItem item(mark);
    EXPECT_EQ(item.PageText(), QStringLiteral("p. 3"));
    EXPECT_EQ(item.Text(), QStringLiteral("Check this figure"));
    EXPECT_TRUE(item.HasText());
    EXPECT_TRUE(item.HasAuthor());
    EXPECT_TRUE(item.HasReplies());
    EXPECT_TRUE(item.CanReply());

    PdfMark foreign;
    foreign.Kind = PdfMarkKind::Other;
    // Trimming leaves nothing of a text made of spaces, so it counts as no text at all.
    foreign.Text = QStringLiteral("   ");
    foreign.Foreign = true;
    const CommentItem other(foreign);
    EXPECT_FALSE(other.HasText());
    EXPECT_FALSE(other.HasAuthor());
    EXPECT_FALSE(other.HasReplies());
    EXPECT_FALSE(other.CanReply());
    EXPECT_EQ(other.Kind(), QStringLiteral("Comment (other program)"));
}

} // namespace
