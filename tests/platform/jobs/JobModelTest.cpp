/*
 * Checks the plain data types of the job model and the rules JobContext applies before it hands a
 * progress report to its callback. No queue runs here; the context is built by hand from callbacks
 * the test supplies.
 */
#include "platform/jobs/JobContext.h"
#include "platform/jobs/JobModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quorin::jobs;

namespace {

TEST(JobModelTest, NewSnapshotIsAQueuedFirstAttempt)
{
    const JobSnapshot snapshot;
    EXPECT_EQ(snapshot.State, JobState::Queued);
    EXPECT_EQ(snapshot.Attempt, 1);
    EXPECT_EQ(snapshot.Progress, 0);
    EXPECT_FALSE(snapshot.StartedAt || snapshot.FinishedAt || snapshot.EstimatedRemaining || snapshot.OriginJobId);
}

TEST(JobModelTest, OnlyCompletedFailedAndCancelledAreFinished)
{
    // Interrupted counts as unfinished, like Paused, so a job stopped that way is still open to
    // recovery.
    const struct {
        JobState State;
        bool Finished;
    } cases[] = {{JobState::Queued, false}, {JobState::Running, false}, {JobState::Paused, false},
        {JobState::Interrupted, false}, {JobState::Completed, true}, {JobState::Failed, true},
        {JobState::Cancelled, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(JobStateName(c.State).toStdString());
        JobSnapshot snapshot;
        snapshot.State = c.State;
        EXPECT_EQ(snapshot.IsFinished(), c.Finished);
    }
}

TEST(JobModelTest, DefinitionsDifferingInOutputFolderDiffer)
{
    // Priority is omitted as well, and the last check shows that it is then Normal.
    const JobDefinition plain{QStringLiteral("pdf.batch"), QStringLiteral("Batch"), QStringLiteral("{}")};
    JobDefinition withFolder = plain;
    withFolder.OutputFolder = QStringLiteral("/tmp/out");
    EXPECT_NE(plain, withFolder);
    EXPECT_EQ(plain.Priority, JobPriority::Normal);
}

TEST(JobModelTest, ReportedProgressIsClampedAndKeepsNoMessage)
{
    std::vector<std::pair<double, std::optional<QString>>> reports;
    // Only the progress callback records anything; the log and pause callbacks are stubs.
    const JobContext context(
        QUuid::createUuid(), JobDefinition{QStringLiteral("k"), QStringLiteral("n"), QStringLiteral("{\"a\":1}")},
        [&](double fraction, const std::optional<QString> &message) { reports.emplace_back(fraction, message); },
        [](const QString &) {}, [](std::stop_token) -> QCoro::Task<> { co_return; }, {});

    context.ReportProgress(1.5, QStringLiteral("almost"));
    context.ReportProgress(-0.2);
    // NaN compares false with both bounds, so a plain clamp would pass it on; the report must
    // carry 0.0 instead.
    context.ReportProgress(std::numeric_limits<double>::quiet_NaN());

    ASSERT_EQ(reports.size(), 3U);
    // 1.5 is cut to 1.0 and -0.2 raised to 0.0; a report without a message arrives as a disengaged
    // optional, not as an empty string.
    EXPECT_EQ(reports[0], std::pair(1.0, std::optional(QStringLiteral("almost"))));
    EXPECT_EQ(reports[1], std::pair(0.0, std::optional<QString>()));
    EXPECT_EQ(reports[2].first, 0.0);
    EXPECT_EQ(context.PayloadJson(), QStringLiteral("{\"a\":1}"));
}

} // namespace
