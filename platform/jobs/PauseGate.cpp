#include "platform/jobs/PauseGate.h"

namespace quorin::jobs {

namespace {

QFuture<void> FinishedFuture()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

} // namespace

PauseGate::~PauseGate()
{
    Open(); // a waiter is released rather than left on a promise that no longer exists
}

void PauseGate::Close()
{
    const std::lock_guard lock(m_gate);
    if (!m_closed) {
        m_closed.emplace();
        m_closed->start();
    }
}

void PauseGate::Open()
{
    std::optional<QPromise<void>> closed;
    {
        const std::lock_guard lock(m_gate);
        closed.swap(m_closed);
    }
    if (closed) {
        closed->finish();
    }
}

QFuture<void> PauseGate::Current() const
{
    const std::lock_guard lock(m_gate);
    return m_closed ? m_closed->future() : FinishedFuture();
}

} // namespace quorin::jobs
