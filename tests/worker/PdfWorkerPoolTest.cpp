#include "engine/worker/PdfWorkerPool.h"

#include "engine/PdfException.h"
#include "engine/worker/PdfWorkerMemoryLimit.h"
#include "engine/worker/PdfWorkerStarters.h"
#include "engine/worker/RemotePdfDocument.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UntilStopped.h"
#include "tests/support/WorkerTestFiles.h"

#include <QFile>
#include <QFuture>
#include <QImage>
#include <QPromise>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <QCoro/QCoroFuture>

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <mutex>
#include <vector>

using namespace std::chrono_literals;
using namespace quorin::pdfengine;
using namespace quorin::pdfengine::worker;
using vellix::testing::AwaitInTest;
using vellix::testing::UntilStopped;

namespace {

constexpr qint64 megabyte = 1024 * 1024;

class PdfWorkerPoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
        m_other = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("fontconfig/fontconfig-user.pdf"));
        MakePool({});
    }
    void TearDown() override
    {
        if (m_pool) {
            AwaitInTest(m_pool->DisposeAsync());
        }
    }

    // Workers of this build with the given arguments before the worker switch.
    void MakePool(const QStringList &arguments)
    {
        PdfWorkerStarter start = PdfWorkerStarters::Process(vellix::testing::WorkerProgram(), arguments);
        m_pool = PdfWorkerPool::Create([start, started = m_started] {
            PdfWorkerConnection connection = start();
            started->Add(static_cast<pid_t>(connection.Lifetime->ProcessId()));
            return connection;
        });
        m_pool->AddWorkerRestartedHandler([this] { ++m_restarts; });
    }

    // The process ids of the workers started so far, in no particular order.
    struct Started {
        void Add(pid_t pid)
        {
            const std::lock_guard lock(Mutex);
            Pids.push_back(pid);
        }
        [[nodiscard]] std::vector<pid_t> All()
        {
            const std::lock_guard lock(Mutex);
            return Pids;
        }
        std::mutex Mutex;
        std::vector<pid_t> Pids;
    };

    [[nodiscard]] std::shared_ptr<RemotePdfDocument> Open(const QString &path)
    {
        return std::dynamic_pointer_cast<RemotePdfDocument>(AwaitInTest(m_pool->OpenAsync(path)));
    }

    [[nodiscard]] static pid_t ViewingProcess(const RemotePdfDocument &doc)
    {
        return static_cast<pid_t>(doc.ViewingClient()->WorkerProcessId());
    }

    // The workers started so far that have ended.
    [[nodiscard]] std::size_t EndedWorkers()
    {
        const std::vector<pid_t> started = m_started->All();
        return static_cast<std::size_t>(
            std::count_if(started.begin(), started.end(), [](pid_t pid) { return ::kill(pid, 0) == -1; }));
    }

    [[nodiscard]] pid_t LongWorkProcess()
    {
        AwaitInTest(m_pool->LongWork()->StartAsync());
        return static_cast<pid_t>(m_pool->LongWork()->WorkerProcessId());
    }

    QTemporaryDir m_dir;
    QString m_manual;
    QString m_other;
    std::shared_ptr<PdfWorkerPool> m_pool;
    std::shared_ptr<Started> m_started = std::make_shared<Started>();
    std::atomic<int> m_restarts = 0;
};

// The failure a task ended with; fails the test when it succeeded.
template<typename Task>
PdfWorkerException WorkerFailureOf(Task task)
{
    try {
        AwaitInTest(std::move(task));
    } catch (const PdfWorkerException &error) {
        return error;
    }
    ADD_FAILURE() << "the request succeeded";
    return PdfWorkerException::Stopped();
}

// The first count pages of doc at 72 dpi, from its last page back, each page turned by as many quarter turns
// as its number (modulo four).
std::vector<PdfPageRender> LastPagesTurned(const IRemotePdfDocument &doc, int count)
{
    std::vector<PdfPageRender> pages;
    const std::vector<PdfPageSize> sizes = doc.PageSizes();
    for (int page = doc.PageCount() - 1; page >= doc.PageCount() - count; --page) {
        const PdfPageSize &size = sizes[static_cast<std::size_t>(page)];
        const bool across = page % 2 == 1;
        const int width = static_cast<int>(across ? size.Height : size.Width);
        const int height = static_cast<int>(across ? size.Width : size.Height);
        pages.push_back({page, width, height, page % 4});
    }
    return pages;
}

// A compress that says when it has ended.
QCoro::Task<> Compress(std::shared_ptr<PdfWorkerPool> pool, QString input, QString output, bool *done)
{
    const qint64 size = co_await pool->CompressAsync(input, std::nullopt, output, PdfCompression::Lossless, false);
    EXPECT_GT(size, 0);
    *done = true;
}

} // namespace

TEST_F(PdfWorkerPoolTest, EachDocumentShowsItsPagesInAWorkerOfItsOwnApartFromLongWork)
{
    const auto first = Open(m_manual);
    const auto second = Open(m_other);
    const pid_t longWork = LongWorkProcess();
    EXPECT_EQ(first->PageCount(), 38);
    EXPECT_GT(second->PageCount(), 0);
    EXPECT_GT(ViewingProcess(*first), 0);
    EXPECT_GT(ViewingProcess(*second), 0);
    EXPECT_NE(ViewingProcess(*first), ViewingProcess(*second));
    EXPECT_NE(ViewingProcess(*first), longWork);

    // Long work on a document opens it in the long-work worker; its pages stay where they were.
    EXPECT_FALSE(AwaitInTest(first->SearchAsync(QStringLiteral("bzip2"), false)).Hits.empty());
    const creation::PdfImageExportRequest request {.Pages = {0}, .Dpi = 36};
    const QStringList images
        = AwaitInTest(first->ExportImagesAsync(request, m_dir.path(), QStringLiteral("page")));
    EXPECT_EQ(images.size(), 1);
    EXPECT_EQ(m_pool->LongWork()->WorkerProcessId(), longWork);
    EXPECT_EQ(AwaitInTest(first->RenderAsync(0, 60, 80, 0)).size(), 60 * 80 * 4);
    EXPECT_EQ(m_restarts, 0);

    // A closed document ends its own worker and no other.
    const pid_t closed = ViewingProcess(*first);
    AwaitInTest(first->DisposeAsync());
    EXPECT_EQ(::kill(closed, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_EQ(AwaitInTest(second->GetTextAsync(0)).isEmpty(), false);
    EXPECT_EQ(::kill(longWork, 0), 0);
    AwaitInTest(second->DisposeAsync());
}

TEST_F(PdfWorkerPoolTest, APageRendersWhileACompressIsStillRunning)
{
    const auto doc = Open(m_manual);
    const pid_t longWork = LongWorkProcess();
    // Held still, the long-work worker cannot finish the compress until it is let go.
    ASSERT_EQ(::kill(longWork, SIGSTOP), 0);
    bool compressed = false;
    const QString output = m_dir.filePath(QStringLiteral("small.pdf"));
    QCoro::Task<> compressing = Compress(m_pool, m_manual, output, &compressed);

    EXPECT_EQ(AwaitInTest(doc->RenderAsync(3, 300, 400, 0)).size(), 300 * 400 * 4);
    EXPECT_FALSE(AwaitInTest(doc->GetTextAsync(3)).isEmpty());
    EXPECT_FALSE(compressed);

    ::kill(longWork, SIGCONT);
    AwaitInTest(std::move(compressing));
    EXPECT_TRUE(compressed);
    const auto check = vellix::testing::RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), output});
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
}

TEST_F(PdfWorkerPoolTest, AnOpenPastItsDeadlineEndsOnlyItsOwnWorker)
{
    PdfWorkerDeadlines deadlines;
    deadlines.Open = 300ms;
    m_pool->SetDeadlines(deadlines);
    const auto sound = Open(m_manual);
    const pid_t soundWorker = ViewingProcess(*sound);
    // The next open takes the spare worker, the only other one started; held still, it stands for a file
    // that keeps its worker at work.
    AwaitInTest(m_pool->StartAsync());
    const std::vector<pid_t> started = m_started->All();
    ASSERT_EQ(started.size(), 2U);
    const pid_t spare = started.at(0) == soundWorker ? started.at(1) : started.at(0);
    ASSERT_EQ(::kill(spare, SIGSTOP), 0);

    const PdfWorkerException failure = WorkerFailureOf(m_pool->OpenAsync(m_other));
    EXPECT_EQ(failure.Why(), PdfWorkerException::Reason::TimedOut);
    EXPECT_TRUE(failure.IsTooMuchWork());
    EXPECT_EQ(::kill(spare, 0), -1); // ended and reaped

    EXPECT_EQ(AwaitInTest(sound->RenderAsync(1, 100, 130, 0)).size(), 100 * 130 * 4);
    EXPECT_EQ(ViewingProcess(*sound), soundWorker);
    EXPECT_GT(Open(m_other)->PageCount(), 0); // a sound file opens in the next worker
    EXPECT_EQ(m_restarts, 0);
}

TEST_F(PdfWorkerPoolTest, ADocumentPastItsWorkersMemoryLimitEndsOnlyThatWorker)
{
    AwaitInTest(m_pool->DisposeAsync());
    MakePool({PdfWorkerMemoryLimit::Argument(256 * megabyte)});
    const auto sound = Open(m_manual);
    const auto greedy = Open(m_other);
    const pid_t soundWorker = ViewingProcess(*sound);
    const pid_t greedyWorker = ViewingProcess(*greedy);

    QFile limits(QStringLiteral("/proc/%1/limits").arg(greedyWorker));
    ASSERT_TRUE(limits.open(QIODevice::ReadOnly));
    const QByteArray table = limits.readAll();
    const qsizetype line = table.indexOf("Max address space");
    ASSERT_GE(line, 0);
    EXPECT_EQ(table.mid(line).split('\n').front().simplified(),
        QByteArray("Max address space 268435456 268435456 bytes")); // soft and hard

    // 400 MB of pixels cannot fit under 256 MB.
    const PdfWorkerException failure = WorkerFailureOf(greedy->RenderAsync(0, 10000, 10000, 0));
    EXPECT_EQ(failure.Why(), PdfWorkerException::Reason::OutOfMemory);
    EXPECT_TRUE(failure.IsTooMuchWork());
    EXPECT_EQ(::kill(greedyWorker, 0), -1);

    EXPECT_EQ(AwaitInTest(sound->RenderAsync(0, 100, 130, 0)).size(), 100 * 130 * 4);
    EXPECT_EQ(ViewingProcess(*sound), soundWorker);
    EXPECT_EQ(m_restarts, 0);
    // The greedy document asks within its means again in a new worker of its own.
    EXPECT_EQ(AwaitInTest(greedy->RenderAsync(0, 100, 130, 0)).size(), 100 * 130 * 4);
    EXPECT_NE(ViewingProcess(*greedy), greedyWorker);
    EXPECT_EQ(m_restarts, 1);
}

TEST_F(PdfWorkerPoolTest, AStoppedSearchLeavesItsWorkerServing)
{
    const auto doc = Open(m_manual);
    // The first search opens the document in the long-work worker.
    EXPECT_FALSE(AwaitInTest(doc->SearchAsync(QStringLiteral("compress"), false)).Hits.empty());
    const pid_t longWork = LongWorkProcess();
    // Held still, the worker finds the search and the stop waiting together when it goes on, so the search
    // ends between its pages.
    ASSERT_EQ(::kill(longWork, SIGSTOP), 0);
    std::stop_source stop;
    QTimer::singleShot(100ms, [&stop] { stop.request_stop(); });
    QTimer::singleShot(200ms, [longWork] { ::kill(longWork, SIGCONT); });
    EXPECT_THROW((void)AwaitInTest(doc->SearchAsync(QStringLiteral("bzip2"), false, stop.get_token())),
        quorin::core::OperationCanceledException);

    EXPECT_EQ(m_pool->LongWork()->WorkerProcessId(), longWork);
    EXPECT_FALSE(AwaitInTest(doc->SearchAsync(QStringLiteral("compress"), false)).Hits.empty());
    EXPECT_EQ(m_pool->LongWork()->Generation(), 1);
    EXPECT_EQ(m_restarts, 0);
}

// The hits of the page in view come from the document's viewing worker while its whole-document search
// is held in the long-work worker; stopping that search then ends it between pages, and both workers go
// on serving.
TEST_F(PdfWorkerPoolTest, ThePageInViewIsSearchedWhileTheWholeSearchWaits)
{
    const auto doc = Open(m_manual);
    const QString query = QStringLiteral("bzip2");
    // The first search opens the document in the long-work worker.
    const PdfSearchResult whole = AwaitInTest(doc->SearchAsync(query, false));
    const pid_t longWork = LongWorkProcess();
    const pid_t viewing = ViewingProcess(*doc);
    ASSERT_EQ(::kill(longWork, SIGSTOP), 0);
    std::stop_source stop;
    QCoro::Task<PdfSearchResult> held = doc->SearchAsync(query, false, stop.get_token());

    for (const int page : {0, 4, 37}) {
        SCOPED_TRACE(page);
        std::vector<PdfSearchHit> expected;
        std::copy_if(whole.Hits.cbegin(), whole.Hits.cend(), std::back_inserter(expected),
            [page](const PdfSearchHit &hit) { return hit.Page == page; });
        EXPECT_EQ(AwaitInTest(doc->SearchPagesAsync(query, false, PdfSearchPages::One(page))).Hits, expected);
    }
    EXPECT_FALSE(held.isReady());

    stop.request_stop();
    ASSERT_EQ(::kill(longWork, SIGCONT), 0);
    EXPECT_THROW((void)AwaitInTest(std::move(held)), quorin::core::OperationCanceledException);
    EXPECT_EQ(m_pool->LongWork()->WorkerProcessId(), longWork);
    EXPECT_EQ(AwaitInTest(doc->SearchAsync(query, false)), whole);
    EXPECT_EQ(ViewingProcess(*doc), viewing);
    EXPECT_EQ(AwaitInTest(doc->RenderAsync(0, 100, 130, 0)).size(), 100 * 130 * 4);

    // A page search stopped while its worker is held ends there too, keeping the viewing worker.
    ASSERT_EQ(::kill(viewing, SIGSTOP), 0);
    std::stop_source pageStop;
    QCoro::Task<PdfSearchResult> pages = doc->SearchPagesAsync(query, false, {}, pageStop.get_token());
    pageStop.request_stop();
    ASSERT_EQ(::kill(viewing, SIGCONT), 0);
    EXPECT_THROW((void)AwaitInTest(std::move(pages)), quorin::core::OperationCanceledException);
    EXPECT_EQ(AwaitInTest(doc->SearchPagesAsync(query, false, {})), whole);
    EXPECT_EQ(ViewingProcess(*doc), viewing);
    EXPECT_EQ(m_restarts, 0);
}

// A reader closed or an application quitting lets go of the pool while an open still runs: the open goes
// on with the pool it started in, ends as it would have (a document, or the failure of a file that is not
// there, whose worker is retired to the pool), and only then lets the pool go.
TEST_F(PdfWorkerPoolTest, AnOpenInProgressKeepsThePoolUntilItEnds)
{
    struct Case {
        const char *Name;
        QString Path;
        bool Opens;
    };
    const Case cases[] = {
        {"a document", m_manual, true},
        {"a file that is not there", m_dir.filePath(QStringLiteral("gone.pdf")), false},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.Name);
        MakePool({});
        const std::weak_ptr<PdfWorkerPool> pool = m_pool;
        QCoro::Task<std::shared_ptr<IRemotePdfDocument>> opening = m_pool->OpenAsync(item.Path);
        m_pool.reset();
        EXPECT_FALSE(pool.expired());

        std::shared_ptr<IRemotePdfDocument> document;
        try {
            document = AwaitInTest(std::move(opening));
        } catch (const PdfException &) {
        }
        EXPECT_EQ(document != nullptr, item.Opens);
        EXPECT_TRUE(pool.expired());
    }
}

TEST(PdfWorkerMemoryLimitTest, ReadsTheLimitItWasGivenAndRefusesABadOne)
{
    const QByteArray given = PdfWorkerMemoryLimit::Argument(512 * megabyte).toLatin1();
    EXPECT_EQ(given, QByteArray("--memory-limit=536870912"));
    struct Case {
        const char *Name;
        std::vector<const char *> Arguments;
        std::optional<qint64> Expected;
        bool Refused;
    };
    const Case cases[] = {
        {"None", {"vellix-worker", "--pdf-worker"}, std::nullopt, false},
        {"Given", {"vellix-worker", given.constData(), "--pdf-worker"}, 512 * megabyte, false},
        {"NotANumber", {"vellix-worker", "--memory-limit=lots", "--pdf-worker"}, std::nullopt, true},
        {"TooSmall", {"vellix-worker", "--memory-limit=4096", "--pdf-worker"}, std::nullopt, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Refused) {
            EXPECT_THROW((void)PdfWorkerMemoryLimit::Read(int(c.Arguments.size()), c.Arguments.data()),
                quorin::core::InvalidDataException);
        } else {
            EXPECT_EQ(PdfWorkerMemoryLimit::Read(int(c.Arguments.size()), c.Arguments.data()), c.Expected);
        }
    }
    EXPECT_THROW((void)PdfWorkerMemoryLimit::Argument(megabyte), quorin::core::ArgumentOutOfRangeException);
}

TEST(PdfWorkerPoolRenderHelpersTest, StartsHelpersOnlyForEnoughPagesAndSpareCores)
{
    struct Case {
        const char *Name;
        std::size_t Pages;
        int Cores;
        int Helpers;
    };
    const Case cases[] = {
        {"no page", 0, 8, 0},
        {"a short document", PdfWorkerPool::PagesPerRenderHelper - 1, 8, 0},
        {"enough pages for one helper", PdfWorkerPool::PagesPerRenderHelper, 8, 1},
        {"a manual", 38, 8, PdfWorkerPool::MaxRenderHelpers},
        {"a long file", 1000, 64, PdfWorkerPool::MaxRenderHelpers},
        {"two cores", 1000, 2, 1},
        {"one core", 1000, 1, 0},
        {"cores unknown", 1000, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PdfWorkerPool::RenderHelpersFor(c.Pages, c.Cores), c.Helpers);
    }
}

// A whole file renders on the document's worker and helper workers at once, which open it with its password
// and go back to the pool when it is done (one stays as the spare); a few pages render on the document's
// worker alone. Either way each page arrives once, in the list's order, with the pixels the document's own
// worker draws.
TEST_F(PdfWorkerPoolTest, ManyPagesRenderOnHelperWorkersAtOnceWithTheSamePixels)
{
    PdfWorkerDeadlines deadlines;
    deadlines.Page = 10s; // a helper that never renders fails the test instead of holding it
    m_pool->SetDeadlines(deadlines);
    struct Case {
        const char *Name;
        QString Path;
        std::optional<QString> Password;
        int Pages;
    };
    const Case cases[] = {
        {"a whole file", m_manual, std::nullopt, 38},
        {"a protected file", vellix::testing::WorkerEncryptedCopy(m_dir, m_manual), QStringLiteral("secret"), 38},
        {"a few pages", m_manual, std::nullopt, PdfWorkerPool::PagesPerRenderHelper - 1},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.Name);
        const auto doc = std::dynamic_pointer_cast<RemotePdfDocument>(
            AwaitInTest(m_pool->OpenAsync(item.Path, item.Password)));
        AwaitInTest(m_pool->StartAsync()); // the spare, ready
        const std::vector<PdfPageRender> pages = LastPagesTurned(*doc, item.Pages);
        const int helpers = PdfWorkerPool::RenderHelpersFor(pages.size(), QThread::idealThreadCount());
        const pid_t own = ViewingProcess(*doc);
        const std::size_t startedBefore = m_started->All().size();
        std::vector<QImage> arrived;
        AwaitInTest(m_pool->RenderPagesAsync(
            doc, pages, [&](std::size_t index, QImage image, std::stop_token) -> QCoro::Task<> {
                EXPECT_EQ(index, arrived.size());
                arrived.push_back(std::move(image));
                co_return;
            }));

        ASSERT_EQ(arrived.size(), pages.size());
        // The spare renders too: one fewer start than helpers, and it stays the spare.
        EXPECT_EQ(m_started->All().size() - startedBefore, static_cast<std::size_t>(std::max(helpers - 1, 0)));
        EXPECT_EQ(ViewingProcess(*doc), own);
        for (std::size_t index = 0; index < pages.size(); ++index) {
            const PdfPageRender &page = pages[index];
            const QImage alone
                = AwaitInTest(doc->RenderImageAsync(page.Page, page.Width, page.Height, page.QuarterTurns));
            EXPECT_TRUE(arrived[index] == alone) << "page " << page.Page;
        }
        AwaitInTest(doc->DisposeAsync());
    }
    EXPECT_EQ(m_restarts, 0);
}

// A taker that waits holds a whole file's render back: each worker stops at the page in its hands. A page
// that fails to render then ends those waits through the takers' token, so the render ends with that
// failure instead of waiting for ever.
TEST_F(PdfWorkerPoolTest, ATakerThatWaitsHoldsTheRenderBackUntilAPageFails)
{
    const auto doc = Open(m_manual);
    std::vector<PdfPageRender> pages = LastPagesTurned(*doc, 16);
    const int helpers = PdfWorkerPool::RenderHelpersFor(pages.size(), QThread::idealThreadCount());
    ASSERT_GT(helpers, 0);
    pages[2].Page = doc->PageCount(); // a page the document does not have
    std::vector<std::size_t> taken;
    std::size_t waitsEnded = 0;
    const auto take = [&](std::size_t index, QImage, std::stop_token failed) -> QCoro::Task<> {
        taken.push_back(index);
        if (index == 0) {
            co_return; // the first page is taken at once, every later one waits
        }
        co_await UntilStopped(failed);
        ++waitsEnded;
    };

    EXPECT_THROW(AwaitInTest(m_pool->RenderPagesAsync(doc, pages, take)), PdfException);

    // The first page, then one page per worker at most; whichever came first, every wait has ended.
    const auto waited = static_cast<std::size_t>(
        std::count_if(taken.begin(), taken.end(), [](std::size_t index) { return index != 0; }));
    EXPECT_LE(taken.size(), static_cast<std::size_t>(2 + helpers));
    EXPECT_EQ(waitsEnded, waited);
    EXPECT_EQ(AwaitInTest(doc->RenderAsync(0, 60, 80, 0)).size(), 60 * 80 * 4);
    AwaitInTest(doc->DisposeAsync());
}

// A failure of one page's render or of the caller's handling, or a stop, ends a whole file's render: no page
// is handed over after it, the call fails with it, and the document renders on afterwards.
TEST_F(PdfWorkerPoolTest, AFailureOrAStopEndsAWholeFileRender)
{
    struct Case {
        const char *Name;
        bool Stop;
    };
    const Case cases[] = {{"the caller's handling fails", false}, {"a stop", true}};
    for (const Case &item : cases) {
        SCOPED_TRACE(item.Name);
        const auto doc = Open(m_manual);
        std::stop_source stop;
        int handedOver = 0;
        const auto take = [&](std::size_t, QImage, std::stop_token) -> QCoro::Task<> {
            if (++handedOver < 3) {
                co_return;
            }
            if (!item.Stop) {
                throw quorin::core::InvalidOperationException(QStringLiteral("No room for the page."));
            }
            stop.request_stop();
        };
        QCoro::Task<> rendering = m_pool->RenderPagesAsync(doc, LastPagesTurned(*doc, 38), take, stop.get_token());
        if (item.Stop) {
            EXPECT_THROW(AwaitInTest(std::move(rendering)), quorin::core::OperationCanceledException);
        } else {
            EXPECT_THROW(AwaitInTest(std::move(rendering)), quorin::core::InvalidOperationException);
        }
        EXPECT_EQ(handedOver, 3);
        EXPECT_EQ(AwaitInTest(doc->RenderAsync(0, 60, 80, 0)).size(), 60 * 80 * 4);
        AwaitInTest(doc->DisposeAsync());
    }
}
