/*
 * Drives JobQueue through whole job lives: queueing, running, pausing, cancelling, retrying,
 * shutdown, and recovery by a later queue. A scripted handler acts on the payload text, so a test
 * can wait until a job has started, act on the queue, and then release the job. Jobs run on
 * threads of their own, which is why most outcomes are polled for with a time limit instead of
 * being read at once. The fixture shares one manual clock, logger and SQLite store among its
 * queues, and that store is what carries jobs from one queue to the next.
 */
#include "platform/jobs/JobQueue.h"

#include "platform/core/Errors.h"
#include "platform/jobs/IJobStore.h"
#include "platform/jobs/JobUpdatesAdapter.h"
#include "platform/storage/SqliteJobStore.h"
#include "tests/platform/jobs/JobTestSupport.h"
#include "tests/platform/storage/StorageTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace quorin::jobs;
using namespace std::chrono_literals;
using quorin::core::LogLevel;
using quorin::storage::SqliteJobStore;
using vellix::testing::AwaitInTest;
using vellix::testing::DatabaseTest;
using vellix::testing::ManualClock;
using vellix::testing::ProcessUntil;
using vellix::testing::RecordingLogger;
using vellix::testing::ScriptedHandler;

namespace {

// The payload serves as the job's name too. Its text, such as "block:first", is also the key by
// which tests ask the handler whether the job has started, release it or fetch its context.
JobDefinition Job(const char *payload, JobPriority priority = JobPriority::Normal, const char *kind = "test")
{
    return JobDefinition {
        QString::fromLatin1(kind), QString::fromLatin1(payload), QString::fromLatin1(payload), priority};
}

// A store whose log lines are written only once the test lets them, as on a slow disk.
class HeldLogStore : public IJobStore
{
public:
    // A shared future lets several appends, on whatever thread, wait for the same release.
    HeldLogStore(std::shared_ptr<IJobStore> inner, std::shared_future<void> release)
        : m_inner(std::move(inner))
        , m_release(std::move(release))
    { }

    void Save(const JobSnapshot &snapshot) override { m_inner->Save(snapshot); }
    [[nodiscard]] std::vector<JobSnapshot> LoadUnfinished() override { return m_inner->LoadUnfinished(); }
    [[nodiscard]] std::vector<JobSnapshot> LoadHistory(int limit) override { return m_inner->LoadHistory(limit); }
    void AppendLog(const QUuid &jobId, const QString &line) override
    {
        // Holds the calling thread until the release; afterwards the wait returns at once and
        // lines pass straight through. Save is not held, so a job's state can be stored while its
        // log lines still wait.
        m_release.wait();
        m_inner->AppendLog(jobId, line);
    }
    [[nodiscard]] QStringList GetLog(const QUuid &jobId) override
    {
        // Counted before the inner read, so a test can tell that a read has got as far as the
        // store.
        ++m_reads;
        return m_inner->GetLog(jobId);
    }
    [[nodiscard]] int Reads() const { return m_reads; }

private:
    std::shared_ptr<IJobStore> m_inner;
    std::shared_future<void> m_release;
    // Atomic because the test polls the count while a read may be running on another thread.
    std::atomic<int> m_reads = 0;
};

class JobQueueTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, since the store is built on its database.
        DatabaseTest::SetUp();
        m_store
            = std::make_shared<SqliteJobStore>(m_database, SqliteJobStore::DefaultMaxLogLinesPerJob, m_clock.Clock());
    }

    void TearDown() override
    {
        // Jobs still blocked in a handler are let go before their queues are disposed, so that
        // disposal does not have to wait for a release that would never come.
        for (const auto &handler : m_handlers) {
            handler->ReleaseAll();
        }
        // A test may have disposed its queue already, as the recovery test does, so DisposeAsync
        // has to bear a second call.
        for (const auto &queue : m_queues) {
            AwaitInTest(queue->DisposeAsync());
        }
        // The database goes last, after the queues that write to it.
        DatabaseTest::TearDown();
    }

    // Builds a queue on the fixture's clock and logger and remembers it, with its handlers, for
    // TearDown. Without a handler list it uses m_handler; a list replaces that default, so a test
    // that wants both has to name both.
    std::shared_ptr<JobQueue> MakeQueue(
        int maxConcurrency, bool withStore = true, std::vector<std::shared_ptr<ScriptedHandler>> handlers = {})
    {
        if (handlers.empty()) {
            handlers.push_back(m_handler);
        }
        // A vector of ScriptedHandler pointers does not convert to a vector of IJobHandler
        // pointers, so the elements are converted one by one.
        std::vector<std::shared_ptr<IJobHandler>> registered(handlers.begin(), handlers.end());
        m_handlers.insert(m_handlers.end(), handlers.begin(), handlers.end());
        auto queue = JobQueue::Create(
            std::move(registered), withStore ? m_store : nullptr, m_logger, maxConcurrency, m_clock.Clock());
        m_queues.push_back(queue);
        return queue;
    }

    [[nodiscard]] static JobState StateOf(const std::shared_ptr<JobQueue> &queue, const QUuid &id)
    {
        // An unknown id makes value() throw, so a wrong id fails the test instead of passing for
        // some state.
        return queue->Get(id).value().State;
    }

    [[nodiscard]] static bool Reaches(const std::shared_ptr<JobQueue> &queue, const QUuid &id, JobState state)
    {
        // This polls, so a state the job merely passes through can be missed; wait for one in
        // which the job stays. False means that the time ran out.
        return ProcessUntil([&] { return StateOf(queue, id) == state; });
    }

    [[nodiscard]] bool Started(const QString &payload) const
    {
        // Asks m_handler only; a job run by another handler is not seen here.
        return ProcessUntil([&] { return m_handler->HasStarted(payload); });
    }

    ManualClock m_clock;
    std::shared_ptr<RecordingLogger> m_logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<ScriptedHandler> m_handler = std::make_shared<ScriptedHandler>();
    std::shared_ptr<SqliteJobStore> m_store;
    std::vector<std::shared_ptr<ScriptedHandler>> m_handlers;
    std::vector<std::shared_ptr<JobQueue>> m_queues;
};

TEST_F(JobQueueTest, OneSlotRunsByPriorityThenArrival)
{
    auto queue = MakeQueue(1);
    // Takes the only slot, so the jobs after it pile up and their order is decided by the queue
    // and not by how fast each one starts. The low job is queued first but runs last, and the two
    // normal jobs keep their arrival order.
    const QUuid blocker = queue->Enqueue(Job("block:first"));
    queue->Enqueue(Job("quick:low", JobPriority::Low));
    queue->Enqueue(Job("quick:high", JobPriority::High));
    queue->Enqueue(Job("quick:normal-1"));
    const QUuid last = queue->Enqueue(Job("quick:normal-2"));
    ASSERT_TRUE(Started(QStringLiteral("block:first")));
    EXPECT_EQ(StateOf(queue, last), JobState::Queued);

    m_handler->Release(QStringLiteral("block:first"));
    ASSERT_TRUE(ProcessUntil([&] { return queue->ActiveCount() == 0; }));

    EXPECT_EQ(m_handler->Events(),
        (std::vector<QString> {QStringLiteral("block:first"), QStringLiteral("quick:high"),
            QStringLiteral("quick:normal-1"), QStringLiteral("quick:normal-2"), QStringLiteral("quick:low")}));
    EXPECT_EQ(StateOf(queue, blocker), JobState::Completed);
    EXPECT_EQ(queue->Get(blocker)->Progress, 1.0);
}

TEST_F(JobQueueTest, ConcurrencyIsAtLeastOneAndRaisingItStartsWaitingJobs)
{
    for (int requested : {0, -3}) {
        EXPECT_EQ(MakeQueue(requested, false)->MaxConcurrency(), 1) << requested;
    }
    auto queue = MakeQueue(1);
    std::vector<QUuid> ids;
    for (const char *payload : {"block:1", "block:2", "block:3", "block:4"}) {
        ids.push_back(queue->Enqueue(Job(payload)));
    }
    const auto running = [&] {
        return std::count_if(
            ids.begin(), ids.end(), [&](const QUuid &id) { return StateOf(queue, id) == JobState::Running; });
    };
    // Read without polling: jobs must be marked Running within Enqueue and SetMaxConcurrency
    // themselves, before their handlers need to have begun.
    EXPECT_EQ(running(), 1);
    queue->SetMaxConcurrency(3);
    // Raising the limit from 1 to 3 fills two more slots, and the fourth job keeps waiting.
    EXPECT_EQ(running(), 3);
    queue->SetMaxConcurrency(1);
    EXPECT_EQ(running(), 3) << "lowering stops nothing";
}

// The end of a job is announced before its last log lines reach the store: a log read then still has them.
TEST_F(JobQueueTest, TheLogReadWhenAJobEndsHasEveryLineOfIt)
{
    std::promise<void> release;
    auto store = std::make_shared<HeldLogStore>(m_store, release.get_future().share());
    // Made without MakeQueue because it needs the holding store, so it has to be added to m_queues
    // by hand for TearDown to dispose it.
    auto queue = JobQueue::Create({m_handler}, store, m_logger, 1, m_clock.Clock());
    m_queues.push_back(queue);
    const QUuid id = queue->Enqueue(Job("quick:a"));
    // Kept and asserted only after the release, so the held lines are let go whichever way the
    // wait ended.
    const bool completed = Reaches(queue, id, JobState::Completed);
    // A QCoro task starts running when it is called, so this read is under way while the log lines
    // are still held.
    QCoro::Task<QStringList> reading = queue->LogAsync(id);
    // A read that does not wait for the held lines happens meanwhile.
    (void)ProcessUntil([&] { return store->Reads() > 0; }, 500ms);
    release.set_value();
    ASSERT_TRUE(completed);
    // The clock never moves in this test, hence the same time on both lines.
    EXPECT_EQ(AwaitInTest(std::move(reading)),
        (QStringList {QStringLiteral("09:00:00 Started attempt 1."), QStringLiteral("09:00:00 Finished: Completed")}));
}

TEST_F(JobQueueTest, FailingHandlerFailsTheJobAndLogsIt)
{
    auto queue = MakeQueue(2);
    const QUuid id = queue->Enqueue(Job("fail:x"));
    ASSERT_TRUE(Reaches(queue, id, JobState::Failed));
    EXPECT_EQ(queue->Get(id)->Error, QStringLiteral("boom"));
    EXPECT_TRUE(queue->Get(id)->FinishedAt);

    // The final log lines may reach the store after the job is seen as Failed, so the shutdown is
    // awaited before the store is read.
    AwaitInTest(queue->ShutdownAsync(5s));
    EXPECT_EQ(m_store->GetLog(id),
        (QStringList {
            QStringLiteral("09:00:00 Started attempt 1."), QStringLiteral("09:00:00 Finished: Failed - boom")}));
    const QString logged = QStringLiteral("Job %1 (test) failed").arg(id.toString(QUuid::WithoutBraces));
    EXPECT_EQ(m_logger->Count(LogLevel::Error, logged), 1);
    // Compares whole snapshots, so a field that is lost or rounded on its way through the database
    // shows up here.
    JobSnapshot expected = *queue->Get(id);
    EXPECT_EQ(m_store->LoadHistory(1).front(), expected) << "the stored row matches what the queue reported";
}

TEST_F(JobQueueTest, CancellationEndsJobsAsCancelled)
{
    auto queue = MakeQueue(1);
    const QUuid ignoring = queue->Enqueue(Job("ignore:a"));
    const QUuid waiting = queue->Enqueue(Job("quick:never"));
    ASSERT_TRUE(Started(QStringLiteral("ignore:a")));

    // A waiting job has no handler to wind down, so it is Cancelled with a finish time as soon as
    // the call returns. The running one ends only when its handler does, which is why that state
    // is polled for.
    EXPECT_TRUE(queue->Cancel(waiting));
    EXPECT_EQ(StateOf(queue, waiting), JobState::Cancelled);
    EXPECT_TRUE(queue->Get(waiting)->FinishedAt);
    EXPECT_TRUE(queue->Cancel(ignoring));
    m_handler->Release(QStringLiteral("ignore:a")); // returns normally after being cancelled
    // The handler finished as if nothing had happened, yet the earlier cancel request decides the
    // final state.
    ASSERT_TRUE(Reaches(queue, ignoring, JobState::Cancelled));

    EXPECT_FALSE(queue->Cancel(ignoring)) << "already finished";
    EXPECT_FALSE(queue->Cancel(QUuid::createUuid()));
    // A job cancelled while waiting must never reach the handler, even once the slot is free.
    EXPECT_EQ(std::ranges::count(m_handler->Events(), QStringLiteral("quick:never")), 0);
}

TEST_F(JobQueueTest, PauseHoldsAtThePausePointAndResumeOrCancelReleases)
{
    auto queue = MakeQueue(2);
    const QUuid resumed = queue->Enqueue(Job("pause:resumed"));
    const QUuid cancelled = queue->Enqueue(Job("pause:cancelled"));
    ASSERT_TRUE(Started(QStringLiteral("pause:resumed")) && Started(QStringLiteral("pause:cancelled")));

    for (const QUuid &id : {resumed, cancelled}) {
        EXPECT_TRUE(queue->CanPause(id));
        EXPECT_TRUE(queue->Pause(id));
        // The state turns to Paused at once, although the handler has yet to reach its pause
        // point; it gets there after the release below and is held at the gate.
        EXPECT_EQ(StateOf(queue, id), JobState::Paused);
    }
    m_handler->Release(QStringLiteral("pause:resumed"));
    m_handler->Release(QStringLiteral("pause:cancelled"));
    const auto recorded = [&](const QString &event) { return m_handler->HasEvent(event); };
    ASSERT_TRUE(ProcessUntil([&] {
        return recorded(QStringLiteral("at-pause-point:pause:resumed"))
            && recorded(QStringLiteral("at-pause-point:pause:cancelled"));
    }));
    // An open gate would have let the handlers run on in the same step.
    EXPECT_FALSE(recorded(QStringLiteral("resumed:pause:resumed")));
    EXPECT_FALSE(recorded(QStringLiteral("resumed:pause:cancelled")));

    EXPECT_TRUE(queue->Resume(resumed));
    ASSERT_TRUE(Reaches(queue, resumed, JobState::Completed));
    EXPECT_EQ(m_handler->Events().back(), QStringLiteral("resumed:pause:resumed"));
    // Cancelling has to open the gate as well, or the handler would wait there for good. It leaves
    // by way of the cancellation, so its "resumed" event is never recorded.
    EXPECT_TRUE(queue->Cancel(cancelled));
    ASSERT_TRUE(Reaches(queue, cancelled, JobState::Cancelled));
    EXPECT_FALSE(recorded(QStringLiteral("resumed:pause:cancelled")));
}

TEST_F(JobQueueTest, PauseAndResumeAreRefusedWhereTheyCannotApply)
{
    // The second argument makes a handler that does not support pausing, which the CanPause check
    // below confirms.
    auto plain = std::make_shared<ScriptedHandler>(QStringLiteral("plain"), false);
    auto queue = MakeQueue(1, true, {m_handler, plain});
    const QUuid running = queue->Enqueue(Job("block:run"));
    const QUuid queued = queue->Enqueue(Job("quick:later"));
    auto otherQueue = MakeQueue(1, false, {plain});
    const QUuid unpausable = otherQueue->Enqueue(Job("block:plain", JobPriority::Normal, "plain"));
    ASSERT_TRUE(Started(QStringLiteral("block:run")));

    // The refusals in turn: a job that has not started, a handler without pause support, an
    // unknown id, and a resume of a job that is not paused.
    EXPECT_FALSE(queue->Pause(queued));
    EXPECT_FALSE(otherQueue->Pause(unpausable));
    EXPECT_FALSE(otherQueue->CanPause(unpausable));
    EXPECT_FALSE(queue->Pause(QUuid::createUuid()));
    EXPECT_FALSE(queue->Resume(running));
}

TEST_F(JobQueueTest, ProgressEstimatesTheRemainingTime)
{
    auto queue = MakeQueue(1);
    const QUuid id = queue->Enqueue(Job("block:progress"));
    ASSERT_TRUE(Started(QStringLiteral("block:progress")));
    // With the handler blocked, the test reports progress through the job's own context, so no
    // other report can come in between.
    const JobContext context = m_handler->ContextOf(QStringLiteral("block:progress"));
    // Moved only after the start, so that exactly ten seconds have elapsed for every case.
    m_clock.Advance(10);

    // The estimate is elapsed time * (1 - fraction) / fraction: 10 s at 0.5 leaves 10 s, and at
    // 0.25 leaves 30 s. Fractions up to 0.01 give none, as they tell too little, and neither does
    // a finished 1.0. Going from 0.5 back to 0.25 also shows that progress may fall.
    const struct {
        double Fraction;
        std::optional<double> Seconds;
    } cases[] = {{0.5, 10.0}, {0.25, 30.0}, {0.005, std::nullopt}, {0.01, std::nullopt}, {1.0, std::nullopt}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Fraction);
        context.ReportProgress(c.Fraction, QStringLiteral("step"));
        const JobSnapshot snapshot = *queue->Get(id);
        EXPECT_EQ(snapshot.Progress, c.Fraction);
        ASSERT_EQ(snapshot.EstimatedRemaining.has_value(), c.Seconds.has_value());
        if (c.Seconds) {
            EXPECT_DOUBLE_EQ(snapshot.EstimatedRemaining->count(), *c.Seconds);
        }
    }
    context.ReportProgress(0.6);
    EXPECT_EQ(queue->Get(id)->StatusMessage, QStringLiteral("step")) << "no message keeps the last one";
}

TEST_F(JobQueueTest, RetryAndDuplicateQueueNewAttempts)
{
    auto queue = MakeQueue(2);
    const QUuid done = queue->Enqueue(Job("quick:done"));
    const QUuid failed = queue->Enqueue(Job("fail:again"));
    ASSERT_TRUE(Reaches(queue, done, JobState::Completed));
    ASSERT_TRUE(Reaches(queue, failed, JobState::Failed));

    // A completed job can be duplicated but not retried.
    EXPECT_FALSE(queue->Retry(done));
    const QUuid second = queue->Retry(failed).value();
    ASSERT_TRUE(Reaches(queue, second, JobState::Failed));
    const QUuid third = queue->Retry(second).value();
    EXPECT_EQ(queue->Get(third)->Attempt, 3);
    // The origin is the attempt directly before, not the first of the chain. A duplicate also
    // names its origin but starts counting at attempt 1 again.
    EXPECT_EQ(queue->Get(third)->OriginJobId, second);

    const QUuid copy = queue->Duplicate(done).value();
    EXPECT_EQ(queue->Get(copy)->Attempt, 1);
    EXPECT_EQ(queue->Get(copy)->OriginJobId, done);
    EXPECT_FALSE(queue->Duplicate(QUuid::createUuid()));
    ASSERT_TRUE(ProcessUntil([&] { return queue->ActiveCount() == 0; }));
    // The two original jobs, two retries and one duplicate; the wait above makes sure that none of
    // them is still active and left out.
    EXPECT_EQ(queue->ClearFinished(), 5);
    EXPECT_TRUE(queue->Snapshot().empty());
}

TEST_F(JobQueueTest, ShutdownInterruptsRunningJobsAndTheNextStartRecoversThem)
{
    // Registered with the first queue only, so the second one finds a stored job whose kind it
    // cannot run.
    auto other = std::make_shared<ScriptedHandler>(QStringLiteral("retired"));
    auto first = MakeQueue(1, true, {m_handler, other});
    const QUuid running = first->Enqueue(Job("block:run"));
    // Moving the clock between the jobs gives each its own creation time, so their order by age is
    // definite.
    m_clock.Advance(1);
    const QUuid waiting = first->Enqueue(Job("quick:wait", JobPriority::Low));
    m_clock.Advance(1);
    const QUuid orphan = first->Enqueue(Job("quick:orphan", JobPriority::Low, "retired"));
    ASSERT_TRUE(Started(QStringLiteral("block:run")));

    AwaitInTest(first->ShutdownAsync(5s));
    EXPECT_EQ(StateOf(first, running), JobState::Interrupted);
    // Interrupted is not an end state, so no finish time is set and the job stays among those to
    // recover.
    EXPECT_FALSE(first->Get(running)->FinishedAt);
    EXPECT_EQ(StateOf(first, waiting), JobState::Queued);
    // Caught by hand because the message is checked, not just the type.
    try {
        first->Enqueue(Job("quick:late"));
        ADD_FAILURE() << "accepted a job while shutting down";
    } catch (const quorin::core::InvalidOperationException &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("The job queue is shutting down."));
    }
    AwaitInTest(first->DisposeAsync());

    m_clock.Advance(60);
    auto second = MakeQueue(1);
    // Counts what was put back in the queue: the waiting job and a new attempt for the interrupted
    // one. The job without a handler is marked Failed and not counted.
    EXPECT_EQ(AwaitInTest(second->RecoverAsync({})), 2);
    AwaitInTest(second->ShutdownAsync(5s));

    const auto stored = [&](const QUuid &id) {
        for (const JobSnapshot &s : m_store->LoadHistory(100)) {
            if (s.Id == id) {
                return s;
            }
        }
        // A default snapshot is Queued, so a missing row fails the Cancelled and Failed checks
        // below.
        return JobSnapshot {};
    };
    EXPECT_EQ(stored(running).State, JobState::Cancelled);
    EXPECT_EQ(stored(running).Error, QStringLiteral("Interrupted by application shutdown."));
    EXPECT_EQ(stored(orphan).State, JobState::Failed);
    EXPECT_EQ(stored(orphan).Error, QStringLiteral("No handler is available for this job type."));

    const std::vector<JobSnapshot> recovered = second->Snapshot();
    ASSERT_EQ(recovered.size(), 2U);
    // A job that never started is requeued as itself, with its old id and creation time. One that
    // had started is closed as Cancelled and replaced by a new job with attempt 2, which is
    // created now and points back to it.
    const JobSnapshot &requeued = recovered.at(0);
    EXPECT_EQ(requeued.Id, waiting);
    EXPECT_EQ(requeued.CreatedAt, first->Get(waiting)->CreatedAt);
    const JobSnapshot &retry = recovered.at(1);
    EXPECT_EQ(retry.Attempt, 2);
    EXPECT_EQ(retry.OriginJobId, running);
    EXPECT_EQ(retry.CreatedAt, m_clock.Current());
}

TEST_F(JobQueueTest, ShutdownWaitsNoLongerThanItsTimeout)
{
    auto queue = MakeQueue(1);
    const QUuid stubborn = queue->Enqueue(Job("ignore:stubborn"));
    ASSERT_TRUE(Started(QStringLiteral("ignore:stubborn")));
    // The handler ignores the stop request, so only the timeout can end this wait. The job is then
    // still Running, and it becomes Interrupted, not Completed, once its handler returns.
    AwaitInTest(queue->ShutdownAsync(50ms));
    EXPECT_EQ(StateOf(queue, stubborn), JobState::Running);
    m_handler->Release(QStringLiteral("ignore:stubborn"));
    EXPECT_TRUE(Reaches(queue, stubborn, JobState::Interrupted));
}

TEST_F(JobQueueTest, StoreFailuresAreLoggedAndTheQueueGoesOn)
{
    // Breaks saving of job states from the start, while log lines can still be stored, as the last
    // check shows.
    m_database->Open()->Execute(QStringLiteral("DROP TABLE jobs;"));
    auto queue = MakeQueue(1);
    const QUuid id = queue->Enqueue(Job("quick:unsaved"));
    ASSERT_TRUE(Reaches(queue, id, JobState::Completed));
    AwaitInTest(queue->ShutdownAsync(5s));
    EXPECT_EQ(
        m_logger->Count(LogLevel::Warning, QStringLiteral("Failed to persist job state")), 3); // queued, running, done
    EXPECT_EQ(m_store->GetLog(id).size(), 2);
}

TEST_F(JobQueueTest, WithoutStoreNothingIsRecovered)
{
    auto queue = MakeQueue(1, false);
    // Without a store there is nothing to read, so recovery reports zero and does not fail.
    EXPECT_EQ(AwaitInTest(queue->RecoverAsync({})), 0);
    try {
        // A kind without a handler is refused when the job is queued, not when its turn comes.
        queue->Enqueue(Job("quick:x", JobPriority::Normal, "unknown"));
        ADD_FAILURE() << "accepted an unknown kind";
    } catch (const quorin::core::InvalidOperationException &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("No job handler registered for kind 'unknown'."));
    }
}

TEST_F(JobQueueTest, HandlersRunOnJobThreadsSoABlockingStartNeverHoldsUpTheQueueingThread)
{
    // Two slots, so the second job can run while the first handler blocks its thread.
    auto queue = MakeQueue(2, false);
    const QUuid stalled = queue->Enqueue(Job("stall:start"));
    const QUuid beside = queue->Enqueue(Job("quick:beside"));

    // The queueing thread's events keep flowing, and the second job runs, while the first handler blocks.
    ASSERT_TRUE(Started(QStringLiteral("stall:start")));
    ASSERT_TRUE(Reaches(queue, beside, JobState::Completed));
    EXPECT_EQ(StateOf(queue, stalled), JobState::Running);
    EXPECT_NE(m_handler->ThreadOf(QStringLiteral("stall:start")), QThread::currentThreadId());
    EXPECT_NE(m_handler->ThreadOf(QStringLiteral("quick:beside")), QThread::currentThreadId());

    m_handler->Release(QStringLiteral("stall:start"));
    EXPECT_TRUE(Reaches(queue, stalled, JobState::Completed));
}

TEST_F(JobQueueTest, UpdatesArriveOnTheChangingThreadAndTheAdapterMovesThemToItsOwn)
{
    auto queue = MakeQueue(1, false);
    std::vector<Qt::HANDLE> listenerThreads;
    std::mutex gate;
    // The listener is called on whichever thread made the change, so the vector it fills needs the
    // lock.
    const int subscription = queue->Subscribe([&](const JobSnapshot &) {
        const std::lock_guard lock(gate);
        listenerThreads.push_back(QThread::currentThreadId());
    });
    JobUpdatesAdapter adapter(queue);
    std::vector<Qt::HANDLE> adapterThreads;
    // With the adapter as context, the lambda runs on the adapter's thread, which is this one;
    // adapterThreads therefore needs no lock.
    QObject::connect(&adapter, &JobUpdatesAdapter::JobUpdated, &adapter,
        [&](const JobSnapshot &) { adapterThreads.push_back(QThread::currentThreadId()); });
    queue->Enqueue(Job("block:threads"));
    ASSERT_TRUE(Started(QStringLiteral("block:threads")));

    Qt::HANDLE worker = nullptr;
    // Reports from a thread that belongs to neither the queue nor the test, to tell the changing
    // thread apart from the others.
    std::thread reporter([&] {
        worker = QThread::currentThreadId();
        m_handler->ContextOf(QStringLiteral("block:threads")).ReportProgress(0.5);
    });
    reporter.join();
    ASSERT_TRUE(ProcessUntil([&] { return adapterThreads.size() == 3; })); // queued, running, progress

    queue->Unsubscribe(subscription); // the listener refers to this test's locals
    // The handler is still blocked, so the progress report is the latest update and must have come
    // from the reporter thread.
    EXPECT_EQ(listenerThreads.back(), worker);
    for (const Qt::HANDLE thread : adapterThreads) {
        EXPECT_EQ(thread, QThread::currentThreadId());
    }
}

} // namespace
