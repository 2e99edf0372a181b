/*
 * Checks the text layout step by step: choosing faces, shaping text into glyphs, gathering words,
 * wrapping lines and placing blocks on pages. Spans go through Words and WrapLine, or a whole
 * Block goes through Add, and the tests then read the resulting widths, baselines, runs and
 * rectangles. Expected positions are worked out from the page size, margin and font size given to
 * the Layout. They hold only with the private fonts, which the fixture checks for before each
 * test. A Layout gathers pages as blocks are added, so tests that need a particular page build
 * their own.
 */
#include "engine/creation/TextPdfLayout_p.h"

#include "tests/engine/creation/PrivateFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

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

// Runs are joined in drawing order with nothing between them, so neighbouring table cells such as
// Head and Value read as HeadValue.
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
    // An empty path means that the private font setup failed; the faces found would then depend on
    // the machine.
    void SetUp() override { ASSERT_FALSE(vellix::testing::PrivateFontConfigFile().isEmpty()); }

    // A page of 400 x 600 with a margin of 40 and text of size 10: the text area runs from 40 to
    // 360 across, and a plain line is 13.5 high.
    Layout m_layout{400, 600, 40, 10, QStringLiteral("Sans")};
};

TEST_F(TextPdfLayoutTest, FamiliesResolveToInstalledFacesAndFallBackToSans)
{
    EXPECT_EQ(m_layout.Face(QStringLiteral("Sans"), false, false)->FamilyName(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(m_layout.Face(QStringLiteral("mono"), false, false)->FamilyName(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(m_layout.Face(QStringLiteral("Serif"), true, false)->FamilyName(), QStringLiteral("DejaVu Serif"));
    // An unknown family must give the very face that Sans gives, with the bold request still
    // honoured.
    EXPECT_EQ(m_layout.Face(QStringLiteral("No Such Family"), true, false), m_layout.Face(QStringLiteral("Sans"), true, false));
    EXPECT_EQ(m_layout.Face(QStringLiteral("Sans"), true, false)->Weight(), 700);
}

TEST_F(TextPdfLayoutTest, CharacterMissingFromTheFaceIsShapedInAFallbackRun)
{
    const TypefacePtr sans = m_layout.Face(QStringLiteral("Sans"), false, false);
    const std::vector<Shape> shapes = m_layout.Shaped(QStringLiteral("ab\u4E2D\u6587cd"), sans, 12);
    // The face lacks the two Chinese characters, so the text falls into ab, the pair and cd. The
    // pair stays together in one fallback run instead of making a run for each character.
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_EQ(shapes[0].Typeface, sans);
    EXPECT_EQ(shapes[1].Text, QStringLiteral("\u4E2D\u6587"));
    EXPECT_EQ(shapes[1].Typeface->FamilyName(), QStringLiteral("WenQuanYi Micro Hei"));
    // Glyph 0 is the one a font draws for a character it lacks.
    EXPECT_NE(shapes[1].Glyphs.front(), 0);
    EXPECT_EQ(shapes[2].Typeface, sans);
}

// Shapes of a word are kept once shaped; what is asked for again must come back exactly, and a word asked
// for in another face, size or direction must be shaped for it, not taken from what was kept.
TEST_F(TextPdfLayoutTest, KeptShapesFollowFaceSizeAndDirection)
{
    const TypefacePtr regular = m_layout.Face(QStringLiteral("Sans"), false, false);
    const TypefacePtr bold = m_layout.Face(QStringLiteral("Sans"), true, false);
    const QString word = QStringLiteral("office");
    const QString hebrew = QStringLiteral("\u05E9\u05DC\u05D5\u05DD");
    const std::vector<Shape> first = m_layout.Shaped(word, regular, 10);
    ASSERT_EQ(first.size(), 1u);
    const float width = first.front().Width;
    ASSERT_GT(width, 0);
    // Requests in a mixed order, each checked against its own fresh measure.
    struct Case {
        const char *Name;
        QString Text;
        TypefacePtr Face;
        float Size;
        std::optional<int> Level;
    };
    const std::vector<Case> cases = {
        {"same again", word, regular, 10, std::nullopt},
        {"twice the size", word, regular, 20, std::nullopt},
        {"bold", word, bold, 10, std::nullopt},
        {"right to left", hebrew, regular, 10, 1},
        {"forced left to right", hebrew, regular, 10, 0},
        {"same again after the others", word, regular, 10, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<Shape> kept = m_layout.Shaped(c.Text, c.Face, c.Size, c.Level);
        const Shape fresh = m_layout.ShapeRun(c.Text, c.Face, c.Size, c.Level);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept.front().Typeface, c.Face);
        EXPECT_EQ(kept.front().Glyphs, fresh.Glyphs);
        EXPECT_EQ(kept.front().Points, fresh.Points);
        EXPECT_EQ(kept.front().Clusters, fresh.Clusters);
        EXPECT_FLOAT_EQ(kept.front().Width, fresh.Width);
    }
    // Width grows in step with size, so a shape wrongly kept from size 10 would show here as half
    // the width expected.
    EXPECT_NEAR(m_layout.Shaped(word, regular, 20).front().Width, 2 * width, 0.01);
    EXPECT_NE(m_layout.Shaped(word, bold, 10).front().Width, width);
    const std::vector<Shape> rightToLeft = m_layout.Shaped(hebrew, regular, 10, 1);
    const std::vector<Shape> leftToRight = m_layout.Shaped(hebrew, regular, 10, 0);
    // Glyphs are stored from left to right, and a cluster is the offset in the text of what a
    // glyph draws. The four Hebrew letters start at bytes 0, 2, 4 and 6: right to left the first
    // glyph belongs to the last letter, and forced left to right to the first.
    EXPECT_GT(rightToLeft.front().Clusters.front(), rightToLeft.front().Clusters.back());
    EXPECT_LT(leftToRight.front().Clusters.front(), leftToRight.front().Clusters.back());
}

TEST_F(TextPdfLayoutTest, DirectionIsDecidedByTheFirstStrongCharacter)
{
    struct Case {
        const char *Name;
        QString Text;
        bool RightToLeft;
    };
    // Digits, spaces and punctuation do not decide the direction. In the Arabic case the search
    // passes over "12, " and stops at the first Arabic letter, so the Latin text at the end has no
    // say. Text without a strong character, empty text included, counts as left to right.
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
    // Leading spaces make no word, and a run of spaces between words makes a single gap, held in
    // the Space of the word before it.
    const std::vector<Word> words = m_layout.Words(Plain(QStringLiteral("   one    two ")), 10, QStringLiteral("Sans"), false);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(TextOf(words[0]), QStringLiteral("one"));
    EXPECT_GT(words[0].Space, 0);
    // With the last argument true, as code needs, spaces are content: all five characters stay in
    // one word.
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
    // No space stands between the two spans, so they form one word with a piece for each format.
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0].Pieces.size(), 2u);
    // The line has room for the whole word and one unit more, so a second line could only come
    // from a break at the format change.
    const std::vector<Line> lines = m_layout.WrapLine(spans, words[0].Width + 1, 10, QStringLiteral("Sans"), false);
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(TextPdfLayoutTest, OverLongWordsSplitAtGraphemeBoundaries)
{
    // Each e is followed by a combining accent, two characters that make one grapheme. A split
    // inside a pair would leave a line starting with an accent or ending in a bare e, which the
    // loop looks for.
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
    // The first break ends the line with a and the second ends a line with nothing on it, so three
    // lines come out. Empty text, by contrast, gives no line at all.
    const std::vector<Span> spans = {{QStringLiteral("a"), Format()}, {QStringLiteral("\n"), Format()},
                                     {QStringLiteral("\n"), Format()}, {QStringLiteral("b"), Format()}};
    const std::vector<Line> lines = m_layout.WrapLine(spans, 100, 10, QStringLiteral("Sans"), false);
    ASSERT_EQ(lines.size(), 3u);
    // An empty line takes its height from the font size alone: 1.35 * 10 = 13.5, with the baseline
    // 1.05 * 10 = 10.5 below its top.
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
    // Code is set at 0.92 of the size, here 18.4. With only code on the line the height is 1.35 *
    // 18.4 = 24.84, not the 27 that text of size 20 would need.
    EXPECT_FLOAT_EQ(lines[0].Height, 1.35f * 0.92f * 20);
    EXPECT_FLOAT_EQ(lines[0].Ascent, 1.05f * 0.92f * 20);
}

TEST_F(TextPdfLayoutTest, HeadingAtTheTopOfAPageGetsHalfTheSpace)
{
    m_layout.Add(Block(Kind::Heading, QStringLiteral("Top"), 1), true);
    const float topBaseline = float(m_layout.Pages()[0].Runs.front().Positions.front().y());
    // The margin of 40, half of the usual space of 10, and the ascent of a level 1 heading at
    // twice the base size: 40 + 5 + 21 = 66.
    EXPECT_NEAR(topBaseline, 40 + 5 + 1.05 * 20, 0.01);
    // Taken before the next heading is added, because Add moves the position on.
    const float before = m_layout.Y();
    m_layout.Add(Block(Kind::Heading, QStringLiteral("Next"), 2), true);
    const float nextBaseline = float(m_layout.Pages()[0].Runs.back().Positions.front().y());
    // Further down the page the full space of 10 applies, and a level 2 heading is set at 16, so
    // its baseline lies 26.8 below the earlier position.
    EXPECT_NEAR(nextBaseline, before + 10 + 1.05 * 16, 0.01);
}

TEST_F(TextPdfLayoutTest, ContentTallerThanThePageDoesNotBreakEndlessly)
{
    // The margins leave 80 units of height, while one line of size 100 needs 135. A line that does
    // not fit even an empty page must be placed there all the same, or the layout would start new
    // pages for ever.
    Layout tiny(100, 100, 10, 100, QStringLiteral("Sans"));
    tiny.Add(Block(Kind::Paragraph, QStringLiteral("W W W")), false);
    // Each W takes a line of its own, and each line a page.
    EXPECT_EQ(tiny.Pages().size(), 3u);
    for (const Page &page : tiny.Pages()) {
        EXPECT_EQ(page.Runs.size(), 1u);
    }
}

TEST_F(TextPdfLayoutTest, NoPageBreaksKeepsEverythingOnOnePage)
{
    m_layout.SetNoPageBreaks(true);
    // A hundred lines of 13.5 need at least 1350 units, well past the page height of 600, so
    // breaks would be certain if they were still allowed.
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
    // The text area ends at 400 - 40 = 360, and the bullet stands at least 6 beyond it, in the
    // right margin.
    EXPECT_GE(runs[0].Positions.front().x(), 400 - 40 + 6 - 0.01); // the bullet
    const GlyphRun &text = runs[1];
    // Positions run from left to right, so the last one is the left edge of the rightmost glyph.
    // It must lie just short of 360, as the glyph's own width fills the rest.
    const double right = text.Positions.back().x();
    EXPECT_GT(right, 340);
    EXPECT_LT(right, 360);
}

// The bar of a quote and the band behind code both start exactly at the margin, so one test on the
// left edge serves for either.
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
        // Blocks are added until one opens a second page, so the only text there belongs to the
        // block that caused the break. That block must have its run on the page but no bar or
        // band.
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
    // Makes sure that the paragraphs alone did not fill the page, so that the second page seen
    // next is the heading's doing.
    ASSERT_EQ(page.Pages().size(), 1u);
    page.Add(Block(Kind::Heading, QStringLiteral("Heading"), 1), false); // one line would fit, three do not
    ASSERT_EQ(page.Pages().size(), 2u);
    EXPECT_EQ(TextOf(page.Pages()[1]), QStringLiteral("Heading"));
}

// The first row is the header, so the table has one row more than asked for. The second column
// holds the row number and is aligned to the end.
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

// The right edge of the table, taken from the rectangles in the page's overlays; 0 when the page
// has none.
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
    // A table of short cells keeps its natural width instead of stretching to the text edge at
    // 360.
    EXPECT_LT(TableRight(m_layout.Pages()[0]), 200);

    Layout wide(400, 600, 40, 10, QStringLiteral("Sans"));
    // The long cells have to wrap to stay inside the text area, and sixty such rows run over
    // several pages.
    wide.Add(TableBlock(60, QStringLiteral("a rather long cell text that cannot fit beside its neighbour at all ").repeated(2)), true);
    ASSERT_GT(wide.Pages().size(), 1u);
    for (const Page &page : wide.Pages()) {
        EXPECT_LE(TableRight(page), 360.3f);
        // Runs come in drawing order, so a page that opens with the header row starts with its two
        // cells joined.
        EXPECT_TRUE(TextOf(page).startsWith(QStringLiteral("HeadValue"))) << TextOf(page).left(40).toStdString();
    }
}

TEST_F(TextPdfLayoutTest, TableWithoutRowsOnlyAddsSpacing)
{
    Block empty(Kind::Table);
    m_layout.Add(empty, true);
    // The top margin of 40 plus a spacing of 6: a table without rows takes no other height and
    // draws no rules.
    EXPECT_FLOAT_EQ(m_layout.Y(), 40 + 6);
    EXPECT_TRUE(m_layout.Pages()[0].Overlays.empty());
}

TEST_F(TextPdfLayoutTest, WordOfOneGraphemePiecesStillSplits)
{
    Format italic;
    italic.Italic = true;
    std::vector<Span> spans;
    // The format changes at each letter and no space ends the word, so it is one word of a hundred
    // pieces with a single letter each. No piece can be divided further; the breaks have to fall
    // between pieces.
    for (int i = 0; i < 100; ++i) {
        spans.push_back({QStringLiteral("a"), i % 2 ? italic : Format()});
    }
    const std::vector<Line> lines = m_layout.WrapLine(spans, 50, 10, QStringLiteral("Sans"), false);
    ASSERT_GT(lines.size(), 5u);
    for (const Line &line : lines) {
        EXPECT_LE(line.Width, 50.0f);
    }
}

// Every word of a table that fits the page keeps its natural column width and stays whole.
TEST_F(TextPdfLayoutTest, WordThatFitsItsTableColumnIsNeverSplit)
{
    const QStringList words
        = {QStringLiteral("theta"), QStringLiteral("Value"), QStringLiteral("alpha"), QStringLiteral("Quantity"),
            QStringLiteral("kappa"), QStringLiteral("Total"), QStringLiteral("wavy"), QStringLiteral("Ratio")};
    // Sizes from 8 to 14 in steps of a half, counted in whole tenths so that the loop adds up no
    // rounding errors. Small differences between measured and allotted width show at some sizes
    // and not at others.
    for (int tenths = 80; tenths <= 140; tenths += 5) {
        const float size = float(tenths) / 10;
        SCOPED_TRACE(size);
        Layout layout(595, 842, 40, size, QStringLiteral("Sans"));
        Block table(Kind::Table);
        table.Aligns = std::vector<Align>(size_t(words.size()), Align::Start);
        table.Rows.push_back(words);
        // The same words serve as header and as body row, so each must be drawn twice. A word that
        // was split would appear as shorter runs and its count would fall short.
        table.Rows.push_back(words);
        layout.Add(table, true);
        std::vector<QString> drawn;
        for (const GlyphRun &run : layout.Pages()[0].Runs) {
            drawn.push_back(run.Text);
        }
        for (const QString &word : words) {
            EXPECT_EQ(std::count(drawn.begin(), drawn.end(), word), 2) << word.toStdString();
        }
    }
}

TEST_F(TextPdfLayoutTest, TabsReachTheNextTabStop)
{
    const TypefacePtr mono = m_layout.Face(QStringLiteral("Mono"), false, false);
    // Code is set at 0.92 of the size, so the width of a column is measured at 9.2.
    const float column = m_layout.ShapeRun(QStringLiteral(" "), mono, 0.92f * 10).Width;
    m_layout.Add(Block(Kind::Code, QStringLiteral("ab\tc\td")), true);
    const GlyphRun &code = m_layout.Pages()[0].Runs.back();
    // In code a stop comes every four columns and tabs turn into spaces: ab fills two columns and
    // gets two spaces, c stands in column 4 and gets three, and d lands in column 8.
    EXPECT_EQ(code.Text, QStringLiteral("ab  c   d"));
    EXPECT_NEAR(code.Positions[4].x() - code.Positions[0].x(), 4 * column, 0.01);
    EXPECT_NEAR(code.Positions[8].x() - code.Positions[0].x(), 8 * column, 0.01);

    const TypefacePtr sans = m_layout.Face(QStringLiteral("Sans"), false, false);
    // In ordinary text the stops lie four spaces of the face apart, counted from the start of the
    // line.
    const float stop = 4 * m_layout.ShapeRun(QStringLiteral(" "), sans, 10).Width;
    const std::vector<Line> lines
        = m_layout.WrapLine(Plain(QStringLiteral("Name\tValue\t\tEnd")), 300, 10, QStringLiteral("Sans"), false);
    ASSERT_EQ(lines.size(), 1u);
    const std::vector<Word> &cells = lines[0].Words;
    ASSERT_EQ(cells.size(), 3u);
    // The tab is held as the space after the word before it, so width plus space is where the next
    // word starts.
    const float second = cells[0].Width + cells[0].Space;
    EXPECT_NEAR(std::fmod(second, stop), 0, 0.01);
    EXPECT_GT(second, cells[0].Width);
    const float third = second + cells[1].Width + cells[1].Space;
    EXPECT_NEAR(std::fmod(third, stop), 0, 0.01);
    EXPECT_GT(third, second + cells[1].Width + stop); // two tabs pass one stop and reach the next
    // The last word has no gap after it that counts towards the line's width.
    EXPECT_FLOAT_EQ(lines[0].Width, third + cells[2].Width);
}

TEST_F(TextPdfLayoutTest, GraphemeClustersKeepOneFont)
{
    struct Case {
        const char *Name;
        QString Cluster;
    };
    // Each cluster is several code points that are read as one character. Choosing a font for each
    // code point alone could draw the base from one font and the mark or joined part from another.
    const std::vector<Case> cases = {
        {"CombiningMark", QStringLiteral("a\u1DC0")},
        {"Keycap", QStringLiteral("1\uFE0F\u20E3")},
        {"ZwjSequence", QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467")},
        {"SkinTone", QStringLiteral("\U0001F44D\U0001F3FD")},
        {"Flag", QStringLiteral("\U0001F1E9\U0001F1EA")},
    };
    const TypefacePtr sans = m_layout.Face(QStringLiteral("Sans"), false, false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The letters around the cluster are ones that Sans can draw, so a change of font has to
        // happen exactly at the cluster's edges.
        const std::vector<Shape> shapes
            = m_layout.Shaped(QStringLiteral("x") + c.Cluster + QStringLiteral("y"), sans, 12);
        std::vector<QString> texts;
        for (const Shape &shape : shapes) {
            texts.push_back(shape.Text);
        }
        const bool whole
            = std::any_of(texts.begin(), texts.end(), [&c](const QString &text) { return text.contains(c.Cluster); });
        EXPECT_TRUE(whole) << QStringList(texts.begin(), texts.end()).join(u'|').toStdString();
        for (const Shape &shape : shapes) {
            // Keeping a cluster whole is not enough: the font chosen must have a glyph for each
            // part, and glyph 0 would mean that one is missing.
            EXPECT_TRUE(
                std::none_of(shape.Glyphs.begin(), shape.Glyphs.end(), [](std::uint16_t glyph) { return glyph == 0; }))
                << shape.Text.toStdString() << " in " << shape.Typeface->FamilyName().toStdString();
        }
    }
}

// The left edge of the glyphs that draw `word` on the page, found through the clusters of the run that holds
// it; NaN when no run holds it.
double LeftEdgeOf(const Page &page, const QString &word)
{
    for (const GlyphRun &run : page.Runs) {
        const qsizetype at = run.Text.indexOf(word);
        if (at < 0) {
            continue;
        }
        // Clusters count bytes of UTF-8 while the text is indexed in UTF-16 units, so the word's
        // bounds are converted first. A Hebrew word of four letters, for example, covers eight
        // bytes.
        const int start = int(run.Text.left(at).toUtf8().size());
        const int end = start + int(word.toUtf8().size());
        // The smallest position is searched for because the glyph of a word's first letter stands
        // at its right end when the run goes right to left.
        double left = std::numeric_limits<double>::infinity();
        for (size_t g = 0; g < run.Glyphs.size(); ++g) {
            if (run.Clusters[g] >= start && run.Clusters[g] < end) {
                left = std::min(left, run.Positions[g].x());
            }
        }
        return left;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

TEST_F(TextPdfLayoutTest, LinesAreReorderedByTheBidirectionalAlgorithm)
{
    const QString shalom = QStringLiteral("\u05E9\u05DC\u05D5\u05DD");
    const QString olam = QStringLiteral("\u05E2\u05D5\u05DC\u05DD");
    struct Case {
        const char *Name;
        QString Text;
        std::vector<QString> LeftToRight; // the words as they stand on the page, from the left
    };
    // The first strong letter sets the direction of the paragraph. A Latin one keeps Hello on the
    // left and swaps only the two Hebrew words between the Latin ones. A Hebrew one puts the first
    // word on the right, while hello world in the middle keeps its own order from left to right.
    const std::vector<Case> cases = {
        {"HebrewInLatin", QStringLiteral("Hello ") + shalom + u' ' + olam + QStringLiteral(" world"),
            {QStringLiteral("Hello"), olam, shalom, QStringLiteral("world")}},
        {"LatinInHebrew", shalom + QStringLiteral(" hello world ") + olam,
            {olam, QStringLiteral("hello"), QStringLiteral("world"), shalom}},
        {"NumberInHebrew", shalom + QStringLiteral(" 2024 ") + olam, {olam, QStringLiteral("2024"), shalom}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Layout layout(400, 600, 40, 10, QStringLiteral("Sans"));
        layout.Add(Block(Kind::Paragraph, c.Text), false);
        for (size_t i = 1; i < c.LeftToRight.size(); ++i) {
            // Neighbours are compared in pairs, which settles the whole order. A word that no run
            // holds gives NaN, and a comparison with NaN is false, so a missing word fails as
            // well.
            EXPECT_LT(
                LeftEdgeOf(layout.Pages()[0], c.LeftToRight[i - 1]), LeftEdgeOf(layout.Pages()[0], c.LeftToRight[i]))
                << i;
        }
    }
}

} // namespace
