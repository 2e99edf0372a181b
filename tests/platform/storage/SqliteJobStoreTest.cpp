/*
 * Runs the job store against a real SQLite file made afresh for each test. The fixture builds the
 * store on the database it inherits and drives it with a hand-moved clock, so creation times and
 * ages are exact. Tests write through the store's own calls and mostly read back through them.
 * Where the stored columns matter, they go around the store, either with the sqlite3 program or
 * with SQL on the database object. The tests pin down which columns a second save may change, the
 * order and limit of the loads, the log limit per job, purging by age and the handling of a bad
 * row.
 */
#include "platform/storage/SqliteJobStore.h"

#include "platform/core/Errors.h"
#include "tests/platform/storage/StorageTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace quorin::storage;
using quorin::jobs::JobDefinition;
using quorin::jobs::JobPriority;
using quorin::jobs::JobSnapshot;
using quorin::jobs::JobState;
using vellix::testing::DatabaseTest;
using vellix::testing::ManualClock;
using vellix::testing::RunProgram;

namespace {

class SqliteJobStoreTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // The base must run first: it creates m_database, which the store is given on the next
        // statement.
        DatabaseTest::SetUp();
        m_store
            = std::make_unique<SqliteJobStore>(m_database, SqliteJobStore::DefaultMaxLogLinesPerJob, m_clock.Clock());
    }

    // Builds a snapshot without saving it. Each call draws a new id, so two results are two
    // different jobs even with the same state and name. The creation time is the manual clock's
    // present value, so a test sets a job's age by advancing the clock before or after this call.
    [[nodiscard]] JobSnapshot Job(JobState state, const char *name = "Merge") const
    {
        JobSnapshot snapshot;
        snapshot.Id = QUuid::createUuid();
        snapshot.Definition = JobDefinition{QStringLiteral("pdf.batch"), QString::fromLatin1(name),
            QStringLiteral("{\"files\":[]}"), JobPriority::High};
        snapshot.State = state;
        snapshot.CreatedAt = m_clock.Current();
        return snapshot;
    }

    // Reads the file through a separate process, so the result shows what is really stored and not
    // what the store makes of it. The sqlite3 program must be installed. It separates columns with
    // "|" and ends with a newline, which the trim removes.
    [[nodiscard]] QString Sql(const QString &sql) const
    {
        return RunProgram(QStringLiteral("sqlite3"), {DatabasePath(), sql}).Output.trimmed();
    }

    ManualClock m_clock;
    std::unique_ptr<SqliteJobStore> m_store;
};

TEST_F(SqliteJobStoreTest, LaterSavesChangeOnlyTheChangingColumns)
{
    JobSnapshot job = Job(JobState::Queued);
    job.OriginJobId = QUuid::createUuid();
    job.Attempt = 3;
    job.Definition.OutputFolder = QStringLiteral("/home/user/out");
    m_store->Save(job);
    // Saving the same id again must update the row and not add one, hence the single history entry
    // below.
    m_store->Save(job);

    const std::vector<JobSnapshot> stored = m_store->LoadHistory(10);
    ASSERT_EQ(stored.size(), 1U);
    JobSnapshot expected = job;
    // The output folder does not come back from the store, so the expected copy drops it before
    // the comparison. The origin job id and attempt 3 must still match.
    expected.Definition.OutputFolder.reset();
    EXPECT_EQ(stored.front(), expected);
    // Times that were not set are stored as SQL NULL, not as empty text, so each IS NULL gives 1.
    EXPECT_EQ(Sql(QStringLiteral("SELECT started_utc IS NULL, finished_utc IS NULL, id FROM jobs;")),
        QStringLiteral("1|1|") + job.Id.toString(QUuid::WithoutBraces));

    // This save differs in both kinds of column. The new name and attempt 9 must be ignored,
    // leaving "Merge" and 3 from the first save, while the state, status message and finish time
    // must be taken over.
    JobSnapshot later = job;
    later.Definition.DisplayName = QStringLiteral("Renamed");
    later.Attempt = 9;
    later.State = JobState::Completed;
    later.Progress = 1;
    later.StatusMessage = QStringLiteral("done");
    later.StartedAt = m_clock.Current().addSecs(1);
    later.FinishedAt = m_clock.Current().addSecs(5);
    m_store->Save(later);

    const JobSnapshot reread = m_store->LoadHistory(10).front();
    EXPECT_EQ(reread.Definition.DisplayName, QStringLiteral("Merge"));
    EXPECT_EQ(reread.Attempt, 3);
    EXPECT_EQ(reread.State, JobState::Completed);
    EXPECT_EQ(reread.StatusMessage, QStringLiteral("done"));
    EXPECT_EQ(reread.FinishedAt, later.FinishedAt);
    // The clock starts at 09:00:00 UTC, so five seconds later is 09:00:05. The text form is fixed
    // at seven fractional digits and a +00:00 offset.
    EXPECT_EQ(
        Sql(QStringLiteral("SELECT finished_utc FROM jobs;")), QStringLiteral("2026-03-01T09:00:05.0000000+00:00"));
}

TEST_F(SqliteJobStoreTest, UnfinishedJobsComeOldestFirst)
{
    std::vector<JobSnapshot> unfinished;
    for (const JobState state : {JobState::Interrupted, JobState::Completed, JobState::Queued, JobState::Failed,
             JobState::Running, JobState::Cancelled, JobState::Paused}) {
        // Gives each job its own creation second. With equal times, the order of the rows would
        // not be settled by age.
        m_clock.Advance(1);
        const JobSnapshot job = Job(state);
        m_store->Save(job);
        if (!job.IsFinished()) {
            // Collected in saving order, which is also oldest first, so the list can be compared
            // directly with what LoadUnfinished returns.
            unfinished.push_back(job);
        }
    }
    EXPECT_EQ(m_store->LoadUnfinished(), unfinished);
    // History runs the other way, newest first, and includes unfinished jobs: the paused job was
    // saved last and must lead. The limit of 2 cuts the seven rows down.
    const std::vector<JobSnapshot> newest = m_store->LoadHistory(2);
    ASSERT_EQ(newest.size(), 2U);
    EXPECT_EQ(newest.front().State, JobState::Paused);
}

TEST_F(SqliteJobStoreTest, LogKeepsTheFirstFiveThousandLinesPerJob)
{
    const JobSnapshot noisy = Job(JobState::Running);
    const JobSnapshot quiet = Job(JobState::Running);
    EXPECT_TRUE(m_store->GetLog(noisy.Id).isEmpty());
    m_database->Open()
        ->Prepare(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4999) "
                                 "INSERT INTO job_logs(job_id, line) SELECT $id, 'line ' || i FROM n"))
        .BindText("$id", noisy.Id.toString(QUuid::WithoutBraces))
        .Run();

    m_store->AppendLog(noisy.Id, QStringLiteral("line 5000"));
    m_store->AppendLog(noisy.Id, QStringLiteral("line 5001"));
    m_store->AppendLog(quiet.Id, QStringLiteral("only line"));

    const QStringList lines = m_store->GetLog(noisy.Id);
    ASSERT_EQ(lines.size(), 5000);
    // The oldest lines are kept and the newest are lost, so this is not a rolling window.
    EXPECT_EQ(lines.first(), QStringLiteral("line 1"));
    EXPECT_EQ(lines.last(), QStringLiteral("line 5000"));
    EXPECT_EQ(m_store->GetLog(quiet.Id), QStringList{QStringLiteral("only line")});
}

TEST_F(SqliteJobStoreTest, PurgeRemovesOldFinishedJobsWithTheirLines)
{
    // Neither job has a finish time, yet the completed one is purged below, so purging must not
    // depend on that field being set.
    const JobSnapshot oldDone = Job(JobState::Completed);
    const JobSnapshot oldQueued = Job(JobState::Queued);
    for (const JobSnapshot &job : {oldDone, oldQueued}) {
        m_store->Save(job);
        m_store->AppendLog(job.Id, QStringLiteral("kept?"));
    }
    // Moves on 31 days, one more than the 30 days passed to PurgeHistory. The job made after this
    // step is finished too, but too young to go.
    m_clock.Advance(31 * 24 * 3600);
    const JobSnapshot recentDone = Job(JobState::Failed);
    m_store->Save(recentDone);

    // Only the old completed job qualifies. The queued one is just as old but unfinished, so it
    // keeps its row and its log line, and two jobs remain.
    EXPECT_EQ(m_store->PurgeHistory(std::chrono::hours(24 * 30)), 1);
    EXPECT_TRUE(m_store->GetLog(oldDone.Id).isEmpty());
    EXPECT_EQ(m_store->GetLog(oldQueued.Id).size(), 1);
    EXPECT_EQ(m_store->LoadHistory(10).size(), 2U);
}

TEST_F(SqliteJobStoreTest, UnreadableRowFailsTheWholeLoad)
{
    m_store->Save(Job(JobState::Queued));
    // Puts text that is no timestamp into the row behind the store's back. The load must throw and
    // not skip the row, so a damaged job does not vanish unnoticed.
    m_database->Open()->Execute(QStringLiteral("UPDATE jobs SET created_utc = 'yesterday';"));
    EXPECT_THROW((void)m_store->LoadUnfinished(), quorin::core::FormatException);
}

} // namespace
