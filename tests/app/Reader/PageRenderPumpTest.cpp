/*
 * Drives a PDF tab against a fake worker client and checks which pages are rendered, in what
 * order, at what size and when their images go away. A test reports pages or thumbnails as
 * realized or unrealized, as a view would, and then reads the fake's request list. The fake
 * answers a render at once unless HoldRenders is in force, so holding and releasing creates a
 * queue or a late answer. Page images are charged to one shared PageImageBudget, so exact checks
 * of its total need earlier tabs to have given their charges back.
 */
#include "app/Reader/PageRenderPump.h"

#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "engine/PdfException.h"
#include "engine/worker/PdfWorkerConnection.h"
#include "tests/app/Reader/ReaderTabs.h"
#include "tests/app/Reader/ScopedPageImageLimit.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using lumivelle::reader::PageImageBudget;
using lumivelle::reader::PdfPageViewModel;
using lumivelle::reader::PdfTabViewModel;
using quorin::pdfengine::PdfException;
using quorin::pdfengine::PdfPageSize;
using quorin::pdfengine::worker::PdfWorkerException;
using namespace vellix::testing;

namespace {

const QString path = QStringLiteral("/docs/manual.pdf");

// The tabs are locals of the test bodies, so they are destroyed before the client and the error
// list they were opened with. GoogleTest builds a new fixture for each test, so request counts
// start from zero.
class PageRenderPumpTest : public ::testing::Test
{
protected:
    std::unique_ptr<PdfTabViewModel> Open(FakeDocument script)
    {
        auto tab = OpenFakeTab(*m_client, path, std::move(script), &m_errors);
        // Pins the scale so that expected sizes can be worked out: at zoom 1 a point is 96/72 DIP,
        // which makes a page of 612 x 792 points 816 x 1,056 DIP.
        tab->SetZoom(1);
        return tab;
    }

    // Gives zero-based page indexes in the order the requests were made, with thumbnails and
    // failed renders included.
    [[nodiscard]] std::vector<int> RenderedPages() const
    {
        std::vector<int> pages;
        for (const FakeRenderRequest &request : m_client->Renders()) {
            pages.push_back(request.Page);
        }
        return pages;
    }

    // Reports the pages one by one in the given order, which matters: the first can be sent before
    // the rest are queued. Indexes count from zero and are not range checked.
    static void Realize(PdfTabViewModel &tab, std::initializer_list<int> indexes)
    {
        for (const int index : indexes) {
            tab.PageRealized(tab.Pages()[static_cast<std::size_t>(index)]);
        }
    }

    std::shared_ptr<FakePdfWorkerClient> m_client = FakePdfWorkerClient::Create();
    QStringList m_errors;
};

TEST_F(PageRenderPumpTest, RendersOnlyRealizedPagesNearestTheCurrentPageFirst)
{
    const auto tab = Open(FakeDocument::WithPages(12));
    // GoToPage takes a page number, so the current page is index 5. The waiting pages 5, 4 and 7
    // are 0, 1 and 2 away from it, which gives their order after page 2.
    tab->GoToPage(6);
    m_client->HoldRenders();
    Realize(*tab, {2, 9, 4, 5, 7});
    // Page 9 is withdrawn while it still waits, so no request for it may appear.
    tab->PageUnrealized(tab->Pages()[9]);
    // The first page realized went out at once; the rest wait for it and go nearest first.
    m_client->ReleaseRenders();
    EXPECT_EQ(RenderedPages(), (std::vector<int> {2, 5, 4, 7}));
    for (const int index : {2, 4, 5, 7}) {
        EXPECT_TRUE(tab->Pages()[static_cast<std::size_t>(index)]->HasImage()) << index;
    }
    EXPECT_FALSE(tab->Pages()[9]->HasImage());
}

TEST_F(PageRenderPumpTest, KeepsAnImageWithinEightPercentOfTheWantedWidth)
{
    const auto tab = Open(FakeDocument::WithPages(1));
    // 816 DIP x 1.5 gives a target width of 1,224 pixels.
    tab->SetRenderScaling(1.5);
    PdfPageViewModel &page = *tab->Pages()[0];
    Realize(*tab, {0});
    ASSERT_EQ(m_client->Renders().size(), 1u);
    EXPECT_EQ(m_client->Renders()[0].Width, 1224);
    EXPECT_EQ(m_client->Renders()[0].Height, 1584);
    EXPECT_EQ(page.ImagePixelWidth(), 1224);
    EXPECT_EQ(page.ImageTurns(), 0);

    tab->SetZoom(1300.0 / 1224); // the target becomes 1,300 pixels: within 8 %
    EXPECT_EQ(m_client->Renders().size(), 1u);
    // 1,400 is 176 pixels off the 1,224 held, past the 8 % limit of about 98, so a new render
    // replaces the image.
    tab->SetZoom(1400.0 / 1224);
    ASSERT_EQ(m_client->Renders().size(), 2u);
    EXPECT_EQ(m_client->Renders()[1].Width, 1400);
    EXPECT_EQ(page.ImagePixelWidth(), 1400);

    // A turn makes the image stale whatever its width, because its content has the old
    // orientation.
    tab->Rotate(1);
    ASSERT_EQ(m_client->Renders().size(), 3u);
    EXPECT_EQ(m_client->Renders()[2].QuarterTurns, 1);
    EXPECT_EQ(page.ImageTurns(), 1);
}

TEST_F(PageRenderPumpTest, CapsAHugePageAndRendersItAgainWheneverItIsQueued)
{
    // The requests are what matters here: failing them spares the test the hundreds of megabytes.
    for (int i = 0; i < 3; ++i) {
        // Failures are used up one per render: the first by the letter page, the other two by the
        // two requests for the larger page.
        m_client->FailNext(FakeCall::Render, PdfWorkerException::Stopped());
    }
    const auto tab = Open(FakeDocument::WithPages(2, PdfPageSize {612, 792}));
    tab->SetZoom(8);
    Realize(*tab, {0});
    ASSERT_EQ(m_client->Renders().size(), 1u);
    EXPECT_EQ(m_client->Renders()[0].Width, 6528); // a letter page at zoom 8 is below the cap
    EXPECT_EQ(m_client->Renders()[0].Height, 8448);

    const auto a0 = Open(FakeDocument::WithPages(1, PdfPageSize {2384, 3370}));
    a0->SetZoom(8);
    Realize(*a0, {0});
    ASSERT_EQ(m_client->Renders().size(), 2u);
    // Uncapped, this page would take about 25,429 x 35,947 pixels, over 900 million. The ratio
    // check makes sure both sides shrink by the same factor.
    const FakeRenderRequest capped = m_client->Renders()[1];
    EXPECT_LE(qint64(capped.Width) * capped.Height, 100'000'000);
    EXPECT_NEAR(double(capped.Width) / capped.Height, 2384.0 / 3370, 1e-3);
    a0->PageUnrealized(a0->Pages()[0]);
    Realize(*a0, {0});
    EXPECT_EQ(m_client->Renders().size(), 3u);
}

// A letter page at zoom 0.1 and scaling 1 is 82 x 106 pixels.
constexpr qint64 smallImageBytes = qint64(82) * 106 * 4;

TEST_F(PageRenderPumpTest, ReleasesTheLeastRecentlySeenHiddenImagesBeyondTheBudget)
{
    // Room for 40 images while 50 are rendered, so ten must go. Pages 38 to 49 stay realized and
    // keep theirs, which leaves 0 to 9 as the oldest hidden ones.
    const ScopedPageImageLimit limit(40 * smallImageBytes);
    const auto tab = Open(FakeDocument::WithPages(60));
    tab->SetZoom(0.1); // small renders
    // Fifty pages are shown one after another, then twelve of them stay in view.
    for (int i = 0; i < 50; ++i) {
        Realize(*tab, {i});
        if (i < 38) {
            tab->PageUnrealized(tab->Pages()[static_cast<std::size_t>(i)]);
        }
    }
    int held = 0;
    for (int i = 0; i < 60; ++i) {
        const bool has = tab->Pages()[static_cast<std::size_t>(i)]->HasImage();
        held += has ? 1 : 0;
        // The ten hidden pages used longest ago lost their images.
        EXPECT_EQ(has, i >= 10 && i < 50) << i;
    }
    EXPECT_EQ(held, 40);
    EXPECT_EQ(tab->Pages()[10]->Image().sizeInBytes(), smallImageBytes);
    // Compared exactly, so an image released without returning its charge, or charged twice, would
    // show here.
    EXPECT_EQ(PageImageBudget::Shared().Charged(), 40 * smallImageBytes);
}

TEST_F(PageRenderPumpTest, NeverReleasesTheImagesOfPagesOnScreen)
{
    // 45 realized pages against room for 40: the budget is overrun by five images rather than
    // blanking a page in view.
    const ScopedPageImageLimit limit(40 * smallImageBytes);
    const auto tab = Open(FakeDocument::WithPages(45));
    tab->SetZoom(0.1);
    for (int i = 0; i < 45; ++i) {
        Realize(*tab, {i});
    }
    for (const PdfPageViewModel *page : tab->Pages()) {
        EXPECT_TRUE(page->HasImage()) << page->Number();
    }
    EXPECT_EQ(PageImageBudget::Shared().Charged(), 45 * smallImageBytes);
}

TEST_F(PageRenderPumpTest, AHiddenTabKeepsOnlyItsThumbnailsAndRendersItsPagesWhenShownAgain)
{
    const auto tab = Open(FakeDocument::WithPages(4));
    Realize(*tab, {0, 1});
    tab->ThumbnailRealized(tab->Pages()[0]);
    ASSERT_TRUE(tab->Pages()[1]->HasImage());
    ASSERT_TRUE(tab->Pages()[0]->HasThumbnail());
    m_client->HoldRenders();
    Realize(*tab, {2});
    ASSERT_EQ(m_client->HeldRenderCount(), 1);

    tab->SetIsShown(false);
    m_client->ReleaseRenders(); // the render in flight lands on a hidden tab
    for (const PdfPageViewModel *page : tab->Pages()) {
        EXPECT_FALSE(page->HasImage()) << page->Number();
    }
    EXPECT_TRUE(tab->Pages()[0]->HasThumbnail());
    // Page 0 still has its thumbnail, so a total of zero shows that thumbnails are not charged to
    // this budget.
    EXPECT_EQ(PageImageBudget::Shared().Charged(), 0);
    // Hidden, it renders nothing, whatever the view or the zoom asks.
    const std::size_t renders = m_client->Renders().size();
    // Page 3 is remembered as realized although the tab is hidden, which is why showing the tab
    // again asks for four pages and not three.
    Realize(*tab, {3});
    tab->SetZoom(2);
    EXPECT_EQ(m_client->Renders().size(), renders);

    tab->SetIsShown(true);
    EXPECT_EQ(m_client->Renders().size(), renders + 4);
    for (const PdfPageViewModel *page : tab->Pages()) {
        EXPECT_TRUE(page->HasImage()) << page->Number();
    }
    EXPECT_EQ(PageImageBudget::Shared().Charged(), 4 * tab->Pages()[0]->Image().sizeInBytes());
}

TEST_F(PageRenderPumpTest, AThumbnailScrolledOutOfTheListGoesAndIsRenderedAgainWhenItComesBack)
{
    const auto tab = Open(FakeDocument::WithPages(3));
    PdfPageViewModel *first = tab->Pages()[0];
    tab->ThumbnailRealized(first);
    tab->ThumbnailRealized(tab->Pages()[1]);
    ASSERT_TRUE(first->HasThumbnail());
    // Counted after both thumbnails arrived, so the one extra request expected below belongs to
    // the first page.
    const std::size_t renders = m_client->Renders().size();

    tab->ThumbnailUnrealized(first);
    EXPECT_FALSE(first->HasThumbnail());
    EXPECT_TRUE(tab->Pages()[1]->HasThumbnail()) << "the thumbnail still in the list stays";

    tab->ThumbnailRealized(first);
    EXPECT_TRUE(first->HasThumbnail());
    EXPECT_EQ(m_client->Renders().size(), renders + 1);
}

TEST_F(PageRenderPumpTest, RendersThumbnailsAfterPagesAndAgainAfterARotation)
{
    const auto tab = Open(FakeDocument::WithPages(3, PdfPageSize {595.28, 841.89}));
    m_client->HoldRenders();
    tab->ThumbnailRealized(tab->Pages()[0]);
    tab->ThumbnailRealized(tab->Pages()[1]);
    Realize(*tab, {2});
    m_client->ReleaseRenders();
    // The first thumbnail went out before the page was realized; the page then comes before the other.
    EXPECT_EQ(RenderedPages(), (std::vector<int> {0, 2, 1}));
    // The height follows from the page's shape: 120 x 841.89 / 595.28 = 169.7, rounded to 170.
    EXPECT_EQ(m_client->Renders()[0].Width, 120);
    EXPECT_EQ(m_client->Renders()[0].Height, 170);
    EXPECT_EQ(tab->Pages()[0]->Thumbnail().size(), QSize(120, 170));

    // Held so that the gap between dropping the old thumbnail and receiving the new one can be
    // seen; otherwise the fake would fill it before the check.
    m_client->HoldRenders();
    tab->Rotate(1);
    EXPECT_FALSE(tab->Pages()[0]->HasThumbnail());
    m_client->ReleaseRenders();
    // Turned, the sides swap: 120 x 595.28 / 841.89 = 84.85, which rounds to 85 pixels.
    EXPECT_EQ(tab->Pages()[0]->Thumbnail().size(), QSize(120, 85));
    EXPECT_NEAR(tab->Pages()[0]->ThumbnailHeight(), 84.85, 0.01);
}

TEST_F(PageRenderPumpTest, AFailedRenderIsReportedOnceAndTriedAgainOnlyWhenQueuedAgain)
{
    const auto tab = Open(FakeDocument::WithPages(4));
    tab->GoToPage(3);
    Realize(*tab, {2});
    ASSERT_TRUE(tab->Pages()[2]->HasImage());
    const quint64 generation = tab->Pages()[2]->ImageGeneration();

    // The first failure meets the larger render that the zoom asks for index 2, the second meets
    // the first render of index 3. The messages use page numbers, so they say 3 and 4.
    m_client->FailNext(FakeCall::Render, PdfException::PageNotFound(2));
    m_client->FailNext(FakeCall::Render, PdfWorkerException::Stopped());
    tab->SetZoom(2);
    Realize(*tab, {3});
    ASSERT_EQ(m_errors.size(), 2);
    EXPECT_TRUE(m_errors[0].startsWith(QStringLiteral("Page 3 could not be displayed | ")));
    EXPECT_EQ(m_errors[1], QStringLiteral("Page 4 could not be displayed | The PDF worker stopped unexpectedly."));
    EXPECT_EQ(tab->Pages()[2]->ImageGeneration(), generation); // the old image stays
    EXPECT_FALSE(tab->Pages()[3]->HasImage());
    const std::size_t renders = m_client->Renders().size();

    tab->PageUnrealized(tab->Pages()[3]);
    Realize(*tab, {3});
    // One request, for index 3. Index 2 still shows its image from zoom 1 but is not tried again,
    // because nothing has queued it since.
    EXPECT_EQ(m_client->Renders().size(), renders + 1);
    EXPECT_TRUE(tab->Pages()[3]->HasImage());
    EXPECT_EQ(m_errors.size(), 2);
}

TEST_F(PageRenderPumpTest, DisposingDuringARenderDropsItsImageSilently)
{
    const auto tab = Open(FakeDocument::WithPages(2));
    m_client->HoldRenders();
    Realize(*tab, {0, 1});
    ASSERT_EQ(m_client->HeldRenderCount(), 1);
    // Disposal is awaited while the render is still held, so it has to finish without waiting for
    // that render.
    AwaitInTest(tab->DisposeAsync());
    m_client->ReleaseRenders();
    EXPECT_FALSE(tab->Pages()[0]->HasImage());
    // The second page was still queued, and disposal keeps it from being sent.
    EXPECT_EQ(m_client->Renders().size(), 1u);
    EXPECT_TRUE(m_errors.isEmpty());
    EXPECT_EQ(m_client->Disposed(), QStringList {path});
}

TEST_F(PageRenderPumpTest, ARenderThatArrivesAfterTheTabIsGoneIsDropped)
{
    auto tab = Open(FakeDocument::WithPages(1));
    m_client->HoldRenders();
    Realize(*tab, {0});
    // Destroys the tab without DisposeAsync, so the answer comes when its receiver no longer
    // exists and must not touch it.
    tab.reset();
    m_client->ReleaseRenders();
    EXPECT_TRUE(m_errors.isEmpty());
}

TEST_F(PageRenderPumpTest, FittedRendersFitTheBoxAndGiveNothingOnFailure)
{
    const auto tab = Open(FakeDocument::WithPages(1));
    const QImage fitted = AwaitInTest(tab->RenderFittedAsync(0, 1920, 1080, 1));
    // Turned, the page is 792 x 612 and the box height limits it: 792 x 1,080 / 612 = 1,397.6, cut
    // to 1,397.
    EXPECT_EQ(fitted.size(), QSize(1397, 1080));
    m_client->FailNext(FakeCall::Render, PdfWorkerException::Stopped());
    // The caller learns of the failure from the null image; unlike a failed page in the view, it
    // adds nothing to the error list.
    EXPECT_TRUE(AwaitInTest(tab->RenderFittedAsync(0, 1920, 1080, 0)).isNull());
    EXPECT_TRUE(m_errors.isEmpty());
}

} // namespace
