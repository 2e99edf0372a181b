/*
 * Feeds hand-made lists of characters to PdfLayoutBuilder::Build and checks the lines, words,
 * tables and blocks that come back, so each position is known exactly and no PDF is opened. The
 * helpers turn strings into glyph boxes and reduce a layout to its block texts or kinds for
 * comparison. Several cases sit on both sides of a limit, such as a word gap of 0.35 or 0.36 of
 * the size, so moving a limit shows up here. The order in which characters are added is part of
 * the input.
 */
#include "engine/layout/PdfLayoutBuilder.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace quorin::pdfengine;

namespace {

constexpr double glyphShare = 0.5; // every test glyph is half as wide as its size

// The characters of one run of text as PDFium lists them: each glyph glyphShare x size wide, its box
// from 0.2 x size below the baseline to 0.8 x size above it; spaces have boxes too.
void AddRun(std::vector<PdfLayoutChar> &chars, const QString &text, double x, double baseline, double size)
{
    // At size 10 from x 10 and baseline 100, "ab" gets the boxes 10 to 15 and 15 to 20, both
    // reaching from 98 to 108. Neighbours touch exactly, so a gap within a line appears only where
    // a test places a second run further right.
    for (const QChar c : text) {
        chars.push_back(PdfLayoutChar{c, PdfRect{x, baseline - 0.2 * size, x + glyphShare * size, baseline + 0.8 * size},
                                      size});
        x += glyphShare * size;
    }
}

// A run followed by the generated, boxless line break PDFium puts between lines.
void AddLine(std::vector<PdfLayoutChar> &chars, const QString &text, double x, double baseline, double size)
{
    AddRun(chars, text, x, baseline, size);
    chars.push_back(PdfLayoutChar{QLatin1Char('\r'), {}, 0});
    chars.push_back(PdfLayoutChar{QLatin1Char('\n'), {}, 0});
}

std::vector<QString> BlockTexts(const PdfPageLayout &layout)
{
    std::vector<QString> texts;
    for (const PdfTextBlock &block : layout.Blocks) {
        texts.push_back(block.Text);
    }
    return texts;
}

std::vector<PdfBlockKind> BlockKinds(const PdfPageLayout &layout)
{
    std::vector<PdfBlockKind> kinds;
    for (const PdfTextBlock &block : layout.Blocks) {
        kinds.push_back(block.Kind);
    }
    return kinds;
}

} // namespace

TEST(PdfLayoutBuilderTest, PageWithoutTextHasDefaults)
{
    std::vector<PdfLayoutChar> blank;
    blank.push_back(PdfLayoutChar{QLatin1Char(' '), PdfRect{10, 10, 15, 20}, 10});
    blank.push_back(PdfLayoutChar{QLatin1Char('\n'), {}, 0});
    blank.push_back(PdfLayoutChar{QLatin1Char(' '), {}, 0});
    // An empty list and a list of nothing but blanks must give the same page. The empty one shows
    // that the body size of 10 is a default, as it has no character to take a size from.
    for (const auto &chars : {std::vector<PdfLayoutChar>{}, blank}) {
        const PdfPageLayout layout = PdfLayoutBuilder::Build(3, 612, 792, chars);
        EXPECT_EQ(layout.Page, 3);
        EXPECT_EQ(layout.Width, 612);
        EXPECT_FALSE(layout.HasText());
        EXPECT_EQ(layout.BodySize, 10);
        EXPECT_TRUE(layout.Blocks.empty());
        EXPECT_TRUE(layout.Tables.empty());
    }
}

TEST(PdfLayoutBuilderTest, SplitsWordsAtGapsWiderThanTheWordGap)
{
    struct Case {
        const char *Name;
        double GapInSizes;
        QString Text;
        std::size_t Words;
    };
    // At size 10 the gaps are 3.6 and 3.5 points. A gap equal to the limit still joins, so the
    // comparison has to be strict. The input holds no space character; the one in "a b" comes from
    // the builder.
    const Case cases[] = {
        {"WiderGapSplits", 0.36, QStringLiteral("a b"), 2},
        {"GapAtThresholdJoins", 0.35, QStringLiteral("ab"), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<PdfLayoutChar> chars{
            {QLatin1Char('a'), PdfRect{10, 0, 20, 10}, 10},
            {QLatin1Char('b'), PdfRect{20 + c.GapInSizes * 10, 0, 30, 10}, 10},
        };
        const PdfPageLayout layout = PdfLayoutBuilder::Build(0, 100, 100, chars);
        ASSERT_EQ(layout.Lines.size(), 1u);
        EXPECT_EQ(layout.Lines[0].Text, c.Text);
        EXPECT_EQ(layout.Lines[0].Words.size(), c.Words);
    }
}

TEST(PdfLayoutBuilderTest, BoxlessCharactersNeitherSplitLinesNorWidenWords)
{
    std::vector<PdfLayoutChar> chars;
    AddRun(chars, QStringLiteral("ab"), 10, 100, 10);
    chars.push_back(PdfLayoutChar{QLatin1Char('x'), {}, 0}); // a generated character far from any line
    AddRun(chars, QStringLiteral("cd"), 20, 100, 10);
    const PdfPageLayout layout = PdfLayoutBuilder::Build(0, 200, 200, chars);
    ASSERT_EQ(layout.Lines.size(), 1u);
    EXPECT_EQ(layout.Lines[0].Text, QStringLiteral("abxcd"));
    ASSERT_EQ(layout.Lines[0].Words.size(), 1u);
    // The box runs from the left of "a" at 10 to the right of "d" at 30. The x adds its letter to
    // the text but nothing to the box.
    EXPECT_EQ(layout.Lines[0].Words[0].Box, (PdfRect{10, 98, 30, 108}));
}

TEST(PdfLayoutBuilderTest, BreaksLinesWhenTextJumpsFarBackToTheLeft)
{
    // No line break character stands between the runs, so the positions alone must cause the
    // break. The lines keep the order of the characters and are not sorted from left to right.
    std::vector<PdfLayoutChar> chars;
    AddRun(chars, QStringLiteral("right"), 300, 100, 10);
    AddRun(chars, QStringLiteral("left"), 10, 100, 10); // same height, 290 pt back: a new line
    const PdfPageLayout layout = PdfLayoutBuilder::Build(0, 400, 200, chars);
    ASSERT_EQ(layout.Lines.size(), 2u);
    EXPECT_EQ(layout.Lines[0].Text, QStringLiteral("right"));
    EXPECT_EQ(layout.Lines[1].Text, QStringLiteral("left"));
}

TEST(PdfLayoutBuilderTest, FindsTablesOfThreeOrMoreAlignedRows)
{
    struct Case {
        const char *Name;
        int Rows;
        std::size_t Tables;
    };
    // Three rows are the smallest table. Four show that a further row joins the same table instead
    // of starting another.
    const Case cases[] = {{"TwoRowsAreText", 2, 0}, {"ThreeRowsAreATable", 3, 1}, {"FourRows", 4, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<PdfLayoutChar> chars;
        for (int row = 0; row < c.Rows; ++row) {
            // Rows are 14 points apart and "Item0" ends at 97, which leaves 103 points before the
            // second column. No line breaks are added, so the rows too must be found from
            // positions.
            const double baseline = 700 - 14 * row;
            AddRun(chars, QStringLiteral("Item%1").arg(row), 72, baseline, 10);
            AddRun(chars, QStringLiteral("%1").arg(row * 7), 200, baseline, 10);
            AddRun(chars, QStringLiteral("1.%1").arg(row), 300, baseline, 10);
        }
        const PdfPageLayout layout = PdfLayoutBuilder::Build(0, 612, 792, chars);
        ASSERT_EQ(layout.Tables.size(), c.Tables);
        if (c.Tables == 0) {
            continue;
        }
        const PdfTable &table = layout.Tables[0];
        EXPECT_EQ(table.ColumnCount(), 3);
        ASSERT_EQ(table.Rows.size(), static_cast<std::size_t>(c.Rows));
        EXPECT_EQ(table.Rows[1], (std::vector<QString>{QStringLiteral("Item1"), QStringLiteral("7"),
                                                       QStringLiteral("1.1")}));
        ASSERT_EQ(layout.Blocks.size(), 1u);
        EXPECT_EQ(layout.Blocks[0].Kind, PdfBlockKind::Table);
        EXPECT_EQ(layout.Blocks[0].TableIndex, 0);
        // Tabs join the cells and line breaks the rows. Only the beginning is compared because the
        // number of rows differs between the cases.
        EXPECT_TRUE(layout.Blocks[0].Text.startsWith(QStringLiteral("Item0\t0\t1.0\nItem1\t7\t1.1")));
        EXPECT_EQ(layout.Blocks[0].Box, table.Box);
    }
}

TEST(PdfLayoutBuilderTest, MergesLinesIntoParagraphsAndHeadings)
{
    const QString heading140(140, QLatin1Char('H'));
    struct Case {
        const char *Name;
        QString First;
        double FirstSize;
        QString Second;
        double SecondSize;
        std::vector<QString> Texts;
        std::vector<PdfBlockKind> Kinds;
    };
    const auto paragraph = PdfBlockKind::Paragraph;
    const auto heading = PdfBlockKind::Heading;
    // A hyphen before a small letter vanishes with the break, so "inter-" and "national" become
    // one word; before a capital it stays and a space follows. Going from 10 to 10.5 points still
    // joins, from 5 to 5.7 does not. At 14 points a line of 140 characters is a heading and one of
    // 141 a paragraph. A heading that is already full takes no further line, so the next one
    // becomes a heading of its own.
    const Case cases[] = {
        {"BrokenWordIsRejoined", QStringLiteral("an inter-"), 10, QStringLiteral("national word"), 10,
         {QStringLiteral("an international word")}, {paragraph}},
        {"CapitalAfterHyphenKeepsIt", QStringLiteral("an Anti-"), 10, QStringLiteral("Virus tool"), 10,
         {QStringLiteral("an Anti- Virus tool")}, {paragraph}},
        {"SlightlyLargerLineJoins", QStringLiteral("ten point"), 10, QStringLiteral("ten and a half"), 10.5,
         {QStringLiteral("ten point ten and a half")}, {paragraph}},
        {"SmallSizeToleranceIsAbsolute", QStringLiteral("five point"), 5, QStringLiteral("more"), 5.7,
         {QStringLiteral("five point"), QStringLiteral("more")}, {paragraph, paragraph}},
        {"HeadingOfMaximumLength", heading140, 14, QStringLiteral("body text"), 10,
         {heading140, QStringLiteral("body text")}, {heading, paragraph}},
        {"OverlongHeadingIsAParagraph", heading140 + QLatin1Char('H'), 14, QStringLiteral("body text"), 10,
         {heading140 + QLatin1Char('H'), QStringLiteral("body text")}, {paragraph, paragraph}},
        {"FullHeadingTakesNoMoreLines", heading140, 14, QStringLiteral("More heading"), 14,
         {heading140, QStringLiteral("More heading")}, {heading, heading}},
        {"TwoLineHeading", QStringLiteral("A long"), 14, QStringLiteral("heading"), 14,
         {QStringLiteral("A long heading")}, {heading}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<PdfLayoutChar> chars;
        AddLine(chars, c.First, 20, 700, c.FirstSize);
        // The second baseline is 1.2 times the second size below the first, such as 688 for 10
        // points. That is near enough to join, so lines that stay apart do so for their size or
        // length and not their distance.
        AddLine(chars, c.Second, 20, 700 - 1.2 * c.SecondSize, c.SecondSize);
        // Enough body text at 10 pt that 14 pt is a heading size and 10 pt the body.
        for (int i = 0; i < 4; ++i) {
            // Four lines of 150 make 600 characters at 10 points, against at most 152 at 14 (140
            // plus "More heading"). Their baselines of 100 to 250 keep them well away from the
            // pair under test.
            AddLine(chars, QString(150, QLatin1Char('b')), 20, 100 + 50 * i, 10);
        }
        const PdfPageLayout layout = PdfLayoutBuilder::Build(0, 612, 792, chars);
        std::vector<QString> texts = BlockTexts(layout);
        std::vector<PdfBlockKind> kinds = BlockKinds(layout);
        // Cuts off the blocks of the filler text, which follow those of the pair. Had the pair
        // made too few blocks, filler or empty entries would remain here and the comparison of the
        // texts would fail.
        texts.resize(c.Texts.size());
        kinds.resize(c.Kinds.size());
        EXPECT_EQ(texts, c.Texts);
        EXPECT_EQ(kinds, c.Kinds);
    }
}

TEST(PdfLayoutBuilderTest, BodySizeTieGoesToTheSizeSeenFirst)
{
    struct Case {
        const char *Name;
        double First;
        double Second;
    };
    // Both lines have 11 characters, so the counts tie. Running both orders shows that neither the
    // larger nor the smaller size is preferred.
    for (const Case &c : {Case{"TenFirst", 10, 12}, Case{"TwelveFirst", 12, 10}}) {
        SCOPED_TRACE(c.Name);
        std::vector<PdfLayoutChar> chars;
        AddLine(chars, QStringLiteral("same length"), 20, 700, c.First);
        AddLine(chars, QStringLiteral("equal words"), 20, 400, c.Second);
        EXPECT_EQ(PdfLayoutBuilder::Build(0, 612, 792, chars).BodySize, c.First);
    }
}

// A page as a reader sees it: a title over two columns, a table below them. The right column opens
// with its own heading, so each column becomes its own block in reading order.
TEST(PdfLayoutBuilderTest, TwoColumnPageWithHeadingAndTable)
{
    std::vector<PdfLayoutChar> chars;
    AddLine(chars, QStringLiteral("Annual report"), 72, 740, 20);
    AddLine(chars, QStringLiteral("The first column"), 72, 700, 10);
    AddLine(chars, QStringLiteral("reaches inter-"), 72, 688, 10);
    AddLine(chars, QStringLiteral("national readers."), 72, 676, 10);
    // This baseline is 2 points above the first line of the left column, yet the heading must come
    // after that whole column. Sorting by height alone would put it in front.
    AddLine(chars, QStringLiteral("Outlook"), 320, 702, 14);
    AddLine(chars, QStringLiteral("The second column"), 320, 684, 10);
    AddLine(chars, QStringLiteral("follows the first."), 320, 672, 10);
    const double tableTop = 600;
    const QStringList rows[] = {{QStringLiteral("Item"), QStringLiteral("Count")},
                                {QStringLiteral("Apples"), QStringLiteral("3")},
                                {QStringLiteral("Pears"), QStringLiteral("12")}};
    for (int row = 0; row < 3; ++row) {
        AddRun(chars, rows[row][0], 72, tableTop - 14 * row, 10);
        AddRun(chars, rows[row][1], 250, tableTop - 14 * row, 10);
        chars.push_back(PdfLayoutChar{QLatin1Char('\n'), {}, 0});
    }
    AddLine(chars, QStringLiteral("Closing words."), 72, 540, 10);

    const PdfPageLayout layout = PdfLayoutBuilder::Build(0, 612, 792, chars);
    EXPECT_EQ(layout.BodySize, 10);
    EXPECT_EQ(BlockTexts(layout),
              (std::vector<QString>{QStringLiteral("Annual report"),
                                    QStringLiteral("The first column reaches international readers."),
                                    QStringLiteral("Outlook"), QStringLiteral("The second column follows the first."),
                                    QStringLiteral("Item\tCount\nApples\t3\nPears\t12"),
                                    QStringLiteral("Closing words.")}));
    EXPECT_EQ(BlockKinds(layout),
              (std::vector<PdfBlockKind>{PdfBlockKind::Heading, PdfBlockKind::Paragraph, PdfBlockKind::Heading,
                                         PdfBlockKind::Paragraph, PdfBlockKind::Table, PdfBlockKind::Paragraph}));
    // The two text columns side by side must not be taken for a second table. A block that is no
    // table has the index -1.
    ASSERT_EQ(layout.Tables.size(), 1u);
    EXPECT_EQ(layout.Blocks[4].TableIndex, 0);
    EXPECT_EQ(layout.Blocks[5].TableIndex, -1);
}
