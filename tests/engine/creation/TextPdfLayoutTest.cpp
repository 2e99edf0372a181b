#include "engine/creation/TextPdfLayout_p.h"

#include "tests/engine/creation/PrivateFonts.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorin::pdfengine::creation;
using namespace quorin::pdfengine::creation::TextPdfWriter;

namespace {

std::vector<Span> Plain(const QString &text)
{
    return {{text, Format()}};
}

QString TextOf(const Word &word)
{
    QString text;
    for (const Piece &piece : word.Pieces) {
        text += piece.Shape.Text;
    }
    return text;
}

QString TextOf(const Page &page)
{
    QString text;
    for (const GlyphRun &run : page.Runs) {
        text += run.Text;
    }
    return text;
}

class TextPdfLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(vellix::testing::PrivateFontConfigFile().isEmpty()); }

    Layout m_layout{400, 600, 40, 10, QStringLiteral("Sans")};
};

TEST_F(TextPdfLayoutTest, FamiliesResolveToInstalledFacesAndFallBackToSans)
{
    EXPECT_EQ(m_layout.Face(QStringLiteral("Sans"), false, false)->FamilyName(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(m_layout.Face(QStringLiteral("mono"), false, false)->FamilyName(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(m_layout.Face(QStringLiteral("Serif"), true, false)->FamilyName(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(m_layout.Face(QStringLiteral("No Such Family"), true, false), m_layout.Face(QStringLiteral("Sans"), true, false));
    EXPECT_EQ(m_layout.Face(QStringLiteral("Sans"), true, false)->Weight(), 700);
}

TEST_F(TextPdfLayoutTest, CharacterMissingFromTheFaceIsShapedInAFallbackRun)
{
    const TypefacePtr sans = m_layout.Face(QStringLiteral("Sans"), false, false);
    const std::vector<Shape> shapes = m_layout.Shaped(QStringLiteral("ab\u4E2D\u6587cd"), sans, 12);
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_EQ(shapes[0].Typeface, sans);
    EXPECT_EQ(shapes[1].Text, QStringLiteral("\u4E2D\u6587"));
    EXPECT_EQ(shapes[1].Typeface->FamilyName(), QStringLiteral("WenQuanYi Micro Hei"));
    EXPECT_NE(shapes[1].Glyphs.front(), 0);
    EXPECT_EQ(shapes[2].Typeface, sans);
}

TEST_F(TextPdfLayoutTest, DirectionIsDecidedByTheFirstStrongCharacter)
{
    struct Case {
        const char *Name;
        QString Text;
        bool RightToLeft;
    };
    const std::vector<Case> cases = {
        {"Hebrew", QStringLiteral("\u05E9\u05DC\u05D5\u05DD hello"), true},
        {"ArabicAfterDigits", QStringLiteral("12, \u0645\u0631\u062D\u0628\u0627 abc"), true},
        {"LatinAfterPunctuation", QStringLiteral("(1) abc \u0645"), false},
        {"DigitsOnly", QStringLiteral("12.5 %"), false},
        {"Greek", QStringLiteral("\u03B1 \u05E9"), false},
        {"Empty", QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Layout::IsRightToLeft(c.Text), c.RightToLeft);
    }
}

TEST_F(TextPdfLayoutTest, SpacesSeparateWordsUnlessWrappingAnywhere)
{
    const std::vector<Word> words = m_layout.Words(Plain(QStringLiteral("   one    two ")), 10, QStringLiteral("Sans"), false);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(TextOf(words[0]), QStringLiteral("one"));
    EXPECT_GT(words[0].Space, 0);
    const std::vector<Word> code = m_layout.Words(Plain(QStringLiteral("a   b")), 10, QStringLiteral("Sans"), true);
    ASSERT_EQ(code.size(), 1u);
    EXPECT_EQ(TextOf(code[0]), QStringLiteral("a   b"));
}

TEST_F(TextPdfLayoutTest, FormatChangeInsideAWordNeverBreaksIt)
{
    Format bold;
    bold.Bold = true;
    const std::vector<Span> spans = {{QStringLiteral("Bold"), bold}, {QStringLiteral("plain"), Format()}};
    const std::vector<Word> words = m_layout.Words(spans, 10, QStringLiteral("Sans"), false);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0].Pieces.size(), 2u);
    const std::vector<Line> lines = m_layout.WrapLine(spans, words[0].Width + 1, 10, QStringLiteral("Sans"), false);
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(TextPdfLayoutTest, OverLongWordsSplitAtGraphemeBoundaries)
{
    const QString accented = QStringLiteral("e\u0301").repeated(40);
    const std::vector<Line> lines = m_layout.WrapLine(Plain(accented), 50, 10, QStringLiteral("Sans"), false);
    ASSERT_GT(lines.size(), 1u);
    for (const Line &line : lines) {
        ASSERT_EQ(line.Words.size(), 1u);
        const QString text = TextOf(line.Words[0]);
        EXPECT_TRUE(text.startsWith(u'e')) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QChar(0x0301))) << text.toStdString();
        EXPECT_LE(line.Width, 50.0f);
    }
    // A lone grapheme wider than the line still gets a line of its own.
    EXPECT_EQ(m_layout.WrapLine(Plain(QStringLiteral("WWW")), 1, 10, QStringLiteral("Sans"), false).size(), 3u);
}

TEST_F(TextPdfLayoutTest, HardLinesAndEmptyText)
{
    EXPECT_TRUE(m_layout.WrapLine(Plain(QString()), 100, 10, QStringLiteral("Sans"), false).empty());
    const std::vector<Span> spans = {{QStringLiteral("a"), Format()}, {QStringLiteral("\n"), Format()},
                                     {QStringLiteral("\n"), Format()}, {QStringLiteral("b"), Format()}};
    const std::vector<Line> lines = m_layout.WrapLine(spans, 100, 10, QStringLiteral("Sans"), false);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_FLOAT_EQ(lines[1].Height, 13.5f);
    EXPECT_FLOAT_EQ(lines[1].Width, 0);
    EXPECT_FLOAT_EQ(lines[0].Ascent, 10.5f);
}

TEST_F(TextPdfLayoutTest, LineHeightFollowsTheLargestPiece)
{
    Format code;
    code.Code = true;
    const std::vector<Line> lines =
        m_layout.WrapLine({{QStringLiteral("x"), code}}, 100, 20, QStringLiteral("Sans"), false);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FLOAT_EQ(lines[0].Height, 1.35f * 0.92f * 20);
    EXPECT_FLOAT_EQ(lines[0].Ascent, 1.05f * 0.92f * 20);
}

TEST_F(TextPdfLayoutTest, HeadingAtTheTopOfAPageGetsHalfTheSpace)
{
    m_layout.Add(Block(Kind::Heading, QStringLiteral("Top"), 1), true);
    const float topBaseline = float(m_layout.Pages()[0].Runs.front().Positions.front().y());
    EXPECT_NEAR(topBaseline, 40 + 5 + 1.05 * 20, 0.01);
    const float before = m_layout.Y();
    m_layout.Add(Block(Kind::Heading, QStringLiteral("Next"), 2), true);
    const float nextBaseline = float(m_layout.Pages()[0].Runs.back().Positions.front().y());
    EXPECT_NEAR(nextBaseline, before + 10 + 1.05 * 16, 0.01);
}

TEST_F(TextPdfLayoutTest, ContentTallerThanThePageDoesNotBreakEndlessly)
{
    Layout tiny(100, 100, 10, 100, QStringLiteral("Sans"));
    tiny.Add(Block(Kind::Paragraph, QStringLiteral("W W W")), false);
    EXPECT_EQ(tiny.Pages().size(), 3u);
    for (const Page &page : tiny.Pages()) {
        EXPECT_EQ(page.Runs.size(), 1u);
    }
}

TEST_F(TextPdfLayoutTest, NoPageBreaksKeepsEverythingOnOnePage)
{
    m_layout.SetNoPageBreaks(true);
    for (int i = 0; i < 100; ++i) {
        m_layout.Add(Block(Kind::Paragraph, QStringLiteral("line")), false);
    }
    EXPECT_EQ(m_layout.Pages().size(), 1u);
    EXPECT_GT(m_layout.Y(), 600);
}

TEST_F(TextPdfLayoutTest, RightToLeftParagraphIsRightAlignedWithItsBulletInTheMargin)
{
    m_layout.Add(Block(Kind::ListItem, QStringLiteral("\u0645\u0631\u062D\u0628\u0627"), 0, QStringLiteral("\u2022")), true);
    const std::vector<GlyphRun> &runs = m_layout.Pages()[0].Runs;
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_GE(runs[0].Positions.front().x(), 400 - 40 + 6 - 0.01); // the bullet
    const GlyphRun &text = runs[1];
    const double right = text.Positions.back().x();
    EXPECT_GT(right, 340);
    EXPECT_LT(right, 360);
}

bool HasMarginBand(const Page &page, float margin)
{
    return std::any_of(page.Rects.begin(), page.Rects.end(), [margin](const FilledRect &rect) { return rect.Left == margin; });
}

TEST_F(TextPdfLayoutTest, BarsAndBandsAreLeftOutWhenTheBlockStartedANewPage)
{
    for (const Kind kind : {Kind::Quote, Kind::Code}) {
        SCOPED_TRACE(int(kind));
        Layout small(200, 100, 10, 10, QStringLiteral("Sans"));
        small.Add(Block(kind, QStringLiteral("first")), true);
        EXPECT_TRUE(HasMarginBand(small.Pages()[0], 10));
        while (small.Pages().size() == 1) {
            small.Add(Block(kind, QStringLiteral("more")), true);
        }
        EXPECT_FALSE(HasMarginBand(small.Pages()[1], 10));
        EXPECT_EQ(small.Pages()[1].Runs.size(), 1u);
    }
}

TEST_F(TextPdfLayoutTest, HeadingThatCannotKeepWithItsTextMovesToTheNextPage)
{
    Layout page(400, 200, 20, 10, QStringLiteral("Sans"));
    for (int i = 0; i < 5; ++i) {
        page.Add(Block(Kind::Paragraph, QStringLiteral("text")), false);
    }
    ASSERT_EQ(page.Pages().size(), 1u);
    page.Add(Block(Kind::Heading, QStringLiteral("Heading"), 1), false); // one line would fit, three do not
    ASSERT_EQ(page.Pages().size(), 2u);
    EXPECT_EQ(TextOf(page.Pages()[1]), QStringLiteral("Heading"));
}

Block TableBlock(int rows, const QString &cell)
{
    Block table(Kind::Table);
    table.Aligns = {Align::Start, Align::End};
    table.Rows.push_back({QStringLiteral("Head"), QStringLiteral("Value")});
    for (int r = 0; r < rows; ++r) {
        table.Rows.push_back({cell, QString::number(r)});
    }
    return table;
}

float TableRight(const Page &page)
{
    float right = 0;
    for (const FilledRect &rect : page.Overlays) {
        right = std::max(right, rect.Right);
    }
    return right;
}

TEST_F(TextPdfLayoutTest, TablesKeepWithinTheTextWidthAndRepeatTheirHeader)
{
    m_layout.Add(TableBlock(1, QStringLiteral("short")), true);
    EXPECT_LT(TableRight(m_layout.Pages()[0]), 200);

    Layout wide(400, 600, 40, 10, QStringLiteral("Sans"));
    wide.Add(TableBlock(60, QStringLiteral("a rather long cell text that cannot fit beside its neighbour at all ").repeated(2)), true);
    ASSERT_GT(wide.Pages().size(), 1u);
    for (const Page &page : wide.Pages()) {
        EXPECT_LE(TableRight(page), 360.3f);
        EXPECT_TRUE(TextOf(page).startsWith(QStringLiteral("HeadValue"))) << TextOf(page).left(40).toStdString();
    }
}

TEST_F(TextPdfLayoutTest, TableWithoutRowsOnlyAddsSpacing)
{
    Block empty(Kind::Table);
    m_layout.Add(empty, true);
    EXPECT_FLOAT_EQ(m_layout.Y(), 40 + 6);
    EXPECT_TRUE(m_layout.Pages()[0].Overlays.empty());
}

TEST_F(TextPdfLayoutTest, LamAlefIsRecognisedAcrossMarks)
{
    EXPECT_TRUE(Layout::HasLigature(QStringLiteral("\u0627\u0644\u0633\u0644\u0627\u0645")));
    EXPECT_TRUE(Layout::HasLigature(QStringLiteral("\u0644\u064E\u0623")));
    EXPECT_FALSE(Layout::HasLigature(QStringLiteral("\u0645\u0631\u062D\u0628\u0627")));
}

} // namespace
