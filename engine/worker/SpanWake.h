#pragma once

#include <QCoro/QCoroTask>

#include <QPromise>

#include <memory>
#include <stop_token>

namespace quorin::pdfengine::worker {

// Wakes the coroutines of one fan-out run that wait for a change of its state (a result kept, a result
// handed on). Used from one thread with an event loop; only a stop may come from another.
class SpanWake
{
public:
    SpanWake();

    // Completes at the next Notify, or once stop is stopped (at once when it is already).
    [[nodiscard]] QCoro::Task<> NextAsync(std::stop_token stop);
    void Notify();

private:
    std::shared_ptr<QPromise<void>> m_change; // finished at the next change, then replaced
};

} // namespace quorin::pdfengine::worker
