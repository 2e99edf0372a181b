// Scrolling through a long real manual with the document open in a real worker process: the tab renders
// only the pages the view shows, keeps its images within the page image budget and shows each page at its
// size, again after the budget dropped it.
#include "app/Reader/PageImageBudget.h"
#include "app/Reader/PageRendering.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfWorkerClient.h"
#include "engine/worker/PdfWorkerStarters.h"
#include "tests/app/Reader/ScopedPageImageLimit.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerTestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

using lumivelle::reader::PageImageBudget;
using lumivelle::reader::PdfPageViewModel;
using lumivelle::reader::PdfTabViewModel;
using namespace quorin::pdfengine::worker;
namespace PageRendering = lumivelle::reader::PageRendering;

namespace {

// What a virtualizing list does: it keeps a container for every page that overlaps the viewport and
// tells the tab which containers it prepared and which it recycled.
class ScrollingView
{
public:
    ScrollingView(PdfTabViewModel &tab, double width, double height)
        : m_tab(tab)
        , m_height(height)
    {
        tab.SetViewport(width, height);
    }

    void ScrollTo(double offset)
    {
        m_tab.OnScrolled(offset);
        std::set<PdfPageViewModel *> inView;
        for (PdfPageViewModel *page : m_tab.Pages()) {
            const double top = m_tab.OffsetOf(page->Index());
            if (top < offset + m_height && top + page->Height() > offset) {
                inView.insert(page);
            }
        }
        for (PdfPageViewModel *page : m_realized) {
            if (!inView.contains(page)) {
                m_tab.PageUnrealized(page);
            }
        }
        for (PdfPageViewModel *page : inView) {
            if (!m_realized.contains(page)) {
                m_tab.PageRealized(page);
            }
        }
        m_realized = std::move(inView);
    }

    [[nodiscard]] const std::set<PdfPageViewModel *> &Realized() const { return m_realized; }
    [[nodiscard]] double Height() const { return m_height; }

private:
    PdfTabViewModel &m_tab;
    double m_height;
    std::set<PdfPageViewModel *> m_realized;
};

class PdfTabScrollTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("valgrind/valgrind_manual.pdf"));
        m_client = PdfWorkerClient::Create(PdfWorkerStarters::Process(vellix::testing::WorkerProgram()));
        m_tab = std::make_unique<PdfTabViewModel>(vellix::testing::AwaitInTest(m_client->OpenAsync(manual)),
            [this](const QString &title, const QString &detail) {
                m_errors.append(title + QStringLiteral(": ") + detail);
            });
        ASSERT_GT(m_tab->PageCount(), 390);
        for (PdfPageViewModel *page : m_tab->Pages()) {
            QObject::connect(page, &PdfPageViewModel::ImageChanged, [this, page] {
                if (page->HasImage()) {
                    ++m_renders[page->Index()];
                }
            });
        }
    }

    void TearDown() override
    {
        if (m_tab) {
            vellix::testing::AwaitInTest(m_tab->DisposeAsync());
        }
    }

    // The device-pixel size a page is shown at.
    [[nodiscard]] QSize Wanted(const PdfPageViewModel &page) const
    {
        const double scaling = m_tab->RenderScaling();
        return PageRendering::Capped(
            {PageRendering::DevicePixels(page.Width(), scaling), PageRendering::DevicePixels(page.Height(), scaling)});
    }

    [[nodiscard]] bool ShowsEveryRealizedPage() const
    {
        return std::all_of(m_view->Realized().begin(), m_view->Realized().end(),
            [this](const PdfPageViewModel *page) { return page->HasImage() && page->Image().size() == Wanted(*page); });
    }

    // The tab's images are what the budget holds, within its limit unless the pages in view alone take more.
    void ExpectImagesWithinTheBudget() const
    {
        qint64 held = 0;
        for (const PdfPageViewModel *page : m_tab->Pages()) {
            held += page->HasImage() ? page->Image().sizeInBytes() : 0;
        }
        qint64 inView = 0;
        for (const PdfPageViewModel *page : m_view->Realized()) {
            inView += page->Image().sizeInBytes();
        }
        EXPECT_EQ(held, PageImageBudget::Shared().Charged());
        EXPECT_LE(held, std::max(PageImageBudget::Shared().Limit(), inView));
    }

    QTemporaryDir m_dir;
    std::shared_ptr<PdfWorkerClient> m_client;
    std::unique_ptr<PdfTabViewModel> m_tab;
    std::unique_ptr<ScrollingView> m_view;
    std::map<int, int> m_renders; // page index -> images that landed
    QStringList m_errors;
};

TEST_F(PdfTabScrollTest, ScrollingThroughTheManualRendersEachPageInViewOnceAtItsSize)
{
    for (const double scaling : {1.0, 2.0}) {
        SCOPED_TRACE(scaling);
        m_renders.clear();
        m_tab->SetRenderScaling(scaling);
        // A narrow window keeps each render small; the whole manual passes through it.
        m_view = std::make_unique<ScrollingView>(*m_tab, scaling == 1 ? 420 : 300, 700);
        std::set<int> seen;
        // At 2x, a stretch of the manual is enough to show the sizes.
        const double end = scaling == 1 ? m_tab->ExtentHeight() : m_tab->OffsetOf(60);
        for (double offset = 0; offset < end; offset += m_view->Height() / 2) {
            m_view->ScrollTo(offset);
            for (const PdfPageViewModel *page : m_view->Realized()) {
                seen.insert(page->Index());
            }
            ASSERT_TRUE(vellix::testing::RunUntil([this] { return ShowsEveryRealizedPage(); })) << "offset " << offset;
            ExpectImagesWithinTheBudget();
        }
        EXPECT_EQ(m_renders.size(), seen.size());
        EXPECT_GT(seen.size(), scaling == 1 ? 390u : 55u);
        for (const auto &[page, count] : m_renders) {
            EXPECT_TRUE(seen.contains(page)) << "page " << page + 1 << " was never in view";
            EXPECT_EQ(count, 1) << "page " << page + 1;
        }
        for (PdfPageViewModel *page : m_view->Realized()) {
            m_tab->PageUnrealized(page);
        }
    }
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(u'\n').toStdString();
}

TEST_F(PdfTabScrollTest, AFlingToTheEndRendersOnlyWhereTheViewRests)
{
    m_view = std::make_unique<ScrollingView>(*m_tab, 600, 800);
    m_view->ScrollTo(0);
    const auto first = m_view->Realized();
    // The whole manual passes by before any render can land.
    for (double offset = 0; offset < m_tab->ExtentHeight(); offset += 300) {
        m_view->ScrollTo(offset);
    }
    // Renders run on the worker while the event loop turns: none landed during the fling.
    EXPECT_TRUE(m_renders.empty());
    ASSERT_TRUE(vellix::testing::RunUntil([this] { return ShowsEveryRealizedPage(); }));

    std::set<int> allowed;
    for (const auto *pages : {&first, &m_view->Realized()}) {
        for (const PdfPageViewModel *page : *pages) {
            allowed.insert(page->Index());
        }
    }
    for (const auto &[page, count] : m_renders) {
        EXPECT_TRUE(allowed.contains(page)) << "page " << page + 1 << " was rendered";
    }
    EXPECT_LE(m_renders.size(), allowed.size());
}

TEST_F(PdfTabScrollTest, APageDroppedByTheBudgetShowsAgainWhenScrolledBackTo)
{
    m_view = std::make_unique<ScrollingView>(*m_tab, 600, 800);
    m_view->ScrollTo(0);
    ASSERT_TRUE(vellix::testing::RunUntil([this] { return ShowsEveryRealizedPage(); }));
    const PdfPageViewModel &first = *m_tab->Pages()[0];
    const QImage shown = first.Image().copy();
    // Room for four pages of this size: scrolling twenty pages down drops the first.
    const vellix::testing::ScopedPageImageLimit limit(4 * shown.sizeInBytes());
    for (double offset = 0; offset < m_tab->OffsetOf(20); offset += m_view->Height() / 2) {
        m_view->ScrollTo(offset);
        ASSERT_TRUE(vellix::testing::RunUntil([this] { return ShowsEveryRealizedPage(); })) << "offset " << offset;
        ExpectImagesWithinTheBudget();
    }
    EXPECT_FALSE(first.HasImage());

    m_view->ScrollTo(0);
    ASSERT_TRUE(vellix::testing::RunUntil([this] { return ShowsEveryRealizedPage(); }));
    EXPECT_EQ(m_renders[0], 2);
    EXPECT_EQ(first.Image(), shown); // the same page, pixel for pixel
    ExpectImagesWithinTheBudget();
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(u'\n').toStdString();
}

} // namespace
