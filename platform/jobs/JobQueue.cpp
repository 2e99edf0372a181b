/*
 * Runs jobs through the handler of their kind, a limited number at a time, and reports their
 * changes to listeners and to an optional store. Enqueue adds an entry to m_pending, Dispatch
 * takes a slot for it, Start passes it to the event loop of m_context's thread, and RunAsync runs
 * the handler on a job thread, records the outcome and dispatches again. m_gate guards the
 * entries, the pending list and the slot count. State changes and log lines are posted to
 * m_persistence, so callers do not wait for the store. The queue must be owned by a shared_ptr,
 * because running work takes references to it.
 */
#include "platform/jobs/JobQueue.h"

#include "platform/core/Errors.h"
#include "platform/core/Formatting.h"
#include "platform/core/RunOnPool.h"
#include "platform/core/logging/Logging.h"
#include "platform/jobs/IJobStore.h"
#include "platform/jobs/PauseGate.h"
#include "platform/jobs/PersistenceChannel.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QObject>
#include <QPromise>
#include <QThreadPool>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

#include <algorithm>

namespace quorin::jobs {

namespace {

using namespace std::chrono_literals;

// Applied separately to each wait of DisposeAsync: the jobs, the flush and the end of the
// persistence channel.
constexpr auto disposeTimeout = 5000ms;

// Waits for a future on the current thread's event loop for at most timeout; true when it finished.
QCoro::Task<bool> WaitForFuture(QFuture<void> future, std::chrono::milliseconds timeout)
{
    // Answers without the event loop, so a future that is already done counts as finished even
    // when no time is left.
    if (future.isFinished()) {
        co_return true;
    }
    QFutureWatcher<void> watcher;
    watcher.setFuture(future);
    // The watcher reports through the event loop, so a future that finishes meanwhile is not missed.
    const auto finished = co_await qCoro(&watcher, &QFutureWatcher<void>::finished, std::max(timeout, 0ms));
    // The first value is empty when the time ran out; the second test still accepts a future that
    // finished at that very moment.
    co_return finished.has_value() || future.isFinished();
}

// The pause point of a job: waits while the gate is closed; a cancellation opens the gate, and the waiter then ends
// with OperationCanceledException.
QCoro::Task<> WaitWhilePaused(QFuture<void> open, std::stop_token stop)
{
    // An open gate returns at once, even when a stop was requested. A handler that is not paused
    // therefore has to watch its token itself.
    if (open.isFinished()) {
        co_return;
    }
    co_await open;
    if (stop.stop_requested()) {
        throw core::OperationCanceledException();
    }
}

// The references point to locals of RunToEnd, which stays in its loop until done is set, so they
// outlive this coroutine. The exception is carried out as a pointer and thrown again there, after
// the loop has ended.
QCoro::Task<> AwaitInto(QCoro::Task<> task, std::exception_ptr &failure, bool &done, QEventLoop &loop)
{
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    // A QCoro task starts running at once, so a handler that does not suspend gets here before
    // RunToEnd calls exec(). quit() has no effect on a loop that is not running yet; the flag is
    // what keeps RunToEnd from entering it and waiting forever.
    done = true;
    loop.quit();
}

// Runs a handler to its end on the calling job thread, with an event loop of that thread's own for the
// handler's awaits; rethrows what the handler threw.
void RunToEnd(const std::shared_ptr<IJobHandler> &handler, const JobContext &context)
{
    QEventLoop loop;
    std::exception_ptr failure;
    bool done = false;
    QCoro::Task<> running = AwaitInto(handler->ExecuteAsync(context), failure, done, loop);
    if (!done) {
        loop.exec();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Negative once the deadline has passed; WaitForFuture raises that to 0.
std::chrono::milliseconds Remaining(std::chrono::steady_clock::time_point deadline)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
}

} // namespace

// One job in memory, shared by m_entries, m_pending and the callbacks of its execution, so it
// stays alive for those callbacks after ClearFinished has removed it from the map. Its Snapshot is
// changed through Update, under m_gate.
struct JobQueue::Entry {
    Entry(JobSnapshot snapshot, std::shared_ptr<IJobHandler> handler, quint64 sequence)
        : Snapshot(std::move(snapshot))
        , Handler(std::move(handler))
        , Sequence(sequence)
    {
        // Started here and finished at the end of RunAsync. A job cancelled while queued does not
        // get that far, but ShutdownAsync waits only for jobs that are Running or Paused.
        ended.start();
    }

    JobSnapshot Snapshot;
    std::shared_ptr<IJobHandler> Handler;
    quint64 Sequence;
    std::stop_source Cancellation;
    PauseGate Gate;
    // Tells a shutdown from a user's cancellation, as both use the same stop source. It is set
    // under m_gate before the stop is requested, so RunAsync sees it when it picks between
    // Interrupted and Cancelled.
    bool ShutdownRequested = false;
    QPromise<void> ended; // finished when its execution has ended
};

std::shared_ptr<JobQueue> JobQueue::Create(std::vector<std::shared_ptr<IJobHandler>> handlers,
    std::shared_ptr<IJobStore> store, std::shared_ptr<core::ILogger> logger, int maxConcurrency,
    storage::UtcClock clock)
{
    // shared_from_this throws std::bad_weak_ptr unless a shared_ptr owns the object, hence
    // make_shared.
    return std::make_shared<JobQueue>(
        Passkey {}, std::move(handlers), std::move(store), std::move(logger), maxConcurrency, std::move(clock));
}

JobQueue::JobQueue(Passkey, std::vector<std::shared_ptr<IJobHandler>> handlers, std::shared_ptr<IJobStore> store,
    std::shared_ptr<core::ILogger> logger, int maxConcurrency, storage::UtcClock clock)
    : m_store(std::move(store))
    , m_logger(logger ? std::move(logger) : core::NullLogger())
    , m_clock(std::move(clock))
    , m_context(std::make_unique<QObject>())
    , m_jobThreads(std::make_unique<QThreadPool>())
    , m_maxConcurrency(std::max(1, maxConcurrency))
{
    // The pool is only ever enlarged; the real limit is the slot count in Dispatch. With fewer
    // threads than slots, a job already shown as Running would still be waiting for a thread.
    m_jobThreads->setMaxThreadCount(std::max(m_jobThreads->maxThreadCount(), m_maxConcurrency));
    for (auto &handler : handlers) {
        if (!handler) {
            throw core::ArgumentNullException(QStringLiteral("handlers"));
        }
        // Read before the handler is moved into the map, and still needed for the message when the
        // kind is a duplicate.
        const QString kind = handler->Kind();
        if (!m_handlers.emplace(kind, std::move(handler)).second) {
            throw core::ArgumentException(
                QStringLiteral("Two job handlers are registered for kind '%1'.").arg(kind), QStringLiteral("handlers"));
        }
    }
    m_persistence = std::make_unique<PersistenceChannel>(m_logger);
}

JobQueue::~JobQueue() = default;

int JobQueue::MaxConcurrency() const
{
    const std::lock_guard lock(m_gate);
    return m_maxConcurrency;
}

// Lowering the limit stops no job: with 4 running and a new limit of 2, nothing starts until the
// count falls to 1. Raising it starts waiting jobs at once through Dispatch, which is called after
// the lock is released.
void JobQueue::SetMaxConcurrency(int value)
{
    {
        const std::lock_guard lock(m_gate);
        m_maxConcurrency = std::max(1, value);
        m_jobThreads->setMaxThreadCount(std::max(m_jobThreads->maxThreadCount(), m_maxConcurrency));
    }
    Dispatch();
}

// Interrupted jobs count as active too, since IsFinished is false for them.
int JobQueue::ActiveCount() const
{
    const std::lock_guard lock(m_gate);
    return static_cast<int>(std::count_if(
        m_entries.begin(), m_entries.end(), [](const auto &item) { return !item.second->Snapshot.IsFinished(); }));
}

std::vector<JobSnapshot> JobQueue::Snapshot() const
{
    const std::lock_guard lock(m_gate);
    std::vector<EntryPtr> entries;
    for (const auto &[id, entry] : m_entries) {
        entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end(), [](const EntryPtr &a, const EntryPtr &b) {
        // The sequence decides between jobs created at the same moment. A job recovered while
        // Queued keeps its old creation time and so sorts into its former place, although its
        // sequence is new.
        return std::pair(a->Snapshot.CreatedAt, a->Sequence) < std::pair(b->Snapshot.CreatedAt, b->Sequence);
    });
    std::vector<JobSnapshot> snapshots;
    snapshots.reserve(entries.size());
    for (const EntryPtr &entry : entries) {
        snapshots.push_back(entry->Snapshot);
    }
    return snapshots;
}

std::optional<JobSnapshot> JobQueue::Get(const QUuid &id) const
{
    const std::lock_guard lock(m_gate);
    const EntryPtr entry = Find(id);
    return entry ? std::optional(entry->Snapshot) : std::nullopt;
}

// Holds only for the moment of the call; Pause repeats the same tests under the lock before it
// acts.
bool JobQueue::CanPause(const QUuid &id) const
{
    const std::lock_guard lock(m_gate);
    const EntryPtr entry = Find(id);
    return entry && entry->Handler->SupportsPause() && entry->Snapshot.State == JobState::Running;
}

// Takes no lock itself: the caller must hold m_gate for the lookup.
JobQueue::EntryPtr JobQueue::Find(const QUuid &id) const
{
    const auto found = m_entries.find(id);
    return found == m_entries.end() ? nullptr : found->second;
}

QUuid JobQueue::Enqueue(JobDefinition definition)
{
    return Enqueue(std::move(definition), 1, std::nullopt);
}

// RecoverAsync passes id and createdAt for a job that was still Queued, so that it continues under
// its existing record. Other callers leave them out and get a fresh id and the current time.
// Throws when the kind has no handler or the queue is shutting down.
QUuid JobQueue::Enqueue(JobDefinition definition, int attempt, std::optional<QUuid> origin, std::optional<QUuid> id,
    std::optional<QDateTime> createdAt)
{
    const auto handler = m_handlers.find(definition.Kind);
    if (handler == m_handlers.end()) {
        throw core::InvalidOperationException(
            QStringLiteral("No job handler registered for kind '%1'.").arg(definition.Kind));
    }
    JobSnapshot snapshot;
    snapshot.Id = id.value_or(QUuid::createUuid());
    snapshot.Definition = std::move(definition);
    snapshot.Attempt = attempt;
    snapshot.OriginJobId = origin;
    snapshot.CreatedAt = createdAt.value_or(m_clock());
    {
        const std::lock_guard lock(m_gate);
        // Tested in the same locked section as the insertion, so no job can slip in after
        // ShutdownAsync has set the flag.
        if (m_shuttingDown) {
            throw core::InvalidOperationException(QStringLiteral("The job queue is shutting down."));
        }
        auto entry = std::make_shared<Entry>(snapshot, handler->second, ++m_sequence);
        m_entries[snapshot.Id] = entry;
        m_pending.push_back(std::move(entry));
    }
    // Comes before Dispatch, so this call reports the job as Queued before its own Dispatch can
    // report it as Running.
    Publish(snapshot);
    Dispatch();
    return snapshot.Id;
}

// Fills the free slots. Jobs are chosen and marked Running under the lock, so two threads
// dispatching together cannot take the same job or exceed the limit; publishing and starting
// follow once it is released.
void JobQueue::Dispatch()
{
    std::vector<EntryPtr> started;
    {
        const std::lock_guard lock(m_gate);
        while (!m_shuttingDown && m_running < m_maxConcurrency && !m_pending.empty()) {
            const auto next
                = std::min_element(m_pending.begin(), m_pending.end(), [](const EntryPtr &a, const EntryPtr &b) {
                      const auto pa = static_cast<int>(a->Snapshot.Definition.Priority);
                      const auto pb = static_cast<int>(b->Snapshot.Definition.Priority);
                      // A higher priority wins, then the lower sequence: High with sequence 5 goes
                      // before Normal with 3, and Normal 3 before Normal 4.
                      return pa != pb ? pa > pb : a->Sequence < b->Sequence;
                  });
            // Copied out first, because erase invalidates the iterator.
            EntryPtr entry = *next;
            m_pending.erase(next);
            ++m_running;
            const QDateTime now = m_clock();
            Update(entry, [&now](JobSnapshot &s) {
                s.State = JobState::Running;
                s.StartedAt = now;
            });
            started.push_back(std::move(entry));
        }
    }
    for (const EntryPtr &entry : started) {
        Publish(entry->Snapshot);
        Start(entry);
    }
}

void JobQueue::Start(const EntryPtr &entry)
{
    // Jobs start from the creating thread's event loop: their coroutines need it, and no caller runs handler code
    // inside Enqueue.
    QMetaObject::invokeMethod(
        m_context.get(),
        [self = shared_from_this(), entry] {
            // Runs here up to the first point where RunAsync suspends; the task it returns is then
            // kept in m_executions.
            QCoro::Task<> execution = self->RunAsync(entry);
            const std::lock_guard lock(self->m_gate);
            // Tasks that have ended are cleared out when the next job starts, so the list does not
            // grow with each job run.
            std::erase_if(self->m_executions, [](const QCoro::Task<> &task) { return task.isReady(); });
            self->m_executions.push_back(std::move(execution));
        },
        Qt::QueuedConnection);
}

// Takes one job from its first log line to its final state. Dispatch has already counted the slot,
// and this coroutine gives it back after the handler has returned, failed or been cancelled.
QCoro::Task<> JobQueue::RunAsync(EntryPtr entry)
{
    const auto self = shared_from_this(); // a job that outlives shutdown keeps the queue alive
    const std::stop_token stop = entry->Cancellation.get_token();
    const JobContext context(
        entry->Snapshot.Id, entry->Snapshot.Definition,
        // Weak: a handler that keeps its context must not keep the queue alive.
        [queue = weak_from_this(), entry](double fraction, const std::optional<QString> &message) {
            if (const auto alive = queue.lock()) {
                alive->OnProgress(entry, fraction, message);
            }
        },
        [queue = weak_from_this(), entry](const QString &line) {
            if (const auto alive = queue.lock()) {
                alive->AppendLog(entry, line);
            }
        },
        [entry](std::stop_token token) { return WaitWhilePaused(entry->Gate.Current(), std::move(token)); }, stop);
    AppendLog(entry, QStringLiteral("Started attempt %1.").arg(entry->Snapshot.Attempt));

    JobState outcome = JobState::Completed;
    std::optional<QString> error;
    const auto fail = [&](const std::exception &failure) {
        outcome = JobState::Failed;
        error = core::ExceptionMessage(failure);
        m_logger->Error(failure, u"Job {JobId} ({Kind}) failed", context.JobId().toString(QUuid::WithoutBraces),
            context.Definition().Kind);
    };
    try {
        // Each handler runs on a job thread, so a handler whose start blocks never holds up the thread
        // that queued it.
        QCoro::Task<> running
            = core::RunOnPool(*m_jobThreads, [handler = entry->Handler, context] { RunToEnd(handler, context); });
        co_await std::move(running);
        // A handler that ignored its token and returned normally still ends as cancelled, not as
        // Completed.
        if (stop.stop_requested()) {
            throw core::OperationCanceledException();
        }
    } catch (const core::OperationCanceledException &cancelled) {
        if (stop.stop_requested()) {
            const std::lock_guard lock(m_gate);
            outcome = entry->ShutdownRequested ? JobState::Interrupted : JobState::Cancelled;
        } else {
            fail(cancelled); // a cancellation the job was not asked for is a failure of its own
        }
    } catch (const std::exception &failure) {
        fail(failure);
    }
    // Posted before the final state is published, so a listener that reads the log on seeing that
    // state finds this line: LogAsync flushes first.
    AppendLog(entry,
        QStringLiteral("Finished: %1%2")
            .arg(JobStateName(outcome), error ? QStringLiteral(" - ") + *error : QString()));

    JobSnapshot finished;
    {
        const std::lock_guard lock(m_gate);
        // The slot is released in the same locked section that sets the final state.
        --m_running;
        const QDateTime now = m_clock();
        finished = Update(entry, [&](JobSnapshot &s) {
            s.State = outcome;
            s.Error = error;
            // A job that did not complete keeps the last progress it reported, such as 0.4.
            s.Progress = outcome == JobState::Completed ? 1.0 : s.Progress;
            s.FinishedAt = outcome == JobState::Interrupted ? std::nullopt : std::optional(now);
            s.EstimatedRemaining.reset();
        });
    }
    Publish(finished);
    // Comes after Publish: ShutdownAsync waits for this future and then flushes, so the final save
    // must already be posted by then.
    entry->ended.finish();
    // The freed slot can take the next pending job; during shutdown Dispatch starts nothing.
    Dispatch();
}

// Runs on the thread that reports the progress, so listeners are called there as well.
void JobQueue::OnProgress(const EntryPtr &entry, double fraction, const std::optional<QString> &message)
{
    JobSnapshot changed;
    {
        const std::lock_guard lock(m_gate);
        const QDateTime now = m_clock();
        const QDateTime start = entry->Snapshot.StartedAt.value_or(now);
        const double elapsed = static_cast<double>(start.msecsTo(now)) / 1000.0;
        std::optional<JobSnapshot::Seconds> estimate;
        // Leaves out the first hundredth, where the estimate would swing widely and 0 would divide
        // by zero, and the end, where nothing remains.
        if (fraction > 0.01 && fraction < 1) {
            // Assumes a steady pace: 0.25 done after 10 seconds gives 0.75 * 10 / 0.25 = 30
            // seconds left.
            estimate = JobSnapshot::Seconds((1 - fraction) * elapsed / fraction);
        }
        changed = Update(entry, [&](JobSnapshot &s) {
            s.Progress = fraction;
            s.StatusMessage = message ? message : s.StatusMessage;
            s.EstimatedRemaining = estimate;
        });
    }
    // Listeners only: progress by itself is not saved, but goes to the store with the next
    // published state change.
    Notify(changed);
}

void JobQueue::AppendLog(const EntryPtr &entry, const QString &line)
{
    if (!m_store) {
        return;
    }
    // Stamped in UTC when the line is posted, not when it is written, as in "14:03:07 Started
    // attempt 1.".
    const QString text = core::Format::DateTime(m_clock().toUTC(), u"HH:mm:ss") + QLatin1Char(' ') + line;
    m_persistence->Post([store = m_store, id = entry->Snapshot.Id, text] { store->AppendLog(id, text); });
}

// Its callers already hold m_gate, so the mutex has to be one that the same thread can lock again.
// The returned copy is made under the lock and stays consistent when it is published later.
JobSnapshot JobQueue::Update(const EntryPtr &entry, const std::function<void(JobSnapshot &)> &change)
{
    const std::lock_guard lock(m_gate);
    change(entry->Snapshot);
    return entry->Snapshot;
}

void JobQueue::Publish(const JobSnapshot &snapshot)
{
    if (m_store) {
        m_persistence->Post([store = m_store, snapshot] { store->Save(snapshot); });
    }
    Notify(snapshot);
}

void JobQueue::Notify(const JobSnapshot &snapshot)
{
    // Calls go to a copy of the list, so a listener may subscribe or unsubscribe from inside its
    // call without a deadlock. One removed meanwhile can still receive this snapshot.
    std::vector<Listener> listeners;
    {
        const std::lock_guard lock(m_listenersGate);
        for (const auto &[subscription, listener] : m_listeners) {
            listeners.push_back(listener);
        }
    }
    for (const Listener &listener : listeners) {
        try {
            listener(snapshot);
        } catch (const std::exception &error) {
            // A listener's fault must not leave the job's bookkeeping half done.
            m_logger->Warning(error, u"A job listener failed");
        }
    }
}

// A queued job ends here at once. A running or paused one is only asked to stop, and RunAsync sets
// its final state later, so true does not mean that it has already ended.
bool JobQueue::Cancel(const QUuid &id)
{
    EntryPtr running;
    {
        const std::lock_guard lock(m_gate);
        const EntryPtr entry = Find(id);
        if (!entry || entry->Snapshot.IsFinished()) {
            return false;
        }
        if (entry->Snapshot.State == JobState::Queued) {
            // Without this Dispatch would still start the job. The slot count stays as it is,
            // since a queued job holds no slot.
            std::erase(m_pending, entry);
            const QDateTime now = m_clock();
            Publish(Update(entry, [&now](JobSnapshot &s) {
                s.State = JobState::Cancelled;
                s.FinishedAt = now;
                s.EstimatedRemaining.reset();
            }));
            return true;
        }
        running = entry;
    }
    // Stop first: a paused job on its own thread wakes up as soon as the gate opens and must see its token then.
    running->Cancellation.request_stop();
    running->Gate.Open();
    return true;
}

void JobQueue::CancelAll()
{
    // Walks a copy, so jobs may change state during the loop. One that finishes meanwhile makes
    // Cancel return false, and one added later is not touched.
    for (const JobSnapshot &snapshot : Snapshot()) {
        if (!snapshot.IsFinished()) {
            Cancel(snapshot.Id);
        }
    }
}

bool JobQueue::Pause(const QUuid &id)
{
    const std::lock_guard lock(m_gate);
    const EntryPtr entry = Find(id);
    if (!entry || !entry->Handler->SupportsPause() || entry->Snapshot.State != JobState::Running) {
        return false;
    }
    // The handler goes on until its next WaitIfPausedAsync and waits there. A paused job keeps its
    // slot, so pausing does not let another job start.
    entry->Gate.Close();
    // Published under the lock, so a Resume on another thread cannot report Running ahead of this
    // Paused.
    Publish(Update(entry, [](JobSnapshot &s) {
        s.State = JobState::Paused;
        s.EstimatedRemaining.reset();
    }));
    return true;
}

bool JobQueue::Resume(const QUuid &id)
{
    const std::lock_guard lock(m_gate);
    const EntryPtr entry = Find(id);
    if (!entry || entry->Snapshot.State != JobState::Paused) {
        return false;
    }
    entry->Gate.Open();
    Publish(Update(entry, [](JobSnapshot &s) { s.State = JobState::Running; }));
    return true;
}

std::optional<QUuid> JobQueue::Retry(const QUuid &id)
{
    JobSnapshot previous;
    {
        const std::lock_guard lock(m_gate);
        const EntryPtr entry = Find(id);
        // An unknown id is treated as Queued, which the test below rejects, so entry is not null
        // where it is read afterwards.
        const auto state = entry ? entry->Snapshot.State : JobState::Queued;
        if (state != JobState::Failed && state != JobState::Cancelled && state != JobState::Interrupted) {
            return std::nullopt;
        }
        previous = entry->Snapshot;
    }
    // The retry is a new job with its own id that points back to this one: attempt 2 is followed
    // by attempt 3. The old entry stays in the list.
    return Enqueue(previous.Definition, previous.Attempt + 1, previous.Id);
}

std::optional<QUuid> JobQueue::Duplicate(const QUuid &id)
{
    const std::optional<JobSnapshot> original = Get(id);
    if (!original) {
        return std::nullopt;
    }
    // Works from whatever state the original is in and counts attempts from 1 again.
    return Enqueue(original->Definition, 1, original->Id);
}

// Clears only the entries in memory; the store is not touched. Interrupted jobs stay, since they
// are not finished.
int JobQueue::ClearFinished()
{
    const std::lock_guard lock(m_gate);
    return static_cast<int>(
        std::erase_if(m_entries, [](const auto &item) { return item.second->Snapshot.IsFinished(); }));
}

QCoro::Task<QStringList> JobQueue::LogAsync(QUuid id)
{
    if (!m_store) {
        co_return QStringList();
    }
    const std::shared_ptr<JobQueue> self = shared_from_this();
    // Lines may still be waiting in the persistence channel; without the flush the newest ones
    // could be missing from the result.
    co_await m_persistence->Flush();
    co_return co_await core::RunOnPool([store = m_store, id] { return store->GetLog(id); });
}

// Bypasses the persistence channel so that RecoverAsync can wait until the record is written. It
// needs a store, which RecoverAsync has checked.
QCoro::Task<> JobQueue::SaveDirectlyAsync(JobSnapshot snapshot)
{
    auto saving = core::RunOnPool([store = m_store, snapshot] { store->Save(snapshot); });
    co_await std::move(saving);
}

// Returns how many jobs were queued again; those without a handler are saved as Failed and not
// counted. A stop request ends the loop with an exception, but jobs queued before it remain
// queued.
QCoro::Task<int> JobQueue::RecoverAsync(std::stop_token stop)
{
    if (!m_store) {
        co_return 0;
    }
    auto loading = core::RunOnPool([store = m_store] { return store->LoadUnfinished(); });
    const std::vector<JobSnapshot> unfinished = co_await std::move(loading);
    int queued = 0;
    for (const JobSnapshot &snapshot : unfinished) {
        if (stop.stop_requested()) {
            throw core::OperationCanceledException();
        }
        JobSnapshot ended = snapshot;
        ended.FinishedAt = m_clock();
        if (!m_handlers.contains(snapshot.Definition.Kind)) {
            ended.State = JobState::Failed;
            ended.Error = QStringLiteral("No handler is available for this job type.");
            co_await SaveDirectlyAsync(ended);
            continue;
        }
        // A job that had not started goes on with the same id and attempt. One that had started is
        // closed as Cancelled and followed by a new job: an interrupted attempt 1 leads to attempt
        // 2, with the old id as its origin.
        if (snapshot.State == JobState::Queued) {
            Enqueue(snapshot.Definition, snapshot.Attempt, snapshot.OriginJobId, snapshot.Id, snapshot.CreatedAt);
        } else {
            ended.State = JobState::Cancelled;
            ended.Error = QStringLiteral("Interrupted by application shutdown.");
            // Writes the old record as Cancelled, so LoadUnfinished no longer returns it at the
            // next start.
            co_await SaveDirectlyAsync(ended);
            Enqueue(snapshot.Definition, snapshot.Attempt + 1, snapshot.Id);
        }
        ++queued;
    }
    co_return queued;
}

QCoro::Task<> JobQueue::ShutdownAsync(std::chrono::milliseconds timeout)
{
    const auto self = shared_from_this();
    // One deadline shared by the running jobs, on the steady clock so that a change of the system
    // time does not move it.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<EntryPtr> stopping;
    {
        const std::lock_guard lock(m_gate);
        // From here on Enqueue throws and Dispatch starts nothing. Jobs still waiting keep their
        // Queued state, and RecoverAsync can pick them up from the store.
        m_shuttingDown = true;
        for (const auto &[id, entry] : m_entries) {
            if (entry->Snapshot.State == JobState::Running || entry->Snapshot.State == JobState::Paused) {
                entry->ShutdownRequested = true;
                stopping.push_back(entry);
            }
        }
    }
    for (const EntryPtr &entry : stopping) {
        // The stop comes before the gate, as in Cancel, so a paused handler finds its token set
        // when it wakes.
        entry->Cancellation.request_stop();
        entry->Gate.Open();
    }
    co_await WaitForExecutionsAsync(stopping, deadline);
    // The flush gets the full timeout again, whatever the jobs used: with 5 seconds, the whole
    // call may take about 10.
    const bool flushed = co_await WaitForFuture(m_persistence->Flush(), timeout);
    if (!flushed) {
        throw core::TimeoutException(QStringLiteral("The job queue did not finish saving its jobs in time."));
    }
}

QCoro::Task<> JobQueue::WaitForExecutionsAsync(
    std::vector<EntryPtr> entries, std::chrono::steady_clock::time_point deadline)
{
    // Waits one after another against the same deadline: if the first job needs 3 of 5 seconds,
    // the rest share about 2.
    for (const EntryPtr &entry : entries) {
        if (!co_await WaitForFuture(entry->ended.future(), Remaining(deadline))) {
            co_return; // jobs that ignore their token are left behind
        }
    }
}

QCoro::Task<> JobQueue::DisposeAsync()
{
    const auto self = shared_from_this();
    co_await ShutdownAsync(disposeTimeout);
    // Closes the channel only after the jobs have been waited for and their saves flushed.
    m_persistence->Complete();
    if (!co_await WaitForFuture(m_persistence->Finished(), disposeTimeout)) {
        throw core::TimeoutException(QStringLiteral("The job queue did not finish saving its jobs in time."));
    }
}

int JobQueue::Subscribe(Listener listener)
{
    const std::lock_guard lock(m_listenersGate);
    // Numbers come from a counter and are not handed out again, so unsubscribing twice removes no
    // other listener.
    const int subscription = m_nextSubscription++;
    m_listeners.emplace(subscription, std::move(listener));
    return subscription;
}

void JobQueue::Unsubscribe(int subscription)
{
    const std::lock_guard lock(m_listenersGate);
    m_listeners.erase(subscription);
}

} // namespace quorin::jobs
