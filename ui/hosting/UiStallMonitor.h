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

// Watches the UI thread: a timer ticks every interval, and a tick that comes more than the threshold late
// means the thread was blocked that long, which is logged as a warning. A healthy thread writes nothing.
// The application watches with Interval and Threshold; tests and benchmarks that hold the UI thread to a
// tighter bound watch with a shorter tick and a lower threshold (Strict). UI thread only; the state is not
// synchronised.
class UiStallMonitor : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds Interval{100};
    static constexpr std::chrono::milliseconds Threshold{250};

    // How often the monitor ticks and how late a tick must be to be reported.
    struct Timing {
        std::chrono::milliseconds Interval;
        std::chrono::milliseconds Threshold;
    };
    // The application's timing.
    static constexpr Timing Standard{Interval, Threshold};
    // The bound that tests and benchmarks hold the UI thread to: a block longer than 50 ms is reported.
    // The short tick keeps a block from hiding in the time before the next tick was due anyway.
    static constexpr Timing Strict{std::chrono::milliseconds(5), std::chrono::milliseconds(50)};

    // start = false builds a monitor that measures only when Observe is called (tests).
    UiStallMonitor(std::shared_ptr<core::ILogger> logger, bool start, QObject *parent = nullptr);
    // The same with its own timing; an interval or threshold that is not positive is an argument error.
    UiStallMonitor(std::shared_ptr<core::ILogger> logger, bool start, Timing timing, QObject *parent = nullptr);

    // One observation at now, the monitor clock's elapsed time: the time since the previous observation
    // beyond the interval is the stall.
    void Observe(std::chrono::nanoseconds now);

    // Observes now on the monitor's own clock, so that a caller about to read the stalls counts the time
    // since the last tick too.
    void ObserveNow();

    [[nodiscard]] std::chrono::nanoseconds LongestStall() const { return m_longestStall; }
    void SetLongestStall(std::chrono::nanoseconds value) { m_longestStall = value; }

private:
    std::shared_ptr<core::ILogger> m_logger;
    Timing m_timing;
    QElapsedTimer m_clock;
    std::chrono::nanoseconds m_last{0};
    std::chrono::nanoseconds m_longestStall{0};
    QTimer *m_timer = nullptr;
};

} // namespace quorin::ui::hosting
