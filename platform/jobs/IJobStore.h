#pragma once

#include "platform/jobs/JobModel.h"

#include <QStringList>

#include <vector>

namespace quorin::jobs {

// Where jobs are persisted. Every operation blocks until it is done: the job queue calls them from its one persistence
// thread or from the thread pool, never from the UI thread.
class IJobStore
{
public:
    virtual ~IJobStore() = default;

    // Inserts the job, or updates the fields that change over its life.
    virtual void Save(const JobSnapshot &snapshot) = 0;
    // Jobs that are Queued, Running, Paused or Interrupted, oldest first.
    [[nodiscard]] virtual std::vector<JobSnapshot> LoadUnfinished() = 0;
    // At most `limit` jobs, newest first.
    [[nodiscard]] virtual std::vector<JobSnapshot> LoadHistory(int limit) = 0;
    virtual void AppendLog(const QUuid &jobId, const QString &line) = 0;
    // The job's lines in the order they were appended.
    [[nodiscard]] virtual QStringList GetLog(const QUuid &jobId) = 0;
};

} // namespace quorin::jobs
