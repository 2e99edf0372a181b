// A tab's search over real worker processes: the page in view is searched by the document's viewing
// worker while the whole document's search waits in the long-work worker.

#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/Text/TabSearch.h"
#include "engine/worker/PageSpanFanOut.h"
#include "engine/worker/PdfWorkerPool.h"
#include "engine/worker/PdfWorkerStarters.h"
#include "engine/worker/RemotePdfDocument.h"
#include "tests/app/Reader/ReaderTabs.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerProcesses.h"
#include "tests/support/WorkerTestFiles.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <map>

using lumivelle::reader::PdfTabViewModel;
using lumivelle::reader::TabSearch;
using quorin::pdfengine::PdfSearchHit;
using quorin::pdfengine::worker::PageSpanFanOut;
using quorin::pdfengine::worker::PdfWorkerPool;
using quorin::pdfengine::worker::RemotePdfDocument;
namespace PdfWorkerStarters = quorin::pdfengine::worker::PdfWorkerStarters;
using namespace vellix::testing;

namespace {

const QString query = QStringLiteral("bzip2");

class TabSearchWorkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        LoadApplicationStrings();
        m_pool = PdfWorkerPool::Create(PdfWorkerStarters::Process(WorkerProgram()));
        m_tab = std::make_unique<PdfTabViewModel>(
            AwaitInTest(m_pool->OpenAsync(WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf")))), nullptr);
        m_tab->SetViewport(900, 700);
    }

    void TearDown() override
    {
        if (m_longWork > 0) {
            ::kill(m_longWork, SIGCONT);
        }
        AwaitInTest(m_tab->DisposeAsync());
        AwaitInTest(m_pool->DisposeAsync());
    }

    // Holds the long-work worker still, so that a whole-document search waits there.
    void HoldLongWork()
    {
        m_longWork = static_cast<pid_t>(m_pool->LongWork()->WorkerProcessId());
        ASSERT_GT(m_longWork, 0);
        ASSERT_EQ(::kill(m_longWork, SIGSTOP), 0);
    }

    void ReleaseLongWork() { ASSERT_EQ(::kill(m_longWork, SIGCONT), 0); }

    // Returns once the search shows hits.
    void WaitForHits()
    {
        TabSearch &search = m_tab->Search();
        QEventLoop loop;
        QObject::connect(&search, &TabSearch::Changed, &loop, [&] {
            if (search.HasSearchResults()) {
                loop.quit();
            }
        });
        if (!search.HasSearchResults()) {
            loop.exec();
        }
    }

    QTemporaryDir m_dir;
    std::shared_ptr<PdfWorkerPool> m_pool;
    std::unique_ptr<PdfTabViewModel> m_tab;
    pid_t m_longWork = 0;
};

// The current page's hits show while the whole search is held; they are the whole search's hits on that
// page, and the hit the user stepped to stays current when the whole document's hits take their place.
TEST_F(TabSearchWorkerTest, ThePageInViewShowsItsHitsWhileTheWholeSearchWaits)
{
    TabSearch &search = m_tab->Search();
    AwaitInTest(search.SearchAsync(query, false)); // also opens the document in the long-work worker
    const std::vector<PdfSearchHit> whole = search.SearchHits();
    std::map<int, std::vector<PdfSearchHit>> byPage;
    for (const PdfSearchHit &hit : whole) {
        byPage[hit.Page].push_back(hit);
    }
    const auto page = std::find_if(
        byPage.cbegin(), byPage.cend(), [](const auto &entry) { return entry.first > 0 && entry.second.size() >= 2; });
    ASSERT_NE(page, byPage.cend());
    search.ClearSearch();
    m_tab->GoToPage(page->first + 1);

    HoldLongWork();
    QCoro::Task<> running = search.SearchAsync(query, false);
    WaitForHits();
    EXPECT_TRUE(m_tab->IsSearching());
    EXPECT_EQ(search.SearchHits(), page->second);
    EXPECT_EQ(search.CurrentHit(), 0);
    EXPECT_EQ(m_tab->CurrentPage(), page->first + 1);
    search.NextHit();

    ReleaseLongWork();
    AwaitInTest(std::move(running));
    EXPECT_FALSE(m_tab->IsSearching());
    EXPECT_EQ(search.SearchHits(), whole);
    const auto firstOnPage = std::find(whole.cbegin(), whole.cend(), page->second.front());
    EXPECT_EQ(search.CurrentHit(), static_cast<int>(firstOnPage - whole.cbegin()) + 1);
    EXPECT_EQ(m_tab->CurrentPage(), page->first + 1);
}

// A search stopped by a clear while the whole search waits ends between pages: the long-work worker keeps
// serving, and the next search finds everything.
TEST_F(TabSearchWorkerTest, AClearStopsTheWaitingSearchAndKeepsTheWorker)
{
    TabSearch &search = m_tab->Search();
    AwaitInTest(search.SearchAsync(query, false));
    const std::vector<PdfSearchHit> whole = search.SearchHits();
    search.ClearSearch();
    m_tab->GoToPage(whole.front().Page + 1);

    HoldLongWork();
    QCoro::Task<> running = search.SearchAsync(query, false);
    WaitForHits();
    search.ClearSearch();
    ReleaseLongWork();
    AwaitInTest(std::move(running));
    EXPECT_FALSE(search.HasSearchResults());
    EXPECT_FALSE(m_tab->IsSearching());
    EXPECT_EQ(m_tab->SearchSummary(), QString());

    EXPECT_EQ(static_cast<pid_t>(m_pool->LongWork()->WorkerProcessId()), m_longWork);
    EXPECT_EQ(m_pool->LongWork()->Generation(), 1);
    AwaitInTest(search.SearchAsync(query, false));
    EXPECT_EQ(search.SearchHits(), whole);
}

// A long document is searched in spans of pages at once: the hits show as the spans end, each time the
// beginning of the whole result, and the first hit shown stays current.
TEST_F(TabSearchWorkerTest, ALongDocumentsHitsShowAsTheyComeInPageOrder)
{
    constexpr int manualPages = 397;
    if (PageSpanFanOut::WorkerCount(manualPages, QThread::idealThreadCount()) < 2) {
        GTEST_SKIP() << "this machine searches with one worker";
    }
    PdfTabViewModel tab(
        AwaitInTest(m_pool->OpenAsync(WorkerRealPdf(m_dir, QStringLiteral("valgrind/valgrind_manual.pdf")))), nullptr);
    ASSERT_EQ(tab.PageCount(), manualPages);
    tab.SetViewport(900, 700);
    TabSearch &search = tab.Search();
    std::vector<std::vector<PdfSearchHit>> shown;
    std::vector<int> current;
    QObject::connect(&search, &TabSearch::Changed, &search, [&] {
        if (search.IsSearching() && search.HasSearchResults()
            && (shown.empty() || shown.back() != search.SearchHits())) {
            shown.push_back(search.SearchHits());
            current.push_back(search.CurrentHit());
        }
    });
    AwaitInTest(search.SearchAsync(QStringLiteral("thread"), false));
    const std::vector<PdfSearchHit> &whole = search.SearchHits();
    ASSERT_FALSE(shown.empty());
    EXPECT_LT(shown.front().size(), whole.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_LE(shown[i].size(), whole.size());
        EXPECT_TRUE(std::equal(shown[i].cbegin(), shown[i].cend(), whole.cbegin()));
        EXPECT_LE(current[i], 0); // none yet, or the first: never another hit while more come
    }
    EXPECT_EQ(search.CurrentHit(), 0);
    AwaitInTest(tab.DisposeAsync());
}

// A worker lost while a long document's hits come fails the search: the failure is told, and the hits of
// the search before come back rather than those found so far.
TEST_F(TabSearchWorkerTest, AWorkerLostWhileHitsComeBringsThePreviousHitsBack)
{
    if (PageSpanFanOut::WorkerCount(397, QThread::idealThreadCount()) < 2) {
        GTEST_SKIP() << "this machine searches with one worker";
    }
    WorkerProcesses processes;
    const auto pool = PdfWorkerPool::Create(processes.Starter());
    QStringList errors;
    PdfTabViewModel tab(
        AwaitInTest(pool->OpenAsync(WorkerRealPdf(m_dir, QStringLiteral("valgrind/valgrind_manual.pdf")))),
        [&errors](
            const QString &title, const QString &detail) { errors.append(title + QStringLiteral(" | ") + detail); });
    tab.SetViewport(900, 700);
    TabSearch &search = tab.Search();
    AwaitInTest(search.SearchAsync(QStringLiteral("thread"), false));
    const std::vector<PdfSearchHit> previous = search.SearchHits();
    tab.GoToPage(1); // the title page, where the next query is not found: the first new hits come from the spans
    const pid_t viewing = static_cast<pid_t>(
        std::dynamic_pointer_cast<RemotePdfDocument>(tab.SharedDocument())->ViewingClient()->WorkerProcessId());
    const auto longWork = static_cast<pid_t>(pool->LongWork()->WorkerProcessId());
    bool killed = false;
    QObject::connect(&search, &TabSearch::Changed, &search, [&] {
        if (killed || !search.IsSearching() || !search.HasSearchResults() || search.SearchHits() == previous) {
            return;
        }
        killed = true; // the new hits show: every worker but the document's own two ends
        for (const pid_t pid : processes.Started()) {
            if (pid != viewing && pid != longWork) {
                ::kill(pid, SIGKILL);
            }
        }
    });
    AwaitInTest(search.SearchAsync(QStringLiteral("memcheck"), false));
    EXPECT_TRUE(killed);
    EXPECT_EQ(errors, QStringList {QStringLiteral("Search failed | The PDF worker stopped unexpectedly.")});
    EXPECT_EQ(search.SearchHits(), previous);
    EXPECT_FALSE(search.IsSearching());
    AwaitInTest(tab.DisposeAsync());
    AwaitInTest(pool->DisposeAsync());
}

} // namespace
