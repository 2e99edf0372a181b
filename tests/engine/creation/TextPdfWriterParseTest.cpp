/*
 * Feeds small texts to ParsePlain and ParseMarkdown and compares the whole list of blocks they
 * return, so order and count matter as well as content. Both parsers have the same signature,
 * which lets one runner serve the tables for plain text, headings and lists, quotes and code, and
 * tables. Splitting a table row is also checked directly through Cells, where escapes are easier
 * to see than in a full block.
 */
#include "engine/creation/TextPdfWriter_p.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace quorin::pdfengine::creation::TextPdfWriter;

namespace quorin::pdfengine::creation::TextPdfWriter {

// Readable failures: a block prints as its fields in order.
void PrintTo(const Block &block, std::ostream *out)
{
    *out << "Block{" << int(block.Kind) << ", \"" << block.Text.toStdString() << "\", " << block.Level << ", \""
         << block.Bullet.toStdString() << "\", rows " << block.Rows.size() << "}";
}

} // namespace quorin::pdfengine::creation::TextPdfWriter

namespace {

// Builds an expected table block. The first row is the header, the separator line is not stored as
// a row, and the alignments hold one entry per column. Both vectors are taken by value and moved
// in, so callers can pass braced lists without another copy.
Block Table(std::vector<QStringList> rows, std::vector<Align> aligns)
{
    Block block(Kind::Table);
    block.Rows = std::move(rows);
    block.Aligns = std::move(aligns);
    return block;
}

struct ParseCase {
    const char *Name;
    QString Text;
    std::vector<Block> Expected;
};

// Takes the parser as a function pointer, so a new table of cases needs only its rows and the
// function to call.
void RunCases(const std::vector<ParseCase> &cases, std::vector<Block> (*parse)(const QString &))
{
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(parse(c.Text), c.Expected);
    }
}

// Lines are not joined here. Trailing spaces go and leading ones stay, and a line with nothing
// left becomes a Space block. CR LF counts as one break, so "a\r\n\r\nb" gives a, Space, b. Empty
// text is still one empty line and therefore one Space, whereas ParseMarkdown returns no blocks
// for it.
TEST(TextPdfWriterParseTest, PlainTextGivesOneBlockPerLine)
{
    RunCases({
                 {"KeepsLeadingDropsTrailingSpace", QStringLiteral("  word  "), {Block(Kind::Paragraph, QStringLiteral("  word"))}},
                 {"SpacesOnlyIsSpace", QStringLiteral("   "), {Block(Kind::Space)}},
                 {"EmptyTextIsOneSpace", QString(), {Block(Kind::Space)}},
                 {"CrLfSplits",
                  QStringLiteral("a\r\n\r\nb"),
                  {Block(Kind::Paragraph, QStringLiteral("a")), Block(Kind::Space), Block(Kind::Paragraph, QStringLiteral("b"))}},
                 {"NoMarkdown", QStringLiteral("# not a heading"), {Block(Kind::Paragraph, QStringLiteral("# not a heading"))}},
             },
             ParsePlain);
}

TEST(TextPdfWriterParseTest, MarkdownHeadingsRulesAndLists)
{
    // Expected for unordered items whichever marker was typed; the cases use both the hyphen and
    // the star.
    const QString bullet = QStringLiteral("\u2022");
    // A heading needs a space after its marks, and its level is their number. A rule is exactly
    // three equal marks, so "* * *" is read as a list item whose text is "* *". A numbered marker
    // also needs a following space, which keeps "1.5 litres" a paragraph; its digits are kept as
    // typed and a closing parenthesis becomes a full stop. Two leading spaces make one level,
    // rounding down: one space gives 0, two or three give 1, and a tab gives 2.
    RunCases({
                 {"EmptyTextHasNoBlocks", QString(), {}},
                 {"HeadingKeepsClosingMarks", QStringLiteral("## Title ##"), {Block(Kind::Heading, QStringLiteral("Title ##"), 2)}},
                 {"SevenMarksIsParagraph", QStringLiteral("####### seven"), {Block(Kind::Paragraph, QStringLiteral("####### seven"))}},
                 {"MarkWithoutSpaceIsParagraph", QStringLiteral("#tag"), {Block(Kind::Paragraph, QStringLiteral("#tag"))}},
                 {"IndentedHeading", QStringLiteral("   # Up"), {Block(Kind::Heading, QStringLiteral("Up"), 1)}},
                 {"ThreeHyphensRule", QStringLiteral("---"), {Block(Kind::Rule)}},
                 {"ThreeStarsRule", QStringLiteral("***"), {Block(Kind::Rule)}},
                 {"ThreeUnderscoresRule", QStringLiteral("___"), {Block(Kind::Rule)}},
                 {"FourHyphensParagraph", QStringLiteral("----"), {Block(Kind::Paragraph, QStringLiteral("----"))}},
                 {"StarsWithSpacesListItem", QStringLiteral("* * *"), {Block(Kind::ListItem, QStringLiteral("* *"), 0, bullet)}},
                 {"DecimalIsParagraph", QStringLiteral("1.5 litres"), {Block(Kind::Paragraph, QStringLiteral("1.5 litres"))}},
                 {"ParenthesisMarker", QStringLiteral("1) one"), {Block(Kind::ListItem, QStringLiteral("one"), 0, QStringLiteral("1."))}},
                 {"ZerosKept", QStringLiteral("007. bond"), {Block(Kind::ListItem, QStringLiteral("bond"), 0, QStringLiteral("007."))}},
                 {"NeverRenumbered",
                  QStringLiteral("1. a\n1. b\n1. c"),
                  {Block(Kind::ListItem, QStringLiteral("a"), 0, QStringLiteral("1.")),
                   Block(Kind::ListItem, QStringLiteral("b"), 0, QStringLiteral("1.")),
                   Block(Kind::ListItem, QStringLiteral("c"), 0, QStringLiteral("1."))}},
                 {"OneSpaceIndentLevel0", QStringLiteral(" - a"), {Block(Kind::ListItem, QStringLiteral("a"), 0, bullet)}},
                 {"TwoSpacesLevel1", QStringLiteral("  - a"), {Block(Kind::ListItem, QStringLiteral("a"), 1, bullet)}},
                 {"ThreeSpacesLevel1", QStringLiteral("   - a"), {Block(Kind::ListItem, QStringLiteral("a"), 1, bullet)}},
                 {"TabLevel2", QStringLiteral("\t- a"), {Block(Kind::ListItem, QStringLiteral("a"), 2, bullet)}},
             },
             ParseMarkdown);
}

// Paragraph lines are collected and joined, so the pending text must be written out before any
// other block starts, or the blocks would come out of order. Quote and code lines are not joined
// and give one block each.
TEST(TextPdfWriterParseTest, MarkdownQuotesCodeAndParagraphs)
{
    // Only the unbroken run of quote marks is removed, so "> > two" keeps its second mark. Inside
    // a fence, markup is plain text, an empty line remains as an empty Code block and trailing
    // spaces are dropped. The fence ends at the next fence line, even one naming a language, or at
    // the end of the text, and either way a Space follows. Joining uses one space, but two
    // trailing spaces or a backslash put a line feed in the text instead.
    RunCases({
                 {"AllLeadingMarksRemoved", QStringLiteral(">>> deep"), {Block(Kind::Quote, QStringLiteral("deep"))}},
                 {"MarkAfterSpaceStays", QStringLiteral("> > two"), {Block(Kind::Quote, QStringLiteral("> two"))}},
                 {"TwoQuoteLines",
                  QStringLiteral("> a\n> b"),
                  {Block(Kind::Quote, QStringLiteral("a")), Block(Kind::Quote, QStringLiteral("b"))}},
                 {"UnclosedFence",
                  QStringLiteral("```\nx  \n\n# y"),
                  {Block(Kind::Code, QStringLiteral("x")), Block(Kind::Code), Block(Kind::Code, QStringLiteral("# y")), Block(Kind::Space)}},
                 {"FenceClosedByLanguageLine",
                  QStringLiteral("```c\n  int a;\n```python\nafter"),
                  {Block(Kind::Code, QStringLiteral("  int a;")), Block(Kind::Space), Block(Kind::Paragraph, QStringLiteral("after"))}},
                 {"LinesJoinedBySpace",
                  QStringLiteral("one\n  two  three"),
                  {Block(Kind::Paragraph, QStringLiteral("one two  three"))}},
                 {"TwoSpacesBreak", QStringLiteral("one  \ntwo"), {Block(Kind::Paragraph, QStringLiteral("one\ntwo"))}},
                 {"BackslashBreak", QStringLiteral("one\\\ntwo"), {Block(Kind::Paragraph, QStringLiteral("one\ntwo"))}},
                 {"FlushedBeforeHeading",
                  QStringLiteral("para\n# H"),
                  {Block(Kind::Paragraph, QStringLiteral("para")), Block(Kind::Heading, QStringLiteral("H"), 1)}},
                 {"FlushedBeforeListQuoteRuleFence",
                  QStringLiteral("a\n- b\nc\n> d\ne\n---\nf\n```\n```"),
                  {Block(Kind::Paragraph, QStringLiteral("a")), Block(Kind::ListItem, QStringLiteral("b"), 0, QStringLiteral("\u2022")),
                   Block(Kind::Paragraph, QStringLiteral("c")), Block(Kind::Quote, QStringLiteral("d")),
                   Block(Kind::Paragraph, QStringLiteral("e")), Block(Kind::Rule), Block(Kind::Paragraph, QStringLiteral("f")),
                   Block(Kind::Space)}},
                 {"EmptyLineSeparates",
                  QStringLiteral("a\n\nb"),
                  {Block(Kind::Paragraph, QStringLiteral("a")), Block(Kind::Paragraph, QStringLiteral("b"))}},
             },
             ParseMarkdown);
}

TEST(TextPdfWriterParseTest, MarkdownTables)
{
    // The header fixes the column count. Under "left | right" the line "---" must be tested as a
    // separator before it is tested as a rule; its single cell leaves the second column at Start.
    // A third separator cell over two columns is dropped. Body rows follow the same count: "1|2|3"
    // loses the 3 and "4|" gains an empty cell. The line "after" has no bar, so it ends the table
    // and starts a paragraph.
    RunCases({
                 {"RuleLineIsSeparator",
                  QStringLiteral("left | right\n---"),
                  {Table({{QStringLiteral("left"), QStringLiteral("right")}}, {Align::Start, Align::Start})}},
                 {"AlignmentsAndSurplusSeparatorCell",
                  QStringLiteral("| a | b |\n|:---|:---:|---:|"),
                  {Table({{QStringLiteral("a"), QStringLiteral("b")}}, {Align::Start, Align::Center})}},
                 {"EndAlignment",
                  QStringLiteral("a|b\n---|---:"),
                  {Table({{QStringLiteral("a"), QStringLiteral("b")}}, {Align::Start, Align::End})}},
                 {"TwoHyphensIsNoTable", QStringLiteral("a | b\n--|--"), {Block(Kind::Paragraph, QStringLiteral("a | b --|--"))}},
                 {"RowsBroughtToColumnCount",
                  QStringLiteral("a|b\n---|---\n1|2|3\n4|\nafter"),
                  {Table({{QStringLiteral("a"), QStringLiteral("b")},
                          {QStringLiteral("1"), QStringLiteral("2")},
                          {QStringLiteral("4"), QString()}},
                         {Align::Start, Align::Start}),
                   Block(Kind::Paragraph, QStringLiteral("after"))}},
             },
             ParseMarkdown);
}

TEST(TextPdfWriterParseTest, CellsHonourEscapedBars)
{
    struct Case {
        const char *Name;
        QString Row;
        QStringList Expected;
    };
    // Outer bars are not cell borders, and cells are trimmed. In "| a \| b | c |" the escaped bar
    // does not split, leaving "a | b" and "c". A backslash before another character is kept. A
    // final bar that is escaped belongs to the text, so it must not be stripped as an outer bar.
    // An empty row yields one empty cell, not an empty list.
    const std::vector<Case> cases = {
        {"EscapedBarIsLiteral", QStringLiteral("| a \\| b | c |"), {QStringLiteral("a | b"), QStringLiteral("c")}},
        {"OtherBackslashStays", QStringLiteral("a\\b | c"), {QStringLiteral("a\\b"), QStringLiteral("c")}},
        {"TrailingEscapedBarKept", QStringLiteral("a | b\\|"), {QStringLiteral("a"), QStringLiteral("b|")}},
        {"EmptyRowOneCell", QString(), {QString()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Cells(c.Row), c.Expected);
    }
}

} // namespace
