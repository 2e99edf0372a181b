#pragma once

#include <QCoro/QCoroTask>

#include <deque>
#include <memory>
#include <mutex>
#include <stop_token>

template<typename T>
class QPromise;

namespace quorin::pdfengine::worker {

// Admits one holder at a time, first come first served. Waiting is
// asynchronous: a coroutine that waits does not block its thread and resumes
// there when admitted. Only the wait can be cancelled.
class AsyncGate
{
public:
    // Leaves the gate when destroyed; the next waiter, if any, is admitted.
    class Admission
    {
    public:
        explicit Admission(AsyncGate *gate)
            : m_gate(gate)
        {
        }
        Admission(Admission &&other) noexcept
            : m_gate(std::exchange(other.m_gate, nullptr))
        {
        }
        Admission &operator=(Admission &&) = delete;
        Admission(const Admission &) = delete;
        ~Admission();

    private:
        AsyncGate *m_gate;
    };

    AsyncGate();
    ~AsyncGate();
    AsyncGate(const AsyncGate &) = delete;
    AsyncGate &operator=(const AsyncGate &) = delete;

    // Throws OperationCanceledException when stop is requested before admission.
    // The gate must outlive every admission it hands out.
    [[nodiscard]] QCoro::Task<Admission> AcquireAsync(std::stop_token stop = {});

private:
    using Waiter = std::shared_ptr<QPromise<bool>>; // true: admitted, false: the
                                                    // wait was cancelled
    void Release();
    void Cancel(const Waiter &waiter);

    std::mutex m_mutex;
    bool m_held = false;
    std::deque<Waiter> m_waiters;
};

} // namespace quorin::pdfengine::worker
