/*
 * Checks the JSON export piece by piece, without writing a file. Layouts and outline items are
 * first mapped to plain structure values, where rounding and the change to one-based page numbers
 * happen; the writer then turns those values into indented, CRLF-ended, ASCII-escaped text. The
 * tests compare both stages, so a failure shows which of them changed.
 */
#include "engine/export/PdfExportJson.h"

#include "engine/PdfDocument.h"
#include "engine/layout/PdfPageLayout.h"
#include "tests/engine/EngineTestFiles.h"

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::conversion;
using namespace vellix::testing;

TEST(PdfExportJsonTest, NumbersAreRoundedToTwoDecimalsHalfToEven)
{
    const auto document = PdfDocument::OpenBytes(TextPdf({TextPage {}}));
    PdfPageLayout layout;
    layout.Page = 1;
    layout.Width = 595.276;
    layout.Height = 841.89;
    PdfTextBlock block;
    // In hundredths, 12.5 and 37.5 are ties and go to the even 12 and 38, giving 0.12 and 0.38.
    // Doubles near 1e17 lie 16 apart, so the added 0.5 vanishes, and -2.005 comes to -200
    // hundredths, which is -2.
    block.Box = {0.125, 0.375, 1e17 + 0.5, -2.005};
    block.FontSize = 10.004999;
    layout.Blocks = {block};
    EXPECT_EQ(PdfExport::StructureHead(*document).PageCount, 1);
    const PdfStructurePage page = PdfExport::StructurePage(layout);
    EXPECT_EQ(page.Number, 2);
    EXPECT_EQ(page.Width, 595.28);
    EXPECT_EQ(page.Height, 841.89);
    EXPECT_EQ(page.Blocks[0].Box, (std::vector<double> {0.12, 0.38, 1e17, -2.0}));
    EXPECT_EQ(page.Blocks[0].FontSize, 10.0);
    EXPECT_EQ(page.Blocks[0].Kind, QStringLiteral("paragraph"));
    EXPECT_FALSE(page.Blocks[0].Rows);

    // The flag says whether this is the first page of the list. Whole numbers are written without
    // a fraction, and 1e17 in full digits without an exponent.
    const QByteArray json = PdfExportJson::Page(page, false);
    EXPECT_TRUE(json.contains("\"width\": 595.28,\r\n")) << json.toStdString();
    EXPECT_TRUE(json.contains("            0.12,\r\n            0.38,\r\n            100000000000000000,\r\n"
                              "            -2\r\n"));
    EXPECT_TRUE(json.contains("\"fontSize\": 10\r\n"));
}

// Bookmarks without a target have no "page", those without children no "children".
TEST(PdfExportJsonTest, AbsentValuesAreLeftOut)
{
    PdfStructure structure;
    structure.Title = QStringLiteral("\u00C9t\u00E9 \"quoted\"");
    PdfStructureBookmark child {QStringLiteral("Child"), 3, std::nullopt};
    structure.Bookmarks.push_back({QStringLiteral("Parent"), std::nullopt, std::vector {child}});
    // Closing(false) means that no page was written, so the list closes as [] on the same line. An
    // empty author is still written, unlike an absent page or absent children.
    EXPECT_EQ(PdfExportJson::Opening(structure) + PdfExportJson::Closing(false),
        QByteArray("{\r\n  \"title\": \"\\u00c9t\\u00e9 \\\"quoted\\\"\",\r\n  \"author\": \"\",\r\n"
                   "  \"pageCount\": 0,\r\n  \"bookmarks\": [\r\n    {\r\n      \"title\": \"Parent\",\r\n"
                   "      \"children\": [\r\n        {\r\n          \"title\": \"Child\",\r\n"
                   "          \"page\": 3\r\n        }\r\n      ]\r\n    }\r\n  ],\r\n  \"pages\": []\r\n}"));
}

// Text from a damaged PDF may hold a lone surrogate, which has no UTF-8 form: it is written as U+FFFD
// rather than failing the export.
TEST(PdfExportJsonTest, LoneSurrogatesBecomeReplacementCharacters)
{
    PdfStructure structure;
    structure.Author = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
    EXPECT_TRUE(PdfExportJson::Opening(structure).contains("\"author\": \"a\\ufffdb\""));
}

TEST(PdfExportJsonTest, BookmarksMapTheOutline)
{
    // Outline pages count from 0 and bookmark pages from 1, so the leaf's 0 becomes 1, while -1
    // means no target. The leaf's empty child list becomes nullopt, not an empty list.
    const PdfOutlineItem item {QStringLiteral("Top"), -1, {{QStringLiteral("Leaf"), 0, {}}}};
    const PdfStructureBookmark bookmark = PdfExport::Bookmark(item);
    EXPECT_EQ(bookmark.Page, std::nullopt);
    ASSERT_TRUE(bookmark.Children);
    EXPECT_EQ(bookmark.Children->at(0), (PdfStructureBookmark {QStringLiteral("Leaf"), 1, std::nullopt}));
}
