/*
 * Measures how long the event loop was held up by comparing the gap between two observations with
 * the interval expected between them. The timer, when started, calls ObserveNow, which feeds the
 * monitor's clock to Observe; callers may also feed Observe directly. Each observation becomes the
 * base for the next, so times must be passed in ascending order.
 */
#include "ui/hosting/UiStallMonitor.h"

#include "platform/core/Errors.h"
#include "platform/core/logging/Logging.h"

#include <QTimer>

#include <limits>

namespace quorin::ui::hosting {

UiStallMonitor::UiStallMonitor(std::shared_ptr<core::ILogger> logger, bool start, QObject *parent)
    : UiStallMonitor(std::move(logger), start, Standard, parent)
{ }

UiStallMonitor::UiStallMonitor(std::shared_ptr<core::ILogger> logger, bool start, Timing timing, QObject *parent)
    : QObject(parent)
    , m_logger(logger ? std::move(logger) : core::NullLogger())
    , m_timing(timing)
{
    if (timing.Interval.count() <= 0 || timing.Threshold.count() <= 0) {
        throw core::ArgumentOutOfRangeException(QStringLiteral("timing"));
    }
    m_clock.start();
    m_last = std::chrono::nanoseconds(m_clock.nsecsElapsed());
    if (start) {
        m_timer = new QTimer(this);
        m_timer->setTimerType(Qt::PreciseTimer);
        m_timer->setInterval(m_timing.Interval);
        connect(m_timer, &QTimer::timeout, this, &UiStallMonitor::ObserveNow);
        m_timer->start();
    }
}

void UiStallMonitor::ObserveNow()
{
    Observe(std::chrono::nanoseconds(m_clock.nsecsElapsed()));
}

void UiStallMonitor::Observe(std::chrono::nanoseconds now)
{
    // With Standard timing, observations at 100 ms and 450 ms give 450 - 100 - 100 = 250 ms, which
    // is not reported; 451 ms would be. An early tick gives a negative stall, which stays below
    // the threshold.
    const std::chrono::nanoseconds stall = now - m_last - m_timing.Interval;
    m_last = now;
    if (stall > m_longestStall) {
        m_longestStall = stall;
    }
    if (stall > m_timing.Threshold) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(stall).count();
        const qint64 shown = std::min<qint64>(ms, std::numeric_limits<qint32>::max());
        m_logger->Warning(u"UI thread was blocked for {Ms} ms", shown);
    }
}

} // namespace quorin::ui::hosting
