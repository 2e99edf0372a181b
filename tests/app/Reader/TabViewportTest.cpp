/*
 * Checks how a viewport passes scaling, scrolling and page input to the tab attached to it.
 * Attaching a tab starts a restoring phase: the viewport asks for the tab's saved offset and
 * ignores scroll reports until restored() is called.
 */
#include "app/Reader/View/TabViewport.h"
#include "app/Reader/PdfTabViewModel.h"
#include "tests/app/Reader/ReaderTabs.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/support/RunUntil.h"

#include <gtest/gtest.h>

using lumivelle::reader::PdfTabViewModel;
using lumivelle::reader::TabViewport;
using namespace vellix::testing;

namespace {

class TabViewportTest : public ::testing::Test
{
protected:
    std::shared_ptr<FakePdfWorkerClient> m_client = FakePdfWorkerClient::Create();
    // The viewport is given a bare pointer to this tab; being declared after it, the viewport is
    // destroyed first.
    std::unique_ptr<PdfTabViewModel> m_tab
        = OpenFakeTab(*m_client, QStringLiteral("/docs/manual.pdf"), FakeDocument::WithPages(30));
    TabViewport m_viewport;
};

TEST_F(TabViewportTest, TheWindowsScalingReachesTheTabUnlessTheChangeIsNoise)
{
    struct Case {
        const char *Name;
        double Scaling;
        double Expected;
    };
    m_viewport.SetTab(m_tab.get());
    // The cases build on each other: each scaling is compared with the one kept before, so 2.01 is
    // dropped because the tab is at 2.0.
    for (const Case &c : {Case {"Noise", 1.005, 1.0}, Case {"Denser screen", 2.0, 2.0},
             Case {"Back within noise", 2.01, 2.0}, Case {"Fractional", 1.25, 1.25}}) {
        SCOPED_TRACE(c.Name);
        m_viewport.SetRenderScaling(c.Scaling);
        EXPECT_DOUBLE_EQ(m_tab->RenderScaling(), c.Expected);
    }
}

TEST_F(TabViewportTest, AnAttachedTabIsScrolledToItsOwnOffsetAndScrollReportsWaitUntilItIsThere)
{
    m_viewport.SetWidth(800);
    m_viewport.SetHeight(600);
    m_tab->SetViewport(800, 600);
    m_tab->GoToPage(20);
    const double offset = m_tab->ScrollOffset();
    ASSERT_GT(offset, 1000);

    QList<double> requested;
    QObject::connect(&m_viewport, &TabViewport::scrollRequested, [&](double at) { requested.append(at); });
    m_viewport.SetTab(m_tab.get());
    EXPECT_TRUE(m_viewport.IsRestoring());
    m_viewport.scrolled(0, 10000); // the new layout, not the user
    EXPECT_EQ(m_tab->CurrentPage(), 20);
    // The request does not come from within SetTab but later, so events must run before it can be
    // seen.
    ASSERT_TRUE(RunUntil([&] { return !requested.isEmpty(); }));
    EXPECT_DOUBLE_EQ(requested.last(), offset);

    m_viewport.restored();
    // An extent of 1 is smaller than the viewport, so offset 0 says nothing about where the user
    // is and must not move the tab to page 1.
    m_viewport.scrolled(0, 1); // no content to scroll yet
    EXPECT_EQ(m_tab->CurrentPage(), 20);
    m_viewport.scrolled(0, 10000);
    EXPECT_EQ(m_tab->CurrentPage(), 1);
}

TEST_F(TabViewportTest, WithoutATabInputIsIgnored)
{
    // SetTab was not called, so these calls have no tab to act on and must simply return.
    m_viewport.zoomAt(true, 100);
    m_viewport.turnPage(1);
    m_viewport.scrolled(500, 10000);
    m_viewport.SetWidth(800);
    EXPECT_FALSE(m_viewport.IsRestoring());
    EXPECT_EQ(m_tab->CurrentPage(), 1);
}

} // namespace
