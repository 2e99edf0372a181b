#pragma once

#include "platform/core/diagnostics/StartupTimeline.h"

#include <functional>
#include <mutex>

namespace quorin::core::diagnostics {

// The timeline behind StartupTimeline, with the clock passed in so that tests control the times.
class TimelineRecorder
{
public:
    // Milliseconds since process start.
    using Clock = std::function<double()>;

    explicit TimelineRecorder(Clock sinceStart);

    void Mark(const QString &name);
    [[nodiscard]] std::vector<StartupTimeline::Entry> Snapshot() const;
    [[nodiscard]] QString Describe() const;

private:
    const Clock m_sinceStart;
    mutable std::mutex m_lock; // guards m_entries; Snapshot is const but must lock
    std::vector<StartupTimeline::Entry> m_entries;
};

// Milliseconds since the system started this process: now on the boot clock minus the start time in
// /proc/self/stat, which is read once.
[[nodiscard]] double MillisecondsSinceProcessStart();

} // namespace quorin::core::diagnostics
