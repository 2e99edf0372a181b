/*
 * Lets one holder in at a time and queues the others in order of arrival. AcquireAsync returns an
 * Admission whose destruction calls Release, which passes the gate to the oldest waiter. A waiter
 * is finished only by whoever takes it off the queue under the mutex, so release and cancellation
 * cannot both answer it.
 */
#include "engine/worker/AsyncGate.h"

#include "platform/core/Errors.h"

#include <QCoro/QCoroFuture>
#include <QPromise>

#include <algorithm>

namespace quorin::pdfengine::worker {

namespace {

void Finish(QPromise<bool> &promise, bool admitted)
{
    promise.addResult(admitted);
    promise.finish();
}

} // namespace

AsyncGate::Admission::~Admission()
{
    if (m_gate) {
        m_gate->Release();
    }
}

AsyncGate::AsyncGate() = default;
AsyncGate::~AsyncGate() = default;

QCoro::Task<AsyncGate::Admission> AsyncGate::AcquireAsync(std::stop_token stop)
{
    Waiter waiter;
    {
        const std::lock_guard lock(m_mutex);
        if (stop.stop_requested()) {
            throw core::OperationCanceledException();
        }
        if (!m_held) {
            m_held = true;
            co_return Admission(this);
        }
        waiter = std::make_shared<QPromise<bool>>();
        waiter->start();
        m_waiters.push_back(waiter);
    }
    QFuture<bool> admitted = waiter->future();
    // Created outside the lock: if stop was requested meanwhile, Cancel runs right here and takes
    // the same mutex.
    const std::stop_callback onStop(stop, [this, waiter] { Cancel(waiter); });
    if (!co_await admitted) {
        throw core::OperationCanceledException();
    }
    co_return Admission(this);
}

void AsyncGate::Cancel(const Waiter &waiter)
{
    {
        const std::lock_guard lock(m_mutex);
        const auto found = std::find(m_waiters.begin(), m_waiters.end(), waiter);
        if (found == m_waiters.end()) {
            return; // already admitted: the admission stands
        }
        m_waiters.erase(found);
    }
    Finish(*waiter, false);
}

void AsyncGate::Release()
{
    Waiter next;
    {
        const std::lock_guard lock(m_mutex);
        if (m_waiters.empty()) {
            m_held = false;
            return;
        }
        // m_held stays true, so no newcomer can slip in before the waiter resumes.
        next = m_waiters.front();
        m_waiters.pop_front();
    }
    // Finished after unlocking, since this may run continuations that use the gate again.
    Finish(*next, true);
}

} // namespace quorin::pdfengine::worker
