/*
 * Forwards a running job's progress, log lines and pause waits to the callbacks in one shared
 * constant state.
 */
#include "platform/jobs/JobContext.h"

#include <algorithm>
#include <cmath>

namespace quorin::jobs {

JobContext::JobContext(QUuid jobId, JobDefinition definition, ProgressCallback progress, LogCallback log,
    PauseWait pauseWait, std::stop_token stop)
    : m_state(std::make_shared<const State>(State{std::move(jobId), std::move(definition), std::move(progress),
        std::move(log), std::move(pauseWait), std::move(stop)}))
{
}

void JobContext::ReportProgress(double fraction, const std::optional<QString> &message) const
{
    // NaN needs its own test because std::clamp would pass it through. 1.7 becomes 1 and -0.2
    // becomes 0.
    const double clamped = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    m_state->Progress(clamped, message);
}

void JobContext::Log(const QString &message) const
{
    m_state->Log(message);
}

QCoro::Task<> JobContext::WaitIfPausedAsync() const
{
    return m_state->Pause(m_state->Stop);
}

} // namespace quorin::jobs
