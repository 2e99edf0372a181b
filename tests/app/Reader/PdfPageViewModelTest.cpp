/*
 * Checks what a page's view model tells the view: its number and sizes, its image state, its frame
 * and the lists drawn over the page. The pages come from a tab opened on a fake worker client, and
 * the tests then set their state directly instead of waiting for renders. Signal counts matter as
 * much as values, since a signal without a change would make the view do needless work. The last
 * two tests cover the plain value types on their own.
 */
#include "app/Reader/PdfPageViewModel.h"

#include "app/Reader/PdfTabViewModel.h"
#include "tests/app/Reader/ReaderTabs.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/ui/SignalCounter.h"

#include <gtest/gtest.h>

#include <cmath>

using lumivelle::reader::FieldBox;
using lumivelle::reader::MarkFrame;
using lumivelle::reader::PageHighlight;
using lumivelle::reader::PdfPageViewModel;
using lumivelle::reader::PdfTabViewModel;
using quorin::pdfengine::PdfPageSize;
using namespace vellix::testing;

namespace {

// The client is declared before the tab because the tab's initializer uses it; the tab is then
// also destroyed first.
class PdfPageViewModelTest : public ::testing::Test
{
protected:
    std::shared_ptr<FakePdfWorkerClient> m_client = FakePdfWorkerClient::Create();
    std::unique_ptr<PdfTabViewModel> m_tab = OpenFakeTab(
        *m_client, QStringLiteral("/docs/a4.pdf"), FakeDocument::WithPages(10, PdfPageSize {595.28, 841.89}));
};

TEST_F(PdfPageViewModelTest, KnowsItsNumberNameAndThumbnailSize)
{
    const PdfPageViewModel &page = *m_tab->Pages()[2];
    EXPECT_EQ(page.Number(), 3);
    EXPECT_EQ(page.AutomationName(), QStringLiteral("Page 3 of 10"));
    // A thumbnail is 120 wide, so the height is 120 x 841.89 / 595.28 = 169.71. The turn below
    // swaps the sides and gives 84.85, announced by a single signal.
    EXPECT_NEAR(page.ThumbnailHeight(), 169.71, 0.01);
    const SignalCounter size(&page, &PdfPageViewModel::ThumbnailSizeChanged);
    m_tab->Rotate(1);
    EXPECT_NEAR(page.ThumbnailHeight(), 84.85, 0.01);
    EXPECT_EQ(size.count(), 1);
}

TEST_F(PdfPageViewModelTest, AnEqualFrameChangesNothing)
{
    PdfPageViewModel &page = *m_tab->Pages()[0];
    const SignalCounter frame(&page, &PdfPageViewModel::FrameChanged);
    page.SetFrame(MarkFrame {1, 2, 30, 40, true});
    page.SetFrame(MarkFrame {1, 2, 30, 40, true});
    EXPECT_EQ(frame.count(), 1);
    EXPECT_TRUE(page.HasFrame());
    // Differs from the last frame in its flag alone, which is enough to count as a change;
    // clearing the frame is the third.
    page.SetFrame(MarkFrame {1, 2, 30, 40, false});
    page.SetFrame(std::nullopt);
    EXPECT_EQ(frame.count(), 3);
    EXPECT_FALSE(page.HasFrame());
}

TEST_F(PdfPageViewModelTest, ReleasingAPageWithoutAnImageChangesNothing)
{
    PdfPageViewModel &page = *m_tab->Pages()[0];
    const SignalCounter image(&page, &PdfPageViewModel::ImageChanged);
    page.ReleaseImage();
    page.ReleaseThumbnail();
    EXPECT_EQ(image.count(), 0);
    EXPECT_EQ(page.ImagePixelWidth(), 0);
    // -1 matches no rotation from 0 to 3, so a page without an image cannot pass for one already
    // rendered the right way round.
    EXPECT_EQ(page.ImageTurns(), -1);

    page.SetImage(QImage(40, 50, QImage::Format_ARGB32_Premultiplied), 3);
    EXPECT_EQ(page.ImagePixelWidth(), 40);
    EXPECT_EQ(page.ImageTurns(), 3);
    page.ReleaseImage();
    EXPECT_EQ(image.count(), 2);
    EXPECT_EQ(page.ImageTurns(), -1);
    // Setting and releasing the image each advance the generation; the release at the start, which
    // had nothing to drop, did not.
    EXPECT_EQ(page.ImageGeneration(), 2u);
}

TEST_F(PdfPageViewModelTest, ListsHighlightsSelectionAndFieldBoxesForTheView)
{
    PdfPageViewModel &page = *m_tab->Pages()[0];
    page.Highlights().Reset({PageHighlight {1, 2, 3, 4, true}, PageHighlight {5, 6, 7, 8, false}});
    page.Selection().Append(PageHighlight {9, 10, 11, 12, false});
    page.FieldBoxes().Append(FieldBox {0, 0, 30, 20, true, false, QStringLiteral("Name"), false});

    EXPECT_EQ(page.HighlightsModel()->Count(), 2);
    // Roles are looked up by name, as a QML delegate does, so the test does not depend on their
    // numbers.
    const QHash<int, QByteArray> roles = page.HighlightsModel()->roleNames();
    EXPECT_TRUE(page.HighlightsModel()->data(page.HighlightsModel()->index(0), roles.key("isCurrent")).toBool());
    EXPECT_EQ(page.SelectionModel()->data(page.SelectionModel()->index(0), roles.key("width")).toDouble(), 11);
    const QHash<int, QByteArray> boxRoles = page.FieldBoxesModel()->roleNames();
    // A box narrower than 48 DIP shows its label beside it.
    EXPECT_FALSE(page.FieldBoxesModel()->data(page.FieldBoxesModel()->index(0), boxRoles.key("labelInside")).toBool());
    // The label starts 4 DIP past the right edge of the box: 30 + 4 = 34.
    EXPECT_EQ(page.FieldBoxesModel()->data(page.FieldBoxesModel()->index(0), boxRoles.key("labelLeft")).toDouble(), 34);
}

// Plain comparison of doubles makes NaN differ from itself, so an unchanged highlight would look
// changed. The flag must still count, as the second check shows.
TEST(PageHighlightTest, NotANumberEqualsNotANumber)
{
    const double nan = std::nan("");
    EXPECT_EQ((PageHighlight {nan, 1, 2, 3, false}), (PageHighlight {nan, 1, 2, 3, false}));
    EXPECT_NE((PageHighlight {nan, 1, 2, 3, false}), (PageHighlight {nan, 1, 2, 3, true}));
}

TEST(FieldBoxTest, PlacesTheLabelInsideAWideBoxAndBesideANarrowOne)
{
    const FieldBox wide {0, 0, 100, 20, false, false, QStringLiteral("City"), false};
    EXPECT_TRUE(wide.LabelInside());
    EXPECT_EQ(wide.LabelSize(), 11);
    EXPECT_EQ(wide.LabelLeft(), 4);
    // The inner label leaves 4 DIP free on both sides: 100 - 2 x 4 = 92.
    EXPECT_EQ(wide.LabelWidth(), 92);
    // Centred with a line height of 1.35 times the text size: 11 x 1.35 = 14.85, which leaves
    // 2.575 above.
    EXPECT_NEAR(wide.LabelTop(), (20 - 11 * 1.35) / 2, 1e-12);
    const FieldBox tall {0, 0, 100, 40, false, false, {}, false};
    EXPECT_EQ(tall.LabelSize(), 12);
    EXPECT_FALSE(tall.HasLabel());
    const FieldBox narrow {0, 0, 20, 10, false, false, QStringLiteral("x"), false};
    EXPECT_EQ(narrow.LabelSize(), 11);
    // Beside the box the label is not bound by its width of 20 and gets 160.
    EXPECT_EQ(narrow.LabelWidth(), 160);
    // Centring 14.85 in a height of 10 would give a negative top, but the label starts at 0.
    EXPECT_EQ(narrow.LabelTop(), 0);
}

} // namespace
