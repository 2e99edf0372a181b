#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <chrono>
#include <memory>

class QTimer;

namespace quorin::core {
class ILogger;
}

namespace quorin::ui::hosting {

// Watches the UI thread: a timer ticks every Interval, and a tick that comes more than Threshold late
// means the thread was blocked that long, which is logged as a warning. A healthy thread writes nothing.
// UI thread only; the state is not synchronised.
class UiStallMonitor : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds Interval{100};
    static constexpr std::chrono::milliseconds Threshold{250};

    // start = false builds a monitor that measures only when Observe is called (tests).
    UiStallMonitor(std::shared_ptr<core::ILogger> logger, bool start, QObject *parent = nullptr);

    // One observation at now, the monitor clock's elapsed time: the time since the previous observation
    // beyond Interval is the stall.
    void Observe(std::chrono::nanoseconds now);

    [[nodiscard]] std::chrono::nanoseconds LongestStall() const { return m_longestStall; }
    void SetLongestStall(std::chrono::nanoseconds value) { m_longestStall = value; }

private:
    std::shared_ptr<core::ILogger> m_logger;
    QElapsedTimer m_clock;
    std::chrono::nanoseconds m_last{0};
    std::chrono::nanoseconds m_longestStall{0};
    QTimer *m_timer = nullptr;
};

} // namespace quorin::ui::hosting
