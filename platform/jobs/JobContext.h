#pragma once

#include "platform/jobs/JobModel.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace quorin::jobs {

// What a running job is given: its identity and parameters, progress and log reporting, the pause point and its
// cancellation token. Created by the queue for one execution; a cheap copy shares the same callbacks, so it may be
// passed by value into coroutines.
class JobContext
{
public:
    using ProgressCallback = std::function<void(double fraction, const std::optional<QString> &message)>;
    using LogCallback = std::function<void(const QString &line)>;
    using PauseWait = std::function<QCoro::Task<>(std::stop_token stop)>;

    JobContext(QUuid jobId, JobDefinition definition, ProgressCallback progress, LogCallback log, PauseWait pauseWait,
        std::stop_token stop);

    [[nodiscard]] const QUuid &JobId() const { return m_state->JobId; }
    [[nodiscard]] const JobDefinition &Definition() const { return m_state->Definition; }
    [[nodiscard]] const QString &PayloadJson() const { return m_state->Definition.PayloadJson; }
    [[nodiscard]] std::stop_token CancellationToken() const { return m_state->Stop; }

    // Clamps fraction to 0..1 and reports it; no message keeps the previous status message. Any thread.
    void ReportProgress(double fraction, const std::optional<QString> &message = std::nullopt) const;
    // Adds one line to the job's log (time-stamped and stored by the queue). Any thread.
    void Log(const QString &message) const;

    // Completes at once when the job is not paused; otherwise when it is resumed, or with OperationCanceledException
    // when it is cancelled meanwhile. Handlers call it at safe points.
    [[nodiscard]] QCoro::Task<> WaitIfPausedAsync() const;

private:
    struct State {
        QUuid JobId;
        JobDefinition Definition;
        ProgressCallback Progress;
        LogCallback Log;
        PauseWait Pause;
        std::stop_token Stop;
    };
    std::shared_ptr<const State> m_state;
};

// What a job kind supplies to the queue.
class IJobHandler
{
public:
    virtual ~IJobHandler() = default;

    // The kind it executes; unique among the handlers of one queue.
    [[nodiscard]] virtual QString Kind() const = 0;
    // Whether pause requests are accepted for its jobs.
    [[nodiscard]] virtual bool SupportsPause() const = 0;
    // Runs one job. It starts on the queue's thread and puts blocking work on the thread pool (RunOnPool). It watches
    // the context's token and ends with OperationCanceledException when it is cancelled; any other exception fails the
    // job with its message. Pausable handlers call WaitIfPausedAsync between units of work.
    [[nodiscard]] virtual QCoro::Task<> ExecuteAsync(JobContext context) = 0;
};

} // namespace quorin::jobs
