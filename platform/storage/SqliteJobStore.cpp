/*
 * Keeps job snapshots and their log lines in SQLite, turning ids, times and enums into column
 * values on the way in and back into a JobSnapshot on the way out. Save writes a whole snapshot
 * with one upsert; both loading methods hand their SELECT to Query, which steps through the rows
 * and lets Read build each snapshot. AppendLog and GetLog work on job_logs alone, while
 * PurgeHistory deletes from both tables. No job data is held between calls.
 */
#include "platform/storage/SqliteJobStore.h"

#include "platform/core/Errors.h"
#include "platform/storage/QuorinDatabase.h"

namespace quorin::storage {

namespace {

using jobs::JobSnapshot;
using jobs::JobState;

// Ids are bound through this one text form in each statement, because SQLite compares them as
// plain text: an id written with braces would not match a row stored without them.
QString IdText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces);
}

// The numbers become part of the SQL text, since one bound parameter can stand for one value but
// not for a whole IN list.
QString StateList(std::initializer_list<JobState> states)
{
    QStringList values;
    for (const JobState state : states) {
        values << QString::number(static_cast<int>(state));
    }
    return values.join(QStringLiteral(", "));
}

// Together with FinishedStates this sorts the job states into two groups. A new state added to
// neither list would be skipped by LoadUnfinished and never deleted by PurgeHistory.
QString UnfinishedStates()
{
    return StateList({JobState::Queued, JobState::Running, JobState::Paused, JobState::Interrupted});
}

QString FinishedStates()
{
    return StateList({JobState::Completed, JobState::Failed, JobState::Cancelled});
}

QUuid ParseId(const QString &text)
{
    const QUuid id = QUuid::fromString(text);
    // QUuid::fromString reports unreadable text by returning a null id, so this test catches
    // malformed text as well as a stored null id.
    if (id.isNull()) {
        throw core::FormatException(QStringLiteral("The stored job id '%1' is not a valid GUID.").arg(text));
    }
    return id;
}

std::optional<QString> Formatted(const std::optional<QDateTime> &time)
{
    return time ? std::optional(FormatStoredTime(*time)) : std::nullopt;
}

// Reads one row of "SELECT * FROM jobs" by column name.
JobSnapshot Read(const SqliteStatement &row)
{
    // Looking columns up by name keeps Read independent of the column order that SELECT * yields.
    const auto column = [&row](const char *name) { return row.ColumnIndex(name); };
    const auto optionalTime = [&](const char *name) -> std::optional<QDateTime> {
        const std::optional<QString> text = row.OptionalText(column(name));
        return text ? std::optional(ParseStoredTime(*text)) : std::nullopt;
    };
    JobSnapshot snapshot;
    snapshot.Id = ParseId(row.Text(column("id")));
    snapshot.Definition = jobs::JobDefinition{row.Text(column("kind")), row.Text(column("display_name")),
        row.Text(column("payload_json")), static_cast<jobs::JobPriority>(row.Int64(column("priority")))};
    // The stored number is cast without a range check, as is the priority above, so the numeric
    // values of both enums must not change while databases hold them.
    snapshot.State = static_cast<JobState>(row.Int64(column("state")));
    snapshot.Progress = row.Double(column("progress"));
    snapshot.StatusMessage = row.OptionalText(column("status_message"));
    snapshot.Error = row.OptionalText(column("error"));
    snapshot.Attempt = static_cast<qint32>(row.Int64(column("attempt")));
    const std::optional<QString> origin = row.OptionalText(column("origin_id"));
    snapshot.OriginJobId = origin ? std::optional(ParseId(*origin)) : std::nullopt;
    snapshot.CreatedAt = ParseStoredTime(row.Text(column("created_utc")));
    snapshot.StartedAt = optionalTime("started_utc");
    snapshot.FinishedAt = optionalTime("finished_utc");
    return snapshot;
}

} // namespace

SqliteJobStore::SqliteJobStore(std::shared_ptr<const QuorinDatabase> database, int maxLogLinesPerJob, UtcClock clock)
    : m_database(std::move(database))
    , m_maxLogLinesPerJob(maxLogLinesPerJob)
    , m_clock(std::move(clock))
{
    if (!m_database) {
        throw core::ArgumentNullException(QStringLiteral("database"));
    }
}

// When the id already exists, SQLite runs the UPDATE branch, where "excluded" means the row that
// the INSERT tried to add. A column that should change after the first save must therefore be
// named in that branch as well as in the INSERT.
void SqliteJobStore::Save(const JobSnapshot &snapshot)
{
    PooledConnection connection = m_database->Open();
    connection
        ->Prepare(QStringLiteral(
            "INSERT INTO jobs(id, kind, display_name, payload_json, priority, state, progress, status_message, error, "
            "attempt, origin_id, created_utc, started_utc, finished_utc)\n"
            "VALUES ($id, $kind, $name, $payload, $prio, $state, $progress, $msg, $err, $attempt, $origin, $created, "
            "$started, $finished)\n"
            "ON CONFLICT(id) DO UPDATE SET state = excluded.state, progress = excluded.progress, status_message = "
            "excluded.status_message,\n"
            "    error = excluded.error, started_utc = excluded.started_utc, finished_utc = excluded.finished_utc"))
        .BindText("$id", IdText(snapshot.Id))
        .BindText("$kind", snapshot.Definition.Kind)
        .BindText("$name", snapshot.Definition.DisplayName)
        .BindText("$payload", snapshot.Definition.PayloadJson)
        .BindInt64("$prio", static_cast<int>(snapshot.Definition.Priority))
        .BindInt64("$state", static_cast<int>(snapshot.State))
        .BindDouble("$progress", snapshot.Progress)
        .BindText("$msg", snapshot.StatusMessage)
        .BindText("$err", snapshot.Error)
        .BindInt64("$attempt", snapshot.Attempt)
        .BindText("$origin", snapshot.OriginJobId ? std::optional(IdText(*snapshot.OriginJobId)) : std::nullopt)
        .BindText("$created", FormatStoredTime(snapshot.CreatedAt))
        .BindText("$started", Formatted(snapshot.StartedAt))
        .BindText("$finished", Formatted(snapshot.FinishedAt))
        .Run();
}

// Returns the oldest job first. The SQL has no $n, so no limit is passed.
std::vector<JobSnapshot> SqliteJobStore::LoadUnfinished()
{
    return Query(QStringLiteral("SELECT * FROM jobs WHERE state IN (%1) ORDER BY created_utc").arg(UnfinishedStates()),
        std::nullopt);
}

// Includes jobs in every state, newest first. SQLite reads a negative LIMIT as no limit, and 0
// gives an empty result.
std::vector<JobSnapshot> SqliteJobStore::LoadHistory(int limit)
{
    return Query(QStringLiteral("SELECT * FROM jobs ORDER BY created_utc DESC LIMIT $n"), limit);
}

// A limit must be passed exactly when the SQL contains $n. One unreadable row makes Read throw, so
// the caller then gets no list at all rather than a partial one.
std::vector<JobSnapshot> SqliteJobStore::Query(const QString &sql, std::optional<int> limit) const
{
    PooledConnection connection = m_database->Open();
    SqliteStatement query = connection->Prepare(sql);
    if (limit) {
        query.BindInt64("$n", *limit);
    }
    std::vector<JobSnapshot> snapshots;
    while (query.Step()) {
        snapshots.push_back(Read(query));
    }
    return snapshots;
}

// Counting and inserting happen in one statement. With a maximum of 5000, a job with 4999 lines
// gets its last one; at 5000 the SELECT yields no row, so nothing is inserted and no error is
// raised.
void SqliteJobStore::AppendLog(const QUuid &jobId, const QString &line)
{
    PooledConnection connection = m_database->Open();
    connection
        ->Prepare(QStringLiteral("INSERT INTO job_logs(job_id, line)\n"
                                 "SELECT $id, $line WHERE (SELECT COUNT(*) FROM job_logs WHERE job_id = $id) < $max"))
        .BindText("$id", IdText(jobId))
        .BindText("$line", line)
        .BindInt64("$max", m_maxLogLinesPerJob)
        .Run();
}

QStringList SqliteJobStore::GetLog(const QUuid &jobId)
{
    PooledConnection connection = m_database->Open();
    SqliteStatement query
        = connection->Prepare(QStringLiteral("SELECT line FROM job_logs WHERE job_id = $id ORDER BY seq"));
    query.BindText("$id", IdText(jobId));
    QStringList lines;
    while (query.Step()) {
        lines << query.Text(0);
    }
    return lines;
}

// The cutoff is computed once so that both deletes pick the same jobs. With a clock at 10:00:00
// and olderThan of 3600 seconds it is 09:00:00, and a job created at exactly 09:00:00 stays.
int SqliteJobStore::PurgeHistory(std::chrono::seconds olderThan)
{
    const QString cutoff = FormatStoredTime(m_clock().addSecs(-olderThan.count()));
    PooledConnection connection = m_database->Open();
    SqliteTransaction transaction(connection.Connection());
    // The log lines must go first: their subquery finds the jobs through rows that the second
    // DELETE removes.
    connection
        ->Prepare(QStringLiteral("DELETE FROM job_logs WHERE job_id IN (SELECT id FROM jobs WHERE state IN (%1) AND "
                                 "created_utc < $c)")
                      .arg(FinishedStates()))
        .BindText("$c", cutoff)
        .Run();
    connection
        ->Prepare(QStringLiteral("DELETE FROM jobs WHERE state IN (%1) AND created_utc < $c").arg(FinishedStates()))
        .BindText("$c", cutoff)
        .Run();
    // Changes reports on the latest DELETE, so it is read straight after the one on jobs; log
    // lines are not counted.
    const auto deleted = static_cast<int>(connection->Changes());
    transaction.Commit();
    return deleted;
}

} // namespace quorin::storage
