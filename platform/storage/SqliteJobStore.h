#pragma once

#include "platform/jobs/IJobStore.h"
#include "platform/storage/UtcClock.h"

#include <chrono>
#include <memory>
#include <optional>

namespace quorin::storage {

class QuorinDatabase;
class SqliteConnection;

// Jobs and their log lines in the tables jobs and job_logs. Each call opens its own pooled connection; database errors
// reach the caller.
class SqliteJobStore : public jobs::IJobStore
{
public:
    static constexpr int DefaultMaxLogLinesPerJob = 5000;

    explicit SqliteJobStore(std::shared_ptr<const QuorinDatabase> database,
        int maxLogLinesPerJob = DefaultMaxLogLinesPerJob, UtcClock clock = SystemClock());

    // The first save of a job writes every column; later saves change only its state, progress, status message, error
    // and start and finish times. The output folder and the estimate are not kept.
    void Save(const jobs::JobSnapshot &snapshot) override;
    // Throws FormatException when a row's id or time cannot be read.
    [[nodiscard]] std::vector<jobs::JobSnapshot> LoadUnfinished() override;
    [[nodiscard]] std::vector<jobs::JobSnapshot> LoadHistory(int limit) override;
    // Stores the line unless the job already has the maximum number of lines: a noisy job keeps its earliest lines and
    // the database does not grow without bound.
    void AppendLog(const QUuid &jobId, const QString &line) override;
    [[nodiscard]] QStringList GetLog(const QUuid &jobId) override;

    // Deletes finished jobs created before now - olderThan, with their log lines, in one transaction; returns how many
    // jobs were deleted.
    int PurgeHistory(std::chrono::seconds olderThan);

private:
    [[nodiscard]] std::vector<jobs::JobSnapshot> Query(const QString &sql, std::optional<int> limit) const;

    std::shared_ptr<const QuorinDatabase> m_database;
    int m_maxLogLinesPerJob;
    UtcClock m_clock;
};

} // namespace quorin::storage
