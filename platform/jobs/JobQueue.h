#pragma once

#include "platform/jobs/JobContext.h"
#include "platform/jobs/JobModel.h"
#include "platform/storage/UtcClock.h"

#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

class QObject;
class QThreadPool;

namespace quorin::core {
class ILogger;
}

namespace quorin::jobs {

class IJobStore;
class PersistenceChannel;

// Runs background jobs, at most MaxConcurrency at a time, highest priority first and otherwise in order of arrival.
// Keeps every job since start-up in memory, tells listeners about each change on the thread that made it, and persists
// each change through one background writer so that no caller ever waits for the database. Supports cancel, cooperative
// pause and resume, retry and duplicate, recovers unfinished jobs at the next start, and shuts down within a time
// limit.
//
// Jobs start from the event loop of the thread that created the queue (the UI thread); each handler's coroutine runs on
// a job thread of its own, with an event loop there for its awaits. The other operations may be called from any thread.
// Owned through a shared pointer: a job that outlives shutdown keeps the queue alive until it ends.
class JobQueue : public std::enable_shared_from_this<JobQueue>
{
    struct Passkey {
    };

public:
    using Listener = std::function<void(const JobSnapshot &snapshot)>;

    // Throws ArgumentException when two handlers share a kind. maxConcurrency below 1 becomes 1.
    [[nodiscard]] static std::shared_ptr<JobQueue> Create(std::vector<std::shared_ptr<IJobHandler>> handlers,
        std::shared_ptr<IJobStore> store = nullptr, std::shared_ptr<core::ILogger> logger = nullptr,
        int maxConcurrency = 2, storage::UtcClock clock = storage::SystemClock());

    JobQueue(Passkey, std::vector<std::shared_ptr<IJobHandler>> handlers, std::shared_ptr<IJobStore> store,
        std::shared_ptr<core::ILogger> logger, int maxConcurrency, storage::UtcClock clock);
    JobQueue(const JobQueue &) = delete;
    JobQueue &operator=(const JobQueue &) = delete;
    ~JobQueue();

    [[nodiscard]] int MaxConcurrency() const;
    // Stores max(1, value); raising it starts waiting jobs at once, lowering it stops nothing.
    void SetMaxConcurrency(int value);

    // Jobs that are not finished (Queued, Running, Paused, Interrupted).
    [[nodiscard]] int ActiveCount() const;
    // Every job in memory, oldest first.
    [[nodiscard]] std::vector<JobSnapshot> Snapshot() const;
    [[nodiscard]] std::optional<JobSnapshot> Get(const QUuid &id) const;
    [[nodiscard]] bool CanPause(const QUuid &id) const;

    // Queues a new job (attempt 1, no origin). Throws InvalidOperationException for a kind without a handler and while
    // shutting down.
    QUuid Enqueue(JobDefinition definition);
    bool Cancel(const QUuid &id);
    // Accepted for a running job whose handler supports pausing; it takes effect at the handler's next pause point.
    bool Pause(const QUuid &id);
    bool Resume(const QUuid &id);
    void CancelAll();
    // A new attempt of a failed, cancelled or interrupted job.
    std::optional<QUuid> Retry(const QUuid &id);
    // A new first attempt of any job.
    std::optional<QUuid> Duplicate(const QUuid &id);
    // Forgets finished jobs (the store keeps them); returns how many.
    int ClearFinished();
    // The job's log as the store keeps it once every line logged before the call is written (lines are written
    // in the background, after the change they tell of is announced); empty without a store. Store errors
    // reach the caller.
    [[nodiscard]] QCoro::Task<QStringList> LogAsync(QUuid id);

    // At start-up: ends the jobs the last run left unfinished and queues them again; returns how many were queued.
    // Store errors reach the caller.
    [[nodiscard]] QCoro::Task<int> RecoverAsync(std::stop_token stop);
    // Starts no more jobs, cancels the running ones (they end Interrupted), waits for them and for the pending writes,
    // each for at most timeout. Throws TimeoutException when the writes take longer.
    [[nodiscard]] QCoro::Task<> ShutdownAsync(std::chrono::milliseconds timeout);
    // ShutdownAsync with 5 seconds, then stops the writer; throws TimeoutException when it takes longer than 5 seconds
    // to finish.
    [[nodiscard]] QCoro::Task<> DisposeAsync();

    // Listeners are called on the thread that made the change, sometimes while the queue's lock is held: they may read
    // the queue but must not wait for another thread that uses it.
    int Subscribe(Listener listener);
    // Stops further calls; a call already under way on another thread may still finish afterwards.
    void Unsubscribe(int subscription);

private:
    struct Entry;
    using EntryPtr = std::shared_ptr<Entry>;

    QUuid Enqueue(JobDefinition definition, int attempt, std::optional<QUuid> origin,
        std::optional<QUuid> id = std::nullopt, std::optional<QDateTime> createdAt = std::nullopt);
    void Dispatch();
    void Start(const EntryPtr &entry);
    [[nodiscard]] QCoro::Task<> RunAsync(EntryPtr entry);
    void OnProgress(const EntryPtr &entry, double fraction, const std::optional<QString> &message);
    void AppendLog(const EntryPtr &entry, const QString &line);
    JobSnapshot Update(const EntryPtr &entry, const std::function<void(JobSnapshot &)> &change);
    void Publish(const JobSnapshot &snapshot);
    void Notify(const JobSnapshot &snapshot);
    [[nodiscard]] EntryPtr Find(const QUuid &id) const;
    [[nodiscard]] QCoro::Task<> SaveDirectlyAsync(JobSnapshot snapshot);
    [[nodiscard]] QCoro::Task<> WaitForExecutionsAsync(
        std::vector<EntryPtr> entries, std::chrono::steady_clock::time_point deadline);

    std::map<QString, std::shared_ptr<IJobHandler>> m_handlers;
    std::shared_ptr<IJobStore> m_store;
    std::shared_ptr<core::ILogger> m_logger;
    storage::UtcClock m_clock;
    std::unique_ptr<PersistenceChannel> m_persistence;
    std::unique_ptr<QObject> m_context; // lives on the creating thread, where jobs are started
    // Job threads are kept apart from the global pool: a running job holds its thread for the whole run.
    std::unique_ptr<QThreadPool> m_jobThreads;

    mutable std::recursive_mutex m_gate; // guards everything below
    std::map<QUuid, EntryPtr> m_entries;
    std::vector<EntryPtr> m_pending;
    quint64 m_sequence = 0;
    int m_maxConcurrency = 1;
    int m_running = 0;
    bool m_shuttingDown = false;
    std::vector<QCoro::Task<>> m_executions; // kept until they end, so no task is dropped

    std::mutex m_listenersGate; // guards the listeners only
    std::map<int, Listener> m_listeners;
    int m_nextSubscription = 1;
};

} // namespace quorin::jobs
