/*
 * Checks a slide show over a reader tab: which page it shows, at what pixel size, and how keys and
 * presses move it. The helper opens a scripted document, moves the tab to the start page, attaches
 * the show and gives it a screen size, which leads to the first render. The counter follows a page
 * change at once, whereas the picture changes when its render arrives, so tests look at both. Page
 * indexes of the show and of render requests start at 0; slide numbers and counter texts start at
 * 1.
 */
#include "app/Reader/Presentation/PresentationViewModel.h"

#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "engine/PdfException.h"
#include "tests/app/Reader/ReaderTabs.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using lumivelle::reader::PdfTabViewModel;
using lumivelle::reader::PresentationViewModel;
using namespace vellix::testing;

namespace {

const QString path = QStringLiteral("/docs/slides.pdf");

class PresentationViewModelTest : public ::testing::Test
{
protected:
    // The tab goes to its page before the show is attached, because the show starts at the tab's
    // current page. The last argument of resize is the number of pixels per DIP.
    void Present(int pages, int startPage = 1)
    {
        m_tab = OpenFakeTab(*m_client, path, FakeDocument::WithPages(pages, {400, 300}));
        m_tab->GoToPage(startPage);
        m_show.SetTab(m_tab.get());
        m_show.resize(1000, 600, 2);
    }

    // The page of the picture on screen, from 1; 0 without one.
    [[nodiscard]] int SlideNumber() const { return m_show.Slide() ? m_show.Slide()->Number() : 0; }

    std::shared_ptr<FakePdfWorkerClient> m_client = FakePdfWorkerClient::Create();
    std::unique_ptr<PdfTabViewModel> m_tab;
    // Declared after the tab, so the show is destroyed before the tab it points to.
    PresentationViewModel m_show;
};

TEST_F(PresentationViewModelTest, StartsAtTheCurrentPageRenderedAtTheScreensPixels)
{
    Present(12, 3);
    EXPECT_EQ(m_show.CounterText(), QStringLiteral("3 / 12"));
    ASSERT_EQ(SlideNumber(), 3);
    // A 400 x 300 page fitted into 2000 x 1200 pixels: 1600 x 1200, shown as 800 x 600 DIP.
    const auto &render = m_client->Renders().back();
    EXPECT_EQ(render.Page, 2);
    EXPECT_EQ(render.Width, 1600);
    EXPECT_EQ(render.Height, 1200);
    EXPECT_EQ(m_show.Slide()->Width(), 800);
    EXPECT_EQ(m_show.Slide()->Height(), 600);

    // The width limits now: min(500 / 400, 600 / 300) = 1.25 gives 500 x 375 pixels, and at a
    // scaling of 1 as many DIP.
    m_show.resize(500, 600, 1); // a new size renders again
    EXPECT_EQ(m_client->Renders().back().Width, 500);
    EXPECT_EQ(m_show.Slide()->Width(), 500);
}

TEST_F(PresentationViewModelTest, TheKeysOfTheShowMoveThroughThePagesAndStopAtTheEnds)
{
    Present(12);
    struct Case {
        const char *Name;
        int Key;
        int Page; // from 1, after the key
    };
    // The cases build on one another, each starting on the page where the one before ended, so
    // their order matters.
    const std::vector<Case> cases {{"BackOnTheFirstPageStays", Qt::Key_Left, 1}, {"Up", Qt::Key_Up, 1},
        {"PageUp", Qt::Key_PageUp, 1}, {"Backspace", Qt::Key_Backspace, 1}, {"P", Qt::Key_P, 1},
        {"Enter", Qt::Key_Return, 2}, {"Space", Qt::Key_Space, 3}, {"PageDown", Qt::Key_PageDown, 4},
        {"Right", Qt::Key_Right, 5}, {"Down", Qt::Key_Down, 6}, {"N", Qt::Key_N, 7}, {"BackOne", Qt::Key_P, 6},
        {"End", Qt::Key_End, 12}, {"ForwardOnTheLastPageStays", Qt::Key_N, 12}, {"Home", Qt::Key_Home, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A key of the show counts as handled even when it cannot move any further.
        EXPECT_TRUE(m_show.handleKey(c.Key));
        EXPECT_EQ(m_show.Page() + 1, c.Page);
        EXPECT_EQ(SlideNumber(), c.Page);
    }
    EXPECT_FALSE(m_show.handleKey(Qt::Key_5)); // not a key of the show
    EXPECT_EQ(m_show.Page(), 0);

    // The argument tells the direction: false goes forward, true goes back. The second step back
    // meets the first page and stays there.
    m_show.press(false);
    EXPECT_EQ(m_show.Page(), 1);
    m_show.press(true);
    m_show.press(true);
    EXPECT_EQ(m_show.Page(), 0);
}

// The last page is also the first here, so End must land on index 0.
TEST_F(PresentationViewModelTest, EndOnAOnePageDocumentShowsPageOneOfOne)
{
    Present(1);
    EXPECT_TRUE(m_show.handleKey(Qt::Key_End));
    EXPECT_EQ(m_show.CounterText(), QStringLiteral("1 / 1"));
}

TEST_F(PresentationViewModelTest, OnlyTheLastPageAskedForIsShownWhenKeysOutrunTheRenders)
{
    Present(12);
    // Held only after the first slide has arrived, so page one is on screen while the four renders
    // wait.
    m_client->HoldRenders();
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(m_show.handleKey(Qt::Key_Right));
    }
    EXPECT_EQ(m_show.CounterText(), QStringLiteral("5 / 12")); // the counter moves at once
    EXPECT_EQ(SlideNumber(), 1);
    // The spy starts before the release, so a picture of pages 2 to 4 shown on the way would be
    // counted.
    QSignalSpy slides(&m_show, &PresentationViewModel::SlideChanged);
    m_client->ReleaseRenders();
    ASSERT_TRUE(RunUntil([&] { return m_client->HeldRenderCount() == 0 && SlideNumber() == 5; }));
    EXPECT_EQ(slides.count(), 1); // no stale page in between
}

TEST_F(PresentationViewModelTest, EscapeAsksToCloseAndTheTabStaysAtThePageShown)
{
    Present(12);
    QSignalSpy close(&m_show, &PresentationViewModel::closeRequested);
    for (int i = 0; i < 6; ++i) {
        m_show.handleKey(Qt::Key_Right);
    }
    // Both keys only ask for closing by signal; the show keeps its slide until finish is called.
    EXPECT_TRUE(m_show.handleKey(Qt::Key_Escape));
    EXPECT_TRUE(m_show.handleKey(Qt::Key_F5));
    EXPECT_EQ(close.count(), 2);
    m_show.finish();
    // Six steps from page one lead to page seven, where the tab is left.
    EXPECT_EQ(m_tab->CurrentPage(), 7);
    EXPECT_EQ(m_show.Slide(), nullptr);
}

TEST_F(PresentationViewModelTest, APageThatCannotBeRenderedLeavesThePreviousPicture)
{
    Present(3);
    // Set after the first slide was rendered, so the failure hits the render of page two.
    m_client->FailNext(FakeCall::Render,
        quorin::pdfengine::PdfException(quorin::pdfengine::PdfError::Unknown, QStringLiteral("Broken page.")));
    m_show.handleKey(Qt::Key_Right);
    // Counter and picture part on purpose: the show has moved on, but the last good picture stays
    // instead of an empty screen.
    EXPECT_EQ(m_show.CounterText(), QStringLiteral("2 / 3"));
    EXPECT_EQ(SlideNumber(), 1);
}

} // namespace
