#pragma once

#include <QFuture>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace quorin::core {
class ILogger;
}

namespace quorin::jobs {

// A first-in-first-out channel of store operations with one reader thread: writers never wait, and operations run one
// at a time in the order they were posted. A failing operation is logged as a warning and the reader goes on.
class PersistenceChannel
{
public:
    explicit PersistenceChannel(std::shared_ptr<core::ILogger> logger);
    PersistenceChannel(const PersistenceChannel &) = delete;
    PersistenceChannel &operator=(const PersistenceChannel &) = delete;
    // Completes the channel and waits for the reader to finish what was posted.
    ~PersistenceChannel();

    // Queues an operation; after Complete it is dropped.
    void Post(std::function<void()> operation);
    // A future that finishes once every operation posted before it has run.
    [[nodiscard]] QFuture<void> Flush();
    // Accepts no more operations; the reader finishes the queued ones and stops.
    void Complete();
    // Finishes when the reader has stopped.
    [[nodiscard]] QFuture<void> Finished() const { return m_finished; }

private:
    void ReadLoop();

    std::shared_ptr<core::ILogger> m_logger;
    std::mutex m_gate;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_operations;
    bool m_completed = false;
    QFuture<void> m_finished;
    std::thread m_reader; // last: starts once everything above exists
};

} // namespace quorin::jobs
