#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <chrono>
#include <optional>

namespace quorin::jobs {

// Stored as its integer value.
enum class JobState : qint32 {
    Queued = 0, // waiting for a free slot
    Running = 1, // its handler is executing
    Paused = 2, // running, but held at the handler's next pause point
    Completed = 3, // the handler returned without cancellation
    Failed = 4, // the handler raised an error, or no handler exists for its kind at recovery
    Cancelled = 5, // cancelled by the user, or found unfinished at the next start
    Interrupted = 6, // cancelled because the application shut down; retried at the next start
};

// Higher runs first.
enum class JobPriority : qint32 { Low = 0, Normal = 1, High = 2 };

// The member name of a state ("Completed").
[[nodiscard]] QString JobStateName(JobState state);

// What a job is when it is queued. OutputFolder is shown to the user only and is not persisted.
struct JobDefinition {
    JobDefinition() = default;
    JobDefinition(QString kind, QString displayName, QString payloadJson, JobPriority priority = JobPriority::Normal)
        : Kind(std::move(kind))
        , DisplayName(std::move(displayName))
        , PayloadJson(std::move(payloadJson))
        , Priority(priority)
    {
    }

    QString Kind; // selects the handler, compared exactly
    QString DisplayName;
    QString PayloadJson; // the kind's parameters, opaque to the job system
    JobPriority Priority = JobPriority::Normal;
    std::optional<QString> OutputFolder;

    friend bool operator==(const JobDefinition &, const JobDefinition &) = default;
};

// What is known about a job at one moment; changes are made by copying with fields replaced.
struct JobSnapshot {
    using Seconds = std::chrono::duration<double>;

    QUuid Id;
    JobDefinition Definition;
    JobState State = JobState::Queued;
    double Progress = 0; // 0 to 1; 1 when completed
    std::optional<QString> StatusMessage; // the last progress message
    std::optional<QString> Error; // why it failed, or why recovery ended it
    qint32 Attempt = 1;
    QDateTime CreatedAt;
    std::optional<QDateTime> StartedAt; // not changed by pause and resume
    std::optional<QDateTime> FinishedAt; // none for Interrupted
    std::optional<Seconds> EstimatedRemaining; // while running only; never persisted
    std::optional<QUuid> OriginJobId; // the job this one retries or duplicates

    // Completed, Failed or Cancelled. Interrupted is not finished: it can still be retried.
    [[nodiscard]] bool IsFinished() const;

    friend bool operator==(const JobSnapshot &, const JobSnapshot &) = default;
};

} // namespace quorin::jobs
