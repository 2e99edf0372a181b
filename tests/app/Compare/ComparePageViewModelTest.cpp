/*
 * Checks what the compare page shows for a pair of pages: the boxes laid over the page pictures
 * and the texts of the list entries. Boxes arrive in PDF units with the origin at the bottom left
 * and leave in picture units from the top left, scaled and widened by 1 on each side. The list
 * entries are built straight from page differences, without a document.
 */
#include "app/Compare/ComparePageViewModel.h"
#include "app/Compare/ComparePageItem.h"
#include "tests/app/kit/StringTables.h"

#include <gtest/gtest.h>

using lumivelle::compare::CompareOverlay;
using lumivelle::compare::ComparePageItem;
using lumivelle::compare::ComparePageViewModel;
using quorin::pdfengine::PdfPageGeometry;
using quorin::pdfengine::conversion::PdfBox;
using quorin::pdfengine::conversion::PdfPageDiff;

namespace {

class ComparePageViewModelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { vellix::testing::AddStringTables(); }
};

// The tolerance fits expected values that are rounded to three decimals.
void ExpectBox(const CompareOverlay &box, double left, double top, double width, double height)
{
    EXPECT_NEAR(box.Left, left, 0.001);
    EXPECT_NEAR(box.Top, top, 0.001);
    EXPECT_NEAR(box.Width, width, 0.001);
    EXPECT_NEAR(box.Height, height, 0.001);
}

// The fourth argument tells whether boxes are turned with the page. The last check passes false:
// on the 612 high turned page the box top is 612 - 720 - 1 = -109, above the picture, which is
// fine because just the arithmetic is tested.
TEST_F(ComparePageViewModelTest, BoxesTurnAndMoveWithTheVisiblePage)
{
    const PdfBox word {72, 700, 144, 720};
    // A page 612 wide is drawn 460 wide. The left edge becomes 72 * 460 / 612 - 1 = 53.118 and the
    // width 72 * 460 / 612 + 2 = 56.118. The top is the same as the left, because 792 - 720 is
    // also 72.
    const double scale = 460.0 / 612;
    // An upright letter page: the PDF origin at the bottom left becomes the picture's top left.
    ExpectBox(
        ComparePageViewModel::Overlays({word}, QStringLiteral("added"), PdfPageGeometry::Plain(612, 792), true, scale)
            .front(),
        53.118, 53.118, 56.118, 17.033);
    // A visible box that starts at 50, 100: the word moves by that much.
    const PdfPageGeometry cropped {0, 50, 100, 512, 660};
    ExpectBox(
        ComparePageViewModel::Overlays({word}, QStringLiteral("added"), cropped, true, 1).front(), 21, 39, 74, 22);
    // A page turned a quarter clockwise: its left edge becomes the top, so the word stands near the top
    // right of the wide picture.
    const PdfPageGeometry turned {1, 0, 0, 612, 792};
    const CompareOverlay turnedBox
        = ComparePageViewModel::Overlays({word}, QStringLiteral("added"), turned, true, 1).front();
    // The word's width and height swap: 20 + 2 = 22 across and 72 + 2 = 74 down.
    ExpectBox(turnedBox, 700 - 1, 72 - 1, 22, 74);
    // Areas were found on the displayed page already and are not turned again.
    ExpectBox(ComparePageViewModel::Overlays({word}, QStringLiteral("visual"), turned, false, 1).front(), 71,
        612 - 720 - 1, 74, 22);
}

TEST_F(ComparePageViewModelTest, AtMostTwoThousandBoxesOfAKind)
{
    const std::vector<PdfBox> boxes(2500, PdfBox {1, 1, 2, 2});
    const auto overlays
        = ComparePageViewModel::Overlays(boxes, QStringLiteral("removed"), PdfPageGeometry::Plain(10, 10), true, 1);
    EXPECT_EQ(overlays.size(), 2000U);
    EXPECT_TRUE(overlays.front().IsRemoved());
    EXPECT_FALSE(overlays.front().IsAdded());
}

TEST_F(ComparePageViewModelTest, ItemsDescribeTheirPair)
{
    struct Case {
        const char *Name;
        PdfPageDiff Diff;
        const char *Title;
        const char *Detail;
        const char *Words;
    };
    // Page numbers count from 0 and -1 means that the document has no such page. Titles count from
    // 1, so page 3 reads "Page 4".
    const auto pair = [](int a, int b) {
        PdfPageDiff diff;
        diff.PageA = a;
        diff.PageB = b;
        return diff;
    };
    PdfPageDiff size = pair(0, 0);
    size.SizeChanged = true;
    PdfPageDiff words = pair(1, 1);
    words.Removed = {{0, 0, 1, 1}};
    words.RemovedText = {QStringLiteral("old")};
    words.Added = {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}};
    words.AddedText = {QStringLiteral("new"), QStringLiteral("words"), QStringLiteral("here")};
    // Copied after the words are filled in, so this pair has both a turn and word changes.
    PdfPageDiff turned = words;
    turned.Rotation = 90;
    PdfPageDiff turnedOnly = pair(3, 3);
    turnedOnly.Rotation = 270;
    PdfPageDiff areas = pair(0, 0);
    areas.Visual = {{0, 0, 1, 1}, {0, 0, 1, 1}};
    // The detail joins its parts in a fixed order, with the turn before the removed and the added
    // words, and uses the singular for one word. The word line marks removed words with a true
    // minus sign, not a hyphen.
    const Case cases[] = {
        {"OnlyChanged", pair(-1, 3), "Page 4", "Only in the changed document", ""},
        {"OnlyOriginal", pair(4, -1), "Page 5", "Only in the original (removed)", ""},
        {"Size", size, "Page 1", "Page size changed", ""},
        {"Same", pair(2, 2), "Page 3", "No differences", ""},
        {"Words", words, "Page 2", "1 word removed \u00B7 3 words added", "\u2212 old   + new   + words   + here"},
        {"Areas", areas, "Page 1", "2 areas look different", ""},
        {"Turned", turned, "Page 2", "Page turned 90° \u00B7 1 word removed \u00B7 3 words added",
            "\u2212 old   + new   + words   + here"},
        {"TurnedOnly", turnedOnly, "Page 4", "Page turned 270°", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const ComparePageItem item(c.Diff);
        EXPECT_EQ(item.Title(), QString::fromUtf8(c.Title));
        EXPECT_EQ(item.Detail(), QString::fromUtf8(c.Detail));
        EXPECT_EQ(item.Words(), QString::fromUtf8(c.Words));
    }
}

} // namespace
