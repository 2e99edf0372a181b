#include "engine/worker/PageSpanFanOut.h"

#include "engine/PdfException.h"
#include "engine/worker/PdfWorkerPool.h"
#include "engine/worker/PdfWorkerStarters.h"
#include "engine/worker/RemotePdfDocument.h"
#include "platform/core/Errors.h"
#include "tests/support/PopplerWords.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UntilStopped.h"
#include "tests/support/WorkerProcesses.h"
#include "tests/support/WorkerTestFiles.h"

#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <map>

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::worker;
using vellix::testing::AwaitInTest;
using vellix::testing::PopplerPageText;
using vellix::testing::RunUntil;
using vellix::testing::UntilStopped;
using vellix::testing::WordsOf;
using vellix::testing::WorkerProcesses;

namespace {

constexpr int manualPages = 397;

class PageSpanFanOutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_client = PdfWorkerClient::Create(m_processes.Starter());
    }
    void TearDown() override { AwaitInTest(m_client->DisposeAsync()); }

    [[nodiscard]] std::shared_ptr<RemotePdfDocument> Open(
        const QString &relative, std::optional<QString> password = std::nullopt)
    {
        const QString path = vellix::testing::WorkerRealPdf(m_dir, relative);
        return std::dynamic_pointer_cast<RemotePdfDocument>(AwaitInTest(m_client->OpenAsync(path, password)));
    }

    // A fan-out of workers over doc's pages, its first span in doc's worker, each span searched for word.
    [[nodiscard]] QCoro::Task<> SearchSpansAsync(std::shared_ptr<RemotePdfDocument> doc, int workers,
        std::vector<PdfSearchResult> &found, PageSpanFanOut::SpanWork<PdfSearchResult> work, std::stop_token stop = {})
    {
        const PageSpanFanOut::Plan plan {
            m_client->SpanWorkers(), doc->WorkerPath(), doc->Password(), doc->PageCount(), doc, workers};
        return PageSpanFanOut::RunAsync<PdfSearchResult>(
            plan, std::move(work),
            [&found](PdfSearchPages, PdfSearchResult span, std::stop_token) -> QCoro::Task<bool> {
                found.push_back(std::move(span));
                co_return true;
            },
            std::move(stop));
    }

    QTemporaryDir m_dir;
    WorkerProcesses m_processes;
    std::shared_ptr<PdfWorkerClient> m_client;
};

// Gates that the test opens one by one, each once.
class Gates
{
public:
    [[nodiscard]] QCoro::Task<> PassAsync(std::size_t gate)
    {
        QFuture<void> open = Promise(gate).future();
        co_await open;
    }
    void Open(std::size_t gate) { Promise(gate).finish(); }

private:
    QPromise<void> &Promise(std::size_t gate)
    {
        auto [entry, added] = m_gates.try_emplace(gate);
        if (added) {
            entry->second.start();
        }
        return entry->second;
    }
    std::map<std::size_t, QPromise<void>> m_gates;
};

QCoro::Task<PdfSearchResult> SearchSpan(
    std::shared_ptr<IRemotePdfDocument> document, PdfSearchPages span, std::stop_token stop)
{
    co_return co_await document->SearchPagesAsync(QStringLiteral("thread"), false, span, std::move(stop));
}

} // namespace

TEST(PageSpanFanOutSpansTest, SplitsPagesEvenlyAndGivesShortDocumentsOneWorker)
{
    struct Case {
        const char *Name;
        int Pages;
        int Cores;
        int Workers;
    };
    const Case counts[] = {
        {"a short document", 20, 8, 1},
        {"just under two spans", 79, 8, 1},
        {"two spans", 80, 8, 2},
        {"a long document on many cores", 397, 16, PageSpanFanOut::MaxWorkers},
        {"a long document on two cores", 397, 2, 1},
        {"a long document on one core", 397, 1, 1},
        {"no pages", 0, 8, 1},
    };
    for (const Case &c : counts) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PageSpanFanOut::WorkerCount(c.Pages, c.Cores), c.Workers);
    }
    using Spans = std::vector<PdfSearchPages>;
    EXPECT_EQ(PageSpanFanOut::Spans(10, 3), (Spans {{0, 3}, {4, 6}, {7, 9}}));
    EXPECT_EQ(PageSpanFanOut::Spans(397, 4), (Spans {{0, 99}, {100, 198}, {199, 297}, {298, 396}}));
    EXPECT_EQ(PageSpanFanOut::Spans(2, 4), (Spans {{0, 0}, {1, 1}}));
    EXPECT_EQ(PageSpanFanOut::Spans(5, 1), (Spans {{0, 4}}));
    EXPECT_TRUE(PageSpanFanOut::Spans(0, 3).empty());
    // Handed out to workers: the whole document to one, else a few spans per worker.
    EXPECT_EQ(PageSpanFanOut::SpansFor(397, 1), (Spans {{0, 396}}));
    EXPECT_EQ(PageSpanFanOut::SpansFor(397, 4).size(), static_cast<std::size_t>(4 * PageSpanFanOut::SpansPerWorker));
    EXPECT_EQ(PageSpanFanOut::SpansFor(60, 2).size(), 6U); // spans of no fewer than MinSpanPages
    EXPECT_EQ(PageSpanFanOut::SpansFor(12, 3).size(), 3U); // one for each worker at least
    EXPECT_TRUE(PageSpanFanOut::SpansFor(0, 3).empty());
}

// The search through several workers against one worker's search of every page, on a real manual: the
// same hits in the same order, truncated alike at the hit limit, and the same again from the kept texts.
TEST_F(PageSpanFanOutTest, SearchesALongDocumentAsOneWorkerDoes)
{
    const auto doc = Open(QStringLiteral("valgrind/valgrind_manual.pdf"));
    ASSERT_EQ(doc->PageCount(), manualPages);
    const int workers = PageSpanFanOut::WorkerCount(manualPages, QThread::idealThreadCount());
    struct Case {
        const char *Query;
        bool MatchCase;
    };
    for (const Case &c :
        {Case {"thread", false}, Case {"Thread", true}, Case {"no such words here", false}, Case {"e", false}}) {
        SCOPED_TRACE(c.Query);
        const QString query = QString::fromLatin1(c.Query);
        const PdfSearchResult one = AwaitInTest(doc->SearchPagesAsync(query, c.MatchCase, PdfSearchPages {}));
        const PdfSearchResult spread = AwaitInTest(doc->SearchAsync(query, c.MatchCase));
        EXPECT_EQ(spread, one);
        EXPECT_EQ(AwaitInTest(doc->SearchAsync(query, c.MatchCase)), one);
    }
    EXPECT_FALSE(AwaitInTest(doc->SearchAsync(QStringLiteral("thread"), false)).Hits.empty());
    EXPECT_TRUE(AwaitInTest(doc->SearchAsync(QStringLiteral("e"), false)).Truncated);
    // Each search took its extra workers afresh and ended them.
    const std::vector<pid_t> started = m_processes.Started();
    EXPECT_EQ(started.size(), static_cast<std::size_t>(1 + 10 * (workers - 1)));
    for (std::size_t i = 1; i < started.size(); ++i) {
        EXPECT_EQ(::kill(started[i], 0), -1) << "an extra worker still runs"; // ended and reaped
    }
    EXPECT_EQ(m_client->Generation(), 1);
}

TEST_F(PageSpanFanOutTest, ReadsALongDocumentsTextAsOneWorkerAndPdftotextDo)
{
    const auto doc = Open(QStringLiteral("valgrind/valgrind_manual.pdf"));
    const std::vector<QString> pages = AwaitInTest(doc->GetDocumentTextAsync());
    ASSERT_EQ(pages.size(), static_cast<std::size_t>(manualPages));
    for (int page = 0; page < manualPages; ++page) {
        ASSERT_EQ(pages[static_cast<std::size_t>(page)], AwaitInTest(doc->GetTextAsync(page))) << "page " << page;
    }
    for (const int page : {1, 120, 250, 396}) {
        SCOPED_TRACE(page);
        const QSet<QString> expected = WordsOf(PopplerPageText(doc->Path(), page));
        const QSet<QString> ours = WordsOf(pages[static_cast<std::size_t>(page)]);
        ASSERT_GT(expected.size(), 5);
        const QSet<QString> missing = expected - ours; // words poppler joins across a hyphenated line end
        EXPECT_LE(missing.size() * 20, expected.size()) << QStringList(missing.values()).join(u' ').toStdString();
    }
}

TEST_F(PageSpanFanOutTest, AShortDocumentIsSearchedAndReadByItsOwnWorkerAlone)
{
    const auto doc = Open(QStringLiteral("bzip2/manual.pdf"));
    ASSERT_LT(doc->PageCount(), 2 * PageSpanFanOut::MinWorkerPages);
    EXPECT_FALSE(AwaitInTest(doc->SearchAsync(QStringLiteral("bzip2"), false)).Hits.empty());
    EXPECT_EQ(AwaitInTest(doc->GetDocumentTextAsync()).size(), static_cast<std::size_t>(doc->PageCount()));
    EXPECT_EQ(m_processes.Started().size(), 1U);
}

// An extra worker that only searches is offered no render memory: the client maps none for it.
TEST_F(PageSpanFanOutTest, ExtraWorkersThatOnlySearchAreOfferedNoRenderMemory)
{
    const auto doc = Open(QStringLiteral("valgrind/valgrind_manual.pdf"));
    const QString renderMemory = QStringLiteral("/memfd:vellix-render");
    EXPECT_EQ(AwaitInTest(doc->RenderAsync(0, 10, 10, 0)).size(), 400); // the document's own worker draws
    const int before = vellix::testing::MappingCount(0, renderMemory);
    std::vector<int> during;
    std::vector<PdfSearchResult> found;
    AwaitInTest(SearchSpansAsync(doc, 3, found,
        [&during, &renderMemory](
            std::shared_ptr<IRemotePdfDocument> document, PdfSearchPages span, std::stop_token stop) {
            during.push_back(vellix::testing::MappingCount(0, renderMemory));
            return SearchSpan(std::move(document), span, std::move(stop));
        }));
    EXPECT_EQ(m_processes.Started().size(), 3U);
    ASSERT_EQ(during.size(), PageSpanFanOut::SpansFor(manualPages, 3).size());
    EXPECT_EQ(std::count(during.begin(), during.end(), before), static_cast<long>(during.size()));
}

// A document's file replaced on disk while it is open: the extra workers of a search and its text, and a
// worker started again after a loss, all read the file the document was opened from.
TEST_F(PageSpanFanOutTest, EveryWorkerReadsTheFileOpenedAfterItIsReplacedOnDisk)
{
    const QString manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("valgrind/valgrind_manual.pdf"));
    const QString other = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
    const auto doc = std::dynamic_pointer_cast<RemotePdfDocument>(AwaitInTest(m_client->OpenAsync(manual)));
    const PdfSearchResult before = AwaitInTest(doc->SearchPagesAsync(QStringLiteral("thread"), false, {}));
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(manual).constData()), 0);

    std::vector<PdfSearchResult> found;
    AwaitInTest(SearchSpansAsync(doc, 3, found, SearchSpan));
    PdfSearchResult joined;
    for (const PdfSearchResult &span : found) {
        joined.Hits.insert(joined.Hits.end(), span.Hits.begin(), span.Hits.end());
    }
    EXPECT_EQ(joined, before);
    EXPECT_EQ(m_processes.Started().size(), 3U);
    EXPECT_EQ(AwaitInTest(doc->GetDocumentTextAsync()).size(), static_cast<std::size_t>(manualPages));
    ASSERT_EQ(::kill(static_cast<pid_t>(m_client->WorkerProcessId()), SIGKILL), 0);
    EXPECT_THROW((void)AwaitInTest(doc->RenderAsync(0, 10, 10, 0)), PdfWorkerException);
    EXPECT_EQ(AwaitInTest(doc->RenderAsync(manualPages - 1, 10, 10, 0)).size(), 400); // reopened: the old file
    EXPECT_EQ(m_client->Generation(), 2);
    EXPECT_EQ(doc->Path(), manual);
}

// Each extra worker opens the document with its password.
TEST_F(PageSpanFanOutTest, SpreadsAnEncryptedDocumentWithItsPassword)
{
    const QString plain = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("valgrind/valgrind_manual.pdf"));
    const QString encrypted = vellix::testing::WorkerEncryptedCopy(m_dir, plain);
    const auto doc = std::dynamic_pointer_cast<RemotePdfDocument>(
        AwaitInTest(m_client->OpenAsync(encrypted, QStringLiteral("secret"))));
    ASSERT_TRUE(doc->Info().IsEncrypted);
    std::vector<PdfSearchResult> found;
    AwaitInTest(SearchSpansAsync(doc, 3, found, SearchSpan));
    ASSERT_EQ(found.size(), PageSpanFanOut::SpansFor(doc->PageCount(), 3).size());
    PdfSearchResult joined;
    for (const PdfSearchResult &span : found) {
        joined.Hits.insert(joined.Hits.end(), span.Hits.begin(), span.Hits.end());
    }
    EXPECT_EQ(joined, AwaitInTest(doc->SearchPagesAsync(QStringLiteral("thread"), false, PdfSearchPages {})));
    EXPECT_EQ(m_processes.Started().size(), 3U);
}

// A stop while the spans run ends them all: the extra workers end, the document's own keeps going.
TEST_F(PageSpanFanOutTest, AStopEndsEverySpanAndKeepsTheDocumentsWorker)
{
    const auto doc = Open(QStringLiteral("valgrind/valgrind_manual.pdf"));
    std::stop_source stop;
    m_processes.OnStart([&stop] { stop.request_stop(); }); // as the first extra worker starts
    std::vector<PdfSearchResult> found;
    EXPECT_THROW(AwaitInTest(SearchSpansAsync(doc, 3, found, SearchSpan, stop.get_token())),
        quorin::core::OperationCanceledException);
    EXPECT_LT(found.size(), PageSpanFanOut::SpansFor(manualPages, 3).size()); // the caller drops them
    m_processes.OnStart({});
    const std::vector<pid_t> started = m_processes.Started();
    for (std::size_t i = 1; i < started.size(); ++i) {
        EXPECT_EQ(::kill(started[i], 0), -1) << "an extra worker still runs"; // ended and reaped
    }
    EXPECT_EQ(::kill(started.front(), 0), 0);
    EXPECT_FALSE(AwaitInTest(doc->SearchAsync(QStringLiteral("thread"), false)).Hits.empty());
    EXPECT_EQ(m_client->Generation(), 1);
}

// A worker lost in one span fails the whole run with the worker's message, never with the other spans'
// hits alone; the document's own worker is untouched.
TEST_F(PageSpanFanOutTest, AWorkerKilledDuringItsSpanFailsTheRunWithItsMessage)
{
    const auto doc = Open(QStringLiteral("valgrind/valgrind_manual.pdf"));
    std::vector<PdfSearchResult> found;
    std::atomic<bool> killed = false;
    const PageSpanFanOut::SpanWork<PdfSearchResult> work
        = [doc, &killed](std::shared_ptr<IRemotePdfDocument> document, PdfSearchPages span, std::stop_token stop) {
              if (document != doc && !killed.exchange(true)) {
                  // The extra worker, as it takes its first span.
                  const auto &client = std::static_pointer_cast<RemotePdfDocument>(document)->ViewingClient();
                  ::kill(static_cast<pid_t>(client->WorkerProcessId()), SIGKILL);
              }
              return SearchSpan(std::move(document), span, std::move(stop));
          };
    try {
        AwaitInTest(SearchSpansAsync(doc, 2, found, work));
        ADD_FAILURE() << "the run succeeded";
    } catch (const PdfWorkerException &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("The PDF worker stopped unexpectedly."));
    }
    EXPECT_TRUE(killed);
    EXPECT_LT(found.size(), PageSpanFanOut::SpansFor(manualPages, 2).size()); // the caller drops them
    EXPECT_FALSE(AwaitInTest(doc->SearchAsync(QStringLiteral("thread"), false)).Hits.empty());
    EXPECT_EQ(m_client->Generation(), 1);
}

// The pool lends its spare to a document's search, and keeps one of the extra workers as its spare after.
TEST(PageSpanFanOutPoolTest, TheSpareTakesASpanAndAnExtraWorkerStaysAsTheSpare)
{
    QTemporaryDir dir;
    const QString manual = vellix::testing::WorkerRealPdf(dir, QStringLiteral("valgrind/valgrind_manual.pdf"));
    WorkerProcesses processes;
    const auto pool = PdfWorkerPool::Create(processes.Starter());
    const auto doc = AwaitInTest(pool->OpenAsync(manual));
    AwaitInTest(pool->StartAsync()); // the spare, ready
    const std::size_t before = processes.Started().size();
    const PdfSearchResult found = AwaitInTest(doc->SearchAsync(QStringLiteral("thread"), false));
    EXPECT_EQ(found, AwaitInTest(doc->SearchPagesAsync(QStringLiteral("thread"), false, PdfSearchPages {})));
    const int workers = PageSpanFanOut::WorkerCount(manualPages, QThread::idealThreadCount());
    // The long-work worker starts for the first span; the spare serves the second, so one fewer start.
    const std::size_t extra = workers > 1 ? static_cast<std::size_t>(workers - 2) : 0U;
    EXPECT_EQ(processes.Started().size(), before + 1 + extra);
    const std::vector<pid_t> beforeSecond = processes.Started();
    // The document's viewing worker, the long-work worker and one spare: the other extra workers ended.
    EXPECT_EQ(
        std::count_if(beforeSecond.begin(), beforeSecond.end(), [](pid_t pid) { return ::kill(pid, 0) == 0; }), 3);
    const auto second = std::dynamic_pointer_cast<RemotePdfDocument>(AwaitInTest(pool->OpenAsync(manual)));
    EXPECT_EQ(second->PageCount(), manualPages);
    // Opened on a spare that was there already: a worker of the search when it took any.
    const auto viewing = static_cast<pid_t>(second->ViewingClient()->WorkerProcessId());
    EXPECT_NE(std::find(beforeSecond.begin(), beforeSecond.end(), viewing), beforeSecond.end());
    AwaitInTest(second->DisposeAsync());
    AwaitInTest(doc->DisposeAsync());
    AwaitInTest(pool->DisposeAsync());
}

// Spans of one page each over three workers, at most three results held: results that come out of order
// are handed on in order, a worker waits before taking a span three beyond the next one to hand on, and
// a delivery that waits holds every later one and the workers back.
TEST_F(PageSpanFanOutTest, HandsResultsOnInOrderAndHoldsWorkersBackBeyondTheWindow)
{
    const auto doc = Open(QStringLiteral("valgrind/valgrind_manual.pdf"));
    constexpr int spans = 6;
    const PageSpanFanOut::Plan plan {m_client->SpanWorkers(), doc->WorkerPath(), doc->Password(), spans, doc, 3, 1, 3};
    Gates work;
    Gates delivery;
    std::vector<int> taken;
    std::vector<int> delivered;
    const PageSpanFanOut::SpanWork<int> hold
        = [&](std::shared_ptr<IRemotePdfDocument>, PdfSearchPages span, std::stop_token) -> QCoro::Task<int> {
        taken.push_back(span.First);
        co_await work.PassAsync(static_cast<std::size_t>(span.First));
        co_return span.First;
    };
    const PageSpanFanOut::SpanDone<int> deliver
        = [&](PdfSearchPages span, int result, std::stop_token) -> QCoro::Task<bool> {
        EXPECT_EQ(result, span.First);
        co_await delivery.PassAsync(static_cast<std::size_t>(span.First));
        delivered.push_back(result);
        co_return true;
    };
    QCoro::Task<> run = PageSpanFanOut::RunAsync(plan, hold, deliver, {});
    ASSERT_TRUE(RunUntil([&] { return taken.size() == 3; }));
    work.Open(2);
    work.Open(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered.empty()); // the first span's result is still to come
    EXPECT_EQ(taken.size(), 3U); // three results held or to come: the window is full
    work.Open(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered.empty()); // the first delivery waits, and holds the others back
    EXPECT_EQ(taken.size(), 3U);
    for (std::size_t span = 0; span < spans; ++span) {
        delivery.Open(span);
    }
    ASSERT_TRUE(RunUntil([&] { return taken.size() == spans; }));
    for (std::size_t span = 3; span < spans; ++span) {
        work.Open(span);
    }
    AwaitInTest(std::move(run));
    EXPECT_EQ(taken, (std::vector<int> {0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(delivered, (std::vector<int> {0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(m_client->Generation(), 1);
}

// A delivery that waits for the run's failure or stop (here a span's while the first is delivered) ends
// with it; the run fails with that failure, or as cancelled, and hands on nothing after it.
TEST_F(PageSpanFanOutTest, AFailureOrAStopEndsADeliveryThatWaits)
{
    const auto doc = Open(QStringLiteral("valgrind/valgrind_manual.pdf"));
    for (const bool stopping : {false, true}) {
        SCOPED_TRACE(stopping ? "a stop" : "a failure");
        const PageSpanFanOut::Plan plan {m_client->SpanWorkers(), doc->WorkerPath(), doc->Password(), 4, doc, 1, 1, 2};
        std::stop_source stop;
        std::vector<int> delivered;
        bool waitEnded = false;
        Gates delivering;
        const PageSpanFanOut::SpanWork<int> fail
            = [&](std::shared_ptr<IRemotePdfDocument>, PdfSearchPages span, std::stop_token) -> QCoro::Task<int> {
            if (span.First == 1) {
                co_await delivering.PassAsync(0);
                if (stopping) {
                    stop.request_stop();
                    throw quorin::core::OperationCanceledException();
                }
                throw quorin::core::InvalidOperationException(QStringLiteral("No paper."));
            }
            co_return span.First;
        };
        const PageSpanFanOut::SpanDone<int> wait
            = [&](PdfSearchPages, int result, std::stop_token failed) -> QCoro::Task<bool> {
            delivered.push_back(result);
            delivering.Open(0);
            co_await UntilStopped(failed);
            waitEnded = true;
            co_return true;
        };
        QCoro::Task<> run = PageSpanFanOut::RunAsync(plan, fail, wait, stop.get_token());
        if (stopping) {
            EXPECT_THROW(AwaitInTest(std::move(run)), quorin::core::OperationCanceledException);
        } else {
            EXPECT_THROW(AwaitInTest(std::move(run)), quorin::core::InvalidOperationException);
        }
        EXPECT_TRUE(waitEnded);
        EXPECT_EQ(delivered, (std::vector<int> {0}));
    }
}
