#pragma once

#include <QFuture>
#include <QPromise>

#include <mutex>
#include <optional>

namespace quorin::jobs {

// The pause point of one job: open while the job may run, closed while it is paused. Waiters take the current future
// and await it, so a resume from another thread is never missed. Thread-safe.
class PauseGate
{
public:
    PauseGate() = default;
    PauseGate(const PauseGate &) = delete;
    PauseGate &operator=(const PauseGate &) = delete;
    ~PauseGate();

    // Closes the gate; closing a closed gate changes nothing.
    void Close();
    // Opens the gate and releases every waiter.
    void Open();
    // A future that is finished while the gate is open and finishes when it next opens.
    [[nodiscard]] QFuture<void> Current() const;

private:
    mutable std::mutex m_gate;
    std::optional<QPromise<void>> m_closed; // present while closed
};

} // namespace quorin::jobs
