/*
 * Runs posted closures on one dedicated thread, handing them over through a deque that m_gate
 * guards and m_posted signals. Post and Flush share that queue, so a flush marker is reached only
 * after everything accepted ahead of it. Complete ends intake, the loop drains what remains, and
 * the destructor joins the thread.
 */
#include "platform/jobs/PersistenceChannel.h"

#include "platform/core/diagnostics/FatalSignalHandler.h"
#include "platform/core/logging/Logging.h"

#include <QPromise>

namespace quorin::jobs {

PersistenceChannel::PersistenceChannel(std::shared_ptr<core::ILogger> logger)
    : m_logger(std::move(logger))
{
    auto finished = std::make_shared<QPromise<void>>();
    finished->start();
    m_finished = finished->future();
    m_reader = std::thread([this, finished] {
        core::diagnostics::FatalSignalHandler::PrepareThread();
        ReadLoop();
        finished->finish();
    });
}

PersistenceChannel::~PersistenceChannel()
{
    // Must come before the join: on an empty queue the loop waits until m_completed is set.
    Complete();
    m_reader.join();
}

void PersistenceChannel::Post(std::function<void()> operation)
{
    {
        const std::lock_guard lock(m_gate);
        if (m_completed) {
            return;
        }
        m_operations.push_back(std::move(operation));
    }
    m_posted.notify_one();
}

QFuture<void> PersistenceChannel::Flush()
{
    auto reached = std::make_shared<QPromise<void>>();
    reached->start();
    QFuture<void> future = reached->future();
    // After Complete this closure is dropped and the promise is destroyed unfinished, which
    // cancels the returned future instead of leaving it pending.
    Post([reached] { reached->finish(); });
    return future;
}

void PersistenceChannel::Complete()
{
    {
        const std::lock_guard lock(m_gate);
        m_completed = true;
    }
    m_posted.notify_one();
}

void PersistenceChannel::ReadLoop()
{
    for (;;) {
        std::function<void()> operation;
        {
            std::unique_lock lock(m_gate);
            m_posted.wait(lock, [this] { return m_completed || !m_operations.empty(); });
            if (m_operations.empty()) {
                return; // completed and drained
            }
            operation = std::move(m_operations.front());
            m_operations.pop_front();
        }
        try {
            // Runs with m_gate released, so a slow operation does not hold up Post.
            operation();
        } catch (const std::exception &error) {
            m_logger->Warning(error, u"Failed to persist job state");
        }
    }
}

} // namespace quorin::jobs
