#include "platform/core/diagnostics/StartupTimeline.h"

#include "platform/core/diagnostics/StartupTimeline_p.h"

#include <QFile>
#include <QStringList>

#include <unistd.h>

#include <cmath>
#include <ctime>

namespace quorin::core::diagnostics {

namespace {

// Seconds after boot at which the process started. The command name in /proc/self/stat may hold
// spaces and parentheses, so fields are counted from the last ')': the start time is field 22.
double ReadProcessStartSeconds()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 1).simplified().split(' ');
    constexpr int startTimeAfterName = 22 - 3; // fields 1 and 2 are the id and the name, 3 follows ')'
    if (fields.size() <= startTimeAfterName) {
        return 0;
    }
    return static_cast<double>(fields[startTimeAfterName].toULongLong()) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

TimelineRecorder &ProcessTimeline()
{
    static TimelineRecorder timeline(&MillisecondsSinceProcessStart);
    return timeline;
}

} // namespace

double MillisecondsSinceProcessStart()
{
    static const double startSeconds = ReadProcessStartSeconds();
    timespec now {};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowSeconds = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    return (nowSeconds - startSeconds) * 1000.0;
}

TimelineRecorder::TimelineRecorder(Clock sinceStart)
    : m_sinceStart(std::move(sinceStart))
{
}

void TimelineRecorder::Mark(const QString &name)
{
    const double elapsed = m_sinceStart(); // measured before waiting for the lock
    const std::lock_guard lock(m_lock);
    m_entries.push_back({name, elapsed});
}

std::vector<StartupTimeline::Entry> TimelineRecorder::Snapshot() const
{
    const std::lock_guard lock(m_lock);
    return m_entries;
}

QString TimelineRecorder::Describe() const
{
    QStringList parts;
    for (const StartupTimeline::Entry &entry : Snapshot()) {
        parts.append(QStringLiteral("%1 %2 ms").arg(entry.Name).arg(std::llround(entry.Milliseconds)));
    }
    return parts.join(QStringLiteral(", "));
}

void StartupTimeline::Mark(const QString &name)
{
    ProcessTimeline().Mark(name);
}

std::vector<StartupTimeline::Entry> StartupTimeline::Snapshot()
{
    return ProcessTimeline().Snapshot();
}

QString StartupTimeline::Describe()
{
    return ProcessTimeline().Describe();
}

} // namespace quorin::core::diagnostics
