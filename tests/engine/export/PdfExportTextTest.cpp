/*
 * Checks the Markdown, HTML and plain text writers on page layouts built by hand, so no PDF is
 * opened. Small builders put together blocks, tables and pages, and the tests hand these to
 * PdfExport and compare the result with literal strings. Line endings are part of those strings,
 * so a change from CR LF to LF fails here.
 */
#include "engine/export/PdfExportText.h"

#include "engine/layout/PdfPageLayout.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::conversion;

namespace {

// A table block carries no text of its own: tableIndex points into the Tables of its page, and -1
// means no table.
PdfTextBlock Block(PdfBlockKind kind, const QString &text, double fontSize = 10, int tableIndex = -1)
{
    PdfTextBlock block;
    block.Kind = kind;
    block.Text = text;
    block.FontSize = fontSize;
    block.TableIndex = tableIndex;
    return block;
}

PdfPageLayout Page(int index, std::vector<PdfTextBlock> blocks, std::vector<PdfTable> tables = {})
{
    PdfPageLayout page;
    page.Page = index;
    page.Blocks = std::move(blocks);
    page.Tables = std::move(tables);
    return page;
}

PdfTable Rows(std::vector<std::vector<QString>> rows)
{
    PdfTable table;
    table.Rows = std::move(rows);
    return table;
}

} // namespace

TEST(PdfExportTextTest, HeadingLevelFollowsTheBodySize)
{
    const PdfPageLayout page = Page(0, {});
    EXPECT_EQ(PdfExport::HeadingLevel(Block(PdfBlockKind::Heading, {}, 16), page), 1);
    EXPECT_EQ(PdfExport::HeadingLevel(Block(PdfBlockKind::Heading, {}, 15), page), 2);
    // NaN compares false with every number, yet the heading still needs a level, and 2 is the
    // expected one.
    EXPECT_EQ(PdfExport::HeadingLevel(Block(PdfBlockKind::Heading, {}, std::nan("")), page), 2);
}

TEST(PdfExportTextTest, MarkdownFillsShortRowsAndEscapesOnlyWhatItMust)
{
    const std::vector<PdfPageLayout> layouts {
        Page(0, {Block(PdfBlockKind::Heading, QStringLiteral("#hash"), 20), Block(PdfBlockKind::Table, {}, 10, 0)},
            {Rows({{QStringLiteral("a|b"), QStringLiteral("*c*")},
                {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}})}),
        Page(1, {Block(PdfBlockKind::Paragraph, QStringLiteral("line one\nline #two  "))}),
        Page(2, {}),
    };
    // The widest row sets three columns, so the first row gains an empty cell. A pipe would end
    // its cell and a leading # would start a heading, so both are escaped, while "*c*" and the #
    // inside a line stay.
    EXPECT_EQ(PdfExport::Markdown(layouts),
        QStringLiteral("# \\#hash\r\n\r\n| a\\|b | *c* |  |\r\n| --- | --- | --- |\r\n| 1 | 2 | 3 |\r\n\r\n"
                       "line one\nline #two\n"));
    EXPECT_EQ(PdfExport::Markdown({Page(0, {})}), QStringLiteral("\n"));
}

TEST(PdfExportTextTest, HtmlWritesEveryRowAsItIsAndEmptyPagesAsEmptySections)
{
    const std::vector<PdfPageLayout> layouts {
        Page(4, {Block(PdfBlockKind::Table, {}, 10, 0)},
            {Rows({{QStringLiteral("x"), QStringLiteral("y")}, {QStringLiteral("1")}})}),
        Page(5, {}),
    };
    EXPECT_TRUE(PdfExport::HtmlOpening(QString()).contains(QStringLiteral("<title></title>\r\n")));
    const QString html
        = PdfExport::HtmlSection(layouts[0]) + PdfExport::HtmlSection(layouts[1]) + PdfExport::HtmlClosing();
    // Section ids count from one, so page index 4 becomes page-5. The short row keeps its single
    // cell.
    EXPECT_TRUE(html.endsWith(QStringLiteral("<section id=\"page-5\" dir=\"auto\">\r\n<table>\r\n"
                                             "<tr><th>x</th><th>y</th></tr>\r\n<tr><td>1</td></tr>\r\n</table>\r\n"
                                             "</section>\r\n<section id=\"page-6\" dir=\"auto\">\r\n</section>\r\n"
                                             "</body></html>\r\n")));
}

TEST(PdfExportTextTest, HtmlEncodingOfMarkupLatinOneAndAstralCharacters)
{
    const QString text = QStringLiteral("\"&'<>") + QChar(0xA0) + QChar(0xFF) + QChar(0x100) + QChar(0x07)
        + QStringLiteral("\U0001F600") + QChar(0xDC00) + QStringLiteral("z");
    // U+00A0 to U+00FF turn into decimal references, but U+0100 and the control character pass
    // through. The surrogate pair becomes one number, 128512, and the lone surrogate becomes
    // U+FFFD.
    EXPECT_EQ(PdfExport::HtmlEncode(text),
        QStringLiteral("&quot;&amp;&#39;&lt;&gt;&#160;&#255;") + QChar(0x100) + QChar(0x07)
            + QStringLiteral("&#128512;") + QChar(0xFFFD) + QStringLiteral("z"));
}

TEST(PdfExportTextTest, PlainTextSeparatesPagesWithOneEmptyLine)
{
    PdfPageLayout first = Page(0, {});
    first.Lines.push_back({QStringLiteral("first"), {}, 10, {}});
    PdfPageLayout last = Page(2, {});
    last.Lines.push_back({QStringLiteral("last"), {}, 10, {}});
    // The empty middle page keeps its place: two line breaks before it and two after it make four.
    EXPECT_EQ(PdfExport::PlainText({first, Page(1, {}), last}), QStringLiteral("first\n\n\n\nlast\n"));
}
