/*
 * Checks the job rows and the page that lists them, mostly against a real queue that runs a
 * scripted handler. The payload of a started job, such as block:a, is the key by which a test
 * later reaches its handler, while the name becomes the row title by which Row and RowReaches find
 * it. Updates made on job threads reach the rows only when the test thread processes events, so
 * tests wait with ProcessUntil before they look. Tests that need an exact state leave the queue
 * out and give a hand-made snapshot to a row or to Apply.
 */
#include "ui/Pages/JobsPageViewModel.h"

#include "platform/jobs/IJobStore.h"
#include "tests/ui/Pages/PagesFixture.h"
#include "ui/RelayCommand.h"

#include <QRegularExpression>
#include <QThreadPool>

#include <gtest/gtest.h>

using quorin::jobs::JobDefinition;
using quorin::jobs::JobSnapshot;
using quorin::jobs::JobState;
using quorin::localization::Localizer;
using quorin::ui::pages::JobItemViewModel;
using vellix::testing::AwaitInTest;
using vellix::testing::ProcessUntil;

namespace {

using Seconds = JobSnapshot::Seconds;

// Each call draws a new id, so two snapshots with the same name are two jobs to the page. To
// update an existing row, a test must keep the snapshot and apply the same one again.
JobSnapshot Snapshot(JobState state, const QString &name = QStringLiteral("Merge"))
{
    JobSnapshot snapshot;
    snapshot.Id = QUuid::createUuid();
    snapshot.Definition = JobDefinition(QStringLiteral("test"), name, QString());
    snapshot.State = state;
    return snapshot;
}

// Jobs are addressed in two ways here: by payload towards the handler and by title towards the
// page. Both should be unique within a test unless it means to have several rows of one title.
class JobsPageTest : public vellix::testing::PagesTest
{
protected:
    QUuid Start(const QString &payload, const QString &name)
    {
        return Queue().Enqueue(JobDefinition(QStringLiteral("test"), name, payload));
    }

    // The row of the job with that display name; fails the test when there is none.
    JobItemViewModel *Row(const QString &title) const
    {
        // The newest row comes first, so among rows with the same title the one added last is
        // returned. After a retry of "Blocked", that title finds the retry and no longer the
        // cancelled job.
        for (int i = 0; i < Jobs().Jobs()->Count(); ++i) {
            if (Jobs().Jobs()->At(i)->Title() == title) {
                return Jobs().Jobs()->At(i);
            }
        }
        ADD_FAILURE() << "no row " << title.toStdString();
        return nullptr;
    }

    // Looks the row up afresh at every poll and does not use Row, because a missing row is normal
    // until the first update arrives and Row would record a failure for it. The state has to be
    // there at the moment of a poll, so wait for states that last, such as Running of a held job.
    // The caller must check the result.
    bool RowReaches(const QString &title, JobState state) const
    {
        return ProcessUntil([&] {
            for (int i = 0; i < Jobs().Jobs()->Count(); ++i) {
                if (Jobs().Jobs()->At(i)->Title() == title && Jobs().Jobs()->At(i)->Snapshot().State == state) {
                    return true;
                }
            }
            return false;
        });
    }

    // The template argument fixes the type held by the variant: without it the variant would hold
    // a JobItemViewModel pointer instead of a QObject pointer.
    static QVariant Parameter(JobItemViewModel *row) { return QVariant::fromValue<QObject *>(row); }

    // The context of a job once its handler has begun on its job thread.
    quorin::jobs::JobContext Started(const QString &payload) const
    {
        // An ASSERT cannot be used in a function that returns a value, so a timeout is only
        // recorded here and the context is asked for all the same. Tests that must stop at that
        // point wait for the start themselves first.
        EXPECT_TRUE(ProcessUntil([&] { return handler->HasStarted(payload); })) << payload.toStdString();
        return handler->ContextOf(payload);
    }
};

TEST(JobItemViewModelTest, FormatsDurationsAsMinutesOrHours)
{
    // 3723 seconds are 1 hour, 2 minutes and 3 seconds, hence 1:02:03. The hour part appears from
    // 3600 on, and the minutes then get two digits. Hours run on past a day, as 90061 gives
    // 25:01:01, and fractions are cut, not rounded: 59.9 stays 0:59.
    const struct {
        double Seconds;
        const char *Text;
    } cases[] = {{0, "0:00"}, {9, "0:09"}, {125, "2:05"}, {3599, "59:59"}, {3600, "1:00:00"}, {3723, "1:02:03"},
        {90061, "25:01:01"}, {93600, "26:00:00"}, {59.9, "0:59"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(JobItemViewModel::FormatDuration(Seconds(c.Seconds)), QString::fromLatin1(c.Text));
    }
}

TEST_F(JobsPageTest, EachStateShowsItsTextAndItsActions)
{
    // Active means not yet finished, so a paused job is active too. Failed, cancelled and
    // interrupted jobs can be retried but a completed one cannot, and only Failed counts as
    // failed.
    const struct {
        JobState State;
        const char *Text;
        bool Active, Paused, Failed, CanRetry;
    } cases[] = {
        {JobState::Queued, "Queued", true, false, false, false},
        {JobState::Running, "Running", true, false, false, false},
        {JobState::Paused, "Paused", true, true, false, false},
        {JobState::Completed, "Completed", false, false, false, false},
        {JobState::Failed, "Failed", false, false, true, true},
        {JobState::Cancelled, "Cancelled", false, false, false, true},
        {JobState::Interrupted, "Interrupted", false, false, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        // The row needs no page or queue. The fixture is still needed, since its SetUp chooses
        // English, in which the expected texts are written.
        const JobItemViewModel row(Snapshot(c.State));
        EXPECT_EQ(row.StateText(), QString::fromLatin1(c.Text));
        EXPECT_EQ(row.IsActive(), c.Active);
        EXPECT_EQ(row.IsPaused(), c.Paused);
        EXPECT_EQ(row.IsFailed(), c.Failed);
        EXPECT_EQ(row.CanRetry(), c.CanRetry);
    }
}

TEST_F(JobsPageTest, TheDetailLineShowsTheErrorAloneOrTheStatusEstimateAndAttempt)
{
    // The parts are optional because a missing status and an empty one give different lines, as
    // the EmptyStatusStillCounts case shows.
    const auto with = [](JobState state, std::optional<QString> error, std::optional<QString> status,
                          std::optional<double> eta, int attempt) {
        JobSnapshot snapshot = Snapshot(state);
        snapshot.Error = std::move(error);
        snapshot.StatusMessage = std::move(status);
        if (eta) {
            snapshot.EstimatedRemaining = Seconds(*eta);
        }
        snapshot.Attempt = attempt;
        return snapshot;
    };
    // The parts are joined by a middle dot with a space on either side. An estimate of 125 seconds
    // reads 2:05, and the attempt is named from the second on. An empty status keeps its place, so
    // that line begins with the separator. An error pushes out everything else, and a completed
    // job drops its estimate even when the snapshot still carries 60 seconds.
    const struct {
        const char *Name;
        JobSnapshot Job;
        QString Detail;
    } cases[] = {
        {"ErrorWinsOverEverything", with(JobState::Failed, "Disk full", "Page 3", 125, 3), "Disk full"},
        {"StatusEstimateAttempt", with(JobState::Running, std::nullopt, "Page 3 of 9", 125, 2),
            QStringLiteral("Page 3 of 9 \u00B7 About 2:05 remaining \u00B7 Attempt 2")},
        {"EmptyStatusStillCounts", with(JobState::Running, std::nullopt, "", 9, 1),
            QStringLiteral(" \u00B7 About 0:09 remaining")},
        {"CompletedShowsNoEstimate", with(JobState::Completed, std::nullopt, std::nullopt, 60, 1), ""},
        {"FirstAttemptIsNotCounted", with(JobState::Queued, std::nullopt, std::nullopt, std::nullopt, 1), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(JobItemViewModel(c.Job).DetailText(), c.Detail);
    }
}

TEST_F(JobsPageTest, AnUpdateChangesItsRowOrAddsANewRowOnTop)
{
    // Kept in a variable because its id has to be the same when it is applied again below.
    JobSnapshot first = Snapshot(JobState::Queued, QStringLiteral("First"));
    int emptyChanges = 0;
    QObject::connect(&Jobs(), &quorin::ui::pages::JobsPageViewModel::IsEmptyChanged, [&] { ++emptyChanges; });
    EXPECT_TRUE(Jobs().IsEmpty());
    Jobs().Apply(first);
    Jobs().Apply(Snapshot(JobState::Queued, QStringLiteral("Second")));
    // The signal comes with each added row, though IsEmpty itself turns false only with the first.
    // A listener must read the property and not take the signal for a flip.
    EXPECT_EQ(emptyChanges, 2);
    ASSERT_EQ(Jobs().Jobs()->Count(), 2);
    EXPECT_EQ(Jobs().Jobs()->At(0)->Title(), QStringLiteral("Second"));

    // "First" was pushed from index 0 to 1 when "Second" went on top.
    JobItemViewModel *row = Jobs().Jobs()->At(1);
    int rowChanges = 0;
    QObject::connect(row, &JobItemViewModel::SnapshotChanged, [&] { ++rowChanges; });
    Jobs().Apply(first);
    EXPECT_EQ(rowChanges, 0) << "an equal snapshot announces nothing";
    // The id is unchanged, so the same row object takes the new progress and the pointer above
    // stays good. A fraction of 0.25 is shown as 25 percent.
    first.Progress = 0.25;
    Jobs().Apply(first);
    EXPECT_EQ(rowChanges, 1);
    EXPECT_EQ(row->ProgressPercent(), 25.0);
    EXPECT_EQ(Jobs().Jobs()->Count(), 2);
}

TEST_F(JobsPageTest, QueuedJobsShowProgressAndPauseAndResumeThroughTheirRows)
{
    // All three jobs are held by the handler until released, so at least three must be allowed to
    // run at once. With a lower limit one of them would stay queued and the waits for Running
    // could time out.
    Queue().SetMaxConcurrency(4);
    Start(QStringLiteral("pause:a"), QStringLiteral("Merge"));
    Start(QStringLiteral("block:b"), QStringLiteral("Split"));
    Start(QStringLiteral("block:c"), QStringLiteral("Compress"));
    ASSERT_TRUE(RowReaches(QStringLiteral("Compress"), JobState::Running));
    ASSERT_TRUE(RowReaches(QStringLiteral("Merge"), JobState::Running));
    ASSERT_EQ(Jobs().Jobs()->Count(), 3);
    EXPECT_EQ(Jobs().Jobs()->At(0)->Title(), QStringLiteral("Compress")) << "newest first";
    EXPECT_EQ(Jobs().Jobs()->At(2)->Title(), QStringLiteral("Merge"));

    // Ends the test on a timeout, before Started would ask for the context of a handler that has
    // not begun.
    ASSERT_TRUE(ProcessUntil([&] { return handler->HasStarted(QStringLiteral("block:b")); }));
    Started(QStringLiteral("block:b")).ReportProgress(0.4, QStringLiteral("Page 2 of 5"));
    // The report travels from the job to the row through the event loop, so it has to be waited
    // for. The fraction 0.4 becomes 40 percent.
    ASSERT_TRUE(ProcessUntil([&] { return Row(QStringLiteral("Split"))->ProgressPercent() == 40.0; }));
    // Only the beginning is compared, since an estimate may follow the status on the same line.
    EXPECT_TRUE(Row(QStringLiteral("Split"))->DetailText().startsWith(QStringLiteral("Page 2 of 5")));

    // Updates change a row in place, so this pointer serves through pause, resume and completion.
    JobItemViewModel *merge = Row(QStringLiteral("Merge"));
    Jobs().PauseResumeCommand()->Execute(Parameter(merge));
    ASSERT_TRUE(RowReaches(QStringLiteral("Merge"), JobState::Paused));
    EXPECT_EQ(merge->StateText(), QStringLiteral("Paused"));
    // The row already says Paused while the handler is still held. Releasing it lets it run on to
    // its pause point, where the pause has to stop it.
    handler->Release(QStringLiteral("pause:a"));
    // Without this wait the next check would prove nothing: "resumed" would also be missing if the
    // handler had not yet got as far as its pause point.
    ASSERT_TRUE(ProcessUntil([&] { return handler->HasEvent(QStringLiteral("at-pause-point:pause:a")); }));
    EXPECT_FALSE(handler->HasEvent(QStringLiteral("resumed:pause:a"))) << "held while paused";

    // The same command resumes the job now, because its row is paused.
    Jobs().PauseResumeCommand()->Execute(Parameter(merge));
    ASSERT_TRUE(RowReaches(QStringLiteral("Merge"), JobState::Completed));
    EXPECT_TRUE(handler->HasEvent(QStringLiteral("resumed:pause:a")));
    EXPECT_EQ(shell->Notifications()->Count(), 1) << "only the completion notice";
}

TEST_F(JobsPageTest, PausingAJobThatCannotPauseSaysSoAndChangesNothing)
{
    // One place only, and the blocked first job keeps it, so the second job stays queued for the
    // whole test. A queued job is one that cannot be paused.
    Queue().SetMaxConcurrency(1);
    Start(QStringLiteral("block:a"), QStringLiteral("Running one"));
    Start(QStringLiteral("block:b"), QStringLiteral("Waiting one"));
    ASSERT_TRUE(RowReaches(QStringLiteral("Running one"), JobState::Running));
    ASSERT_TRUE(RowReaches(QStringLiteral("Waiting one"), JobState::Queued));

    Jobs().PauseResumeCommand()->Execute(Parameter(Row(QStringLiteral("Waiting one"))));
    // No wait is needed, as the notice is there when Execute returns.
    ASSERT_NE(LastNotice(), nullptr);
    EXPECT_EQ(LastNotice()->Title(), QStringLiteral("Pause not available"));
    EXPECT_EQ(LastNotice()->Message(),
        QStringLiteral("This job cannot be paused safely. You can cancel it and retry later."));
    // Gives a state change that was posted by mistake time to arrive, so that the check below
    // would see it.
    Settle();
    EXPECT_EQ(Row(QStringLiteral("Waiting one"))->Snapshot().State, JobState::Queued);

    // A command without a row does nothing at all.
    Jobs().PauseResumeCommand()->Execute();
    Jobs().CancelCommand()->Execute();
    EXPECT_EQ(shell->Notifications()->Count(), 1);
}

TEST_F(JobsPageTest, RowActionsActOnTheirOwnJob)
{
    Queue().SetMaxConcurrency(4);
    Start(QStringLiteral("fail:a"), QStringLiteral("Failing"));
    Start(QStringLiteral("block:b"), QStringLiteral("Blocked"));
    ASSERT_TRUE(RowReaches(QStringLiteral("Failing"), JobState::Failed));
    ASSERT_TRUE(RowReaches(QStringLiteral("Blocked"), JobState::Running));
    // Selects a different row from the one the commands get, to show that they go by their
    // parameter and not by the selection.
    Jobs().SetSelectedJob(Row(QStringLiteral("Failing")));

    Jobs().CancelCommand()->Execute(Parameter(Row(QStringLiteral("Blocked"))));
    ASSERT_TRUE(RowReaches(QStringLiteral("Blocked"), JobState::Cancelled));
    EXPECT_EQ(Row(QStringLiteral("Failing"))->Snapshot().State, JobState::Failed) << "not the selected row";

    // A retry is a new job with its own row on top: two rows become three and the attempt goes
    // from 1 to 2, while the cancelled row stays in the list.
    Jobs().RetryCommand()->Execute(Parameter(Row(QStringLiteral("Blocked"))));
    ASSERT_TRUE(ProcessUntil([&] { return Jobs().Jobs()->Count() == 3; }));
    EXPECT_EQ(Jobs().Jobs()->At(0)->Snapshot().Attempt, 2);
    EXPECT_EQ(Jobs().Jobs()->At(0)->Title(), QStringLiteral("Blocked"));
    // A duplicate is a new job as well, but it counts from attempt 1 again.
    Jobs().DuplicateCommand()->Execute(Parameter(Row(QStringLiteral("Failing"))));
    ASSERT_TRUE(ProcessUntil([&] { return Jobs().Jobs()->Count() == 4; }));
    EXPECT_EQ(Jobs().Jobs()->At(0)->Snapshot().Attempt, 1);
    EXPECT_EQ(Jobs().Jobs()->At(0)->Title(), QStringLiteral("Failing"));
}

TEST_F(JobsPageTest, ClearFinishedKeepsUnfinishedRowsAndDropsTheSelectionOfAClearedRow)
{
    Queue().SetMaxConcurrency(4);
    Start(QStringLiteral("quick:a"), QStringLiteral("Done"));
    Start(QStringLiteral("fail:b"), QStringLiteral("Broken"));
    Start(QStringLiteral("block:c"), QStringLiteral("Busy"));
    ASSERT_TRUE(RowReaches(QStringLiteral("Done"), JobState::Completed));
    ASSERT_TRUE(RowReaches(QStringLiteral("Broken"), JobState::Failed));
    ASSERT_TRUE(RowReaches(QStringLiteral("Busy"), JobState::Running));
    // This row is about to be cleared, so the selection must go with it.
    Jobs().SetSelectedJob(Row(QStringLiteral("Done")));
    int emptyChanges = 0;
    QObject::connect(&Jobs(), &quorin::ui::pages::JobsPageViewModel::IsEmptyChanged, [&] { ++emptyChanges; });

    // Two of the three rows are finished and leave before Execute returns. The signal comes once
    // for the whole clearing, not once per row, and it comes although the page does not become
    // empty.
    Jobs().ClearFinishedCommand()->Execute();
    ASSERT_EQ(Jobs().Jobs()->Count(), 1);
    EXPECT_EQ(Jobs().Jobs()->At(0)->Title(), QStringLiteral("Busy"));
    EXPECT_EQ(emptyChanges, 1);
    EXPECT_EQ(Jobs().SelectedJob(), nullptr);
    EXPECT_TRUE(Jobs().LogLines().isEmpty());
    // The jobs leave the queue too, not just the page.
    EXPECT_EQ(Queue().Snapshot().size(), 1u);

    Jobs().CancelAllCommand()->Execute();
    ASSERT_TRUE(RowReaches(QStringLiteral("Busy"), JobState::Cancelled));
}

// "Cancel all" and "Clear finished" are enabled only while some job is unfinished or finished.
TEST_F(JobsPageTest, ThePageButtonsAreEnabledOnlyWithAJobToActOn)
{
    // The pair holds "Cancel all" first and "Clear finished" second. A cancelled job counts as
    // finished, so cancelling the only job turns (true, false) into (false, true).
    const auto enabled = [this] {
        return std::pair {Jobs().CancelAllCommand()->CanExecute(), Jobs().ClearFinishedCommand()->CanExecute()};
    };
    EXPECT_EQ(enabled(), std::pair(false, false));

    Start(QStringLiteral("block:c"), QStringLiteral("Busy"));
    ASSERT_TRUE(RowReaches(QStringLiteral("Busy"), JobState::Running));
    EXPECT_EQ(enabled(), std::pair(true, false));

    Jobs().CancelAllCommand()->Execute();
    ASSERT_TRUE(RowReaches(QStringLiteral("Busy"), JobState::Cancelled));
    EXPECT_EQ(enabled(), std::pair(false, true));

    Jobs().ClearFinishedCommand()->Execute();
    EXPECT_EQ(enabled(), std::pair(false, false));
}

TEST_F(JobsPageTest, TheSelectedJobShowsItsLogAndReadsItAgainWhenItFinishes)
{
    Start(QStringLiteral("block:a"), QStringLiteral("Logged"));
    ASSERT_TRUE(RowReaches(QStringLiteral("Logged"), JobState::Running));
    Started(QStringLiteral("block:a")).Log(QStringLiteral("first step"));
    // The log is read when the row is selected, not followed while the job runs: wait until it is stored.
    const QUuid id = Row(QStringLiteral("Logged"))->Id();
    // Asks the store and not the page, so a test can tell a line that is not yet written from one
    // the page does not show.
    const auto stored = [&] { return fixture.Context->JobStore()->GetLog(id); };
    ASSERT_TRUE(ProcessUntil([&] { return stored().size() == 2; })); // the queue's own "Started" line first
    Jobs().SetSelectedJob(Row(QStringLiteral("Logged")));
    ASSERT_TRUE(ProcessUntil([&] { return Jobs().LogLines().size() == 2; }));
    // Index 0 is the queue's own line, so the job's first message is at index 1.
    EXPECT_TRUE(Jobs().LogLines().at(1).endsWith(QStringLiteral(" first step")));
    // A line is the time as two digits each for hours, minutes and seconds, then a space and the
    // message. The time depends on the clock, so only its shape is checked.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d ")).match(Jobs().LogLines().at(1)).hasMatch());

    Started(QStringLiteral("block:a")).Log(QStringLiteral("second step"));
    ASSERT_TRUE(ProcessUntil([&] { return stored().size() == 3; }));
    // Gives the page a chance to pick up the new line, without which the check below would pass
    // too easily.
    QCoreApplication::processEvents();
    EXPECT_EQ(Jobs().LogLines().size(), 2) << "not followed while the job runs";
    handler->Release(QStringLiteral("block:a"));
    // Finishing the job triggers the second read. The size is a lower bound because the queue may
    // add a line of its own at the end.
    ASSERT_TRUE(ProcessUntil([&] { return Jobs().LogLines().size() >= 3; }));
    EXPECT_TRUE(Jobs().LogLines().at(2).endsWith(QStringLiteral(" second step")));

    Jobs().SetSelectedJob(nullptr);
    EXPECT_TRUE(Jobs().LogLines().isEmpty());
}

// Both reads run on the pool and may finish in either order; only the row still selected is shown.
TEST_F(JobsPageTest, ALateLogOfARowNoLongerSelectedIsDropped)
{
    // Both jobs are held, so both need a place to run at the same time.
    Queue().SetMaxConcurrency(4);
    Start(QStringLiteral("block:a"), QStringLiteral("A"));
    Start(QStringLiteral("block:b"), QStringLiteral("B"));
    ASSERT_TRUE(RowReaches(QStringLiteral("A"), JobState::Running));
    ASSERT_TRUE(RowReaches(QStringLiteral("B"), JobState::Running));
    Started(QStringLiteral("block:a")).Log(QStringLiteral("only in A"));
    Started(QStringLiteral("block:b")).Log(QStringLiteral("only in B"));
    // Both logs are stored in full before any read begins. Each has two lines, so the size cannot
    // tell them apart and the check below has to look at the text.
    for (const QString &name : {QStringLiteral("A"), QStringLiteral("B")}) {
        const QUuid id = Row(name)->Id();
        ASSERT_TRUE(ProcessUntil([&] { return fixture.Context->JobStore()->GetLog(id).size() == 2; }));
    }

    // The order in which the two reads finish is up to the pool, so one round could pass by luck.
    for (int round = 0; round < 20; ++round) {
        Jobs().SetSelectedJob(Row(QStringLiteral("A")));
        Jobs().SetSelectedJob(Row(QStringLiteral("B")));
        ASSERT_TRUE(ProcessUntil([&] { return Jobs().LogLines().size() == 2; }));
        // The wait ends when the pool is idle, or after a second. A read that has finished may
        // still have its result waiting in the event loop, which is why Settle has to come after
        // this and not before.
        QThreadPool::globalInstance()->waitForDone(1000); // the other read, wherever it is
        Settle();
        ASSERT_EQ(Jobs().LogLines().size(), 2);
        EXPECT_TRUE(Jobs().LogLines().at(1).endsWith(QStringLiteral(" only in B")));
        // Empties the lines, so that the next round cannot take the two lines of this one for its
        // own.
        Jobs().SetSelectedJob(nullptr);
    }
}

TEST_F(JobsPageTest, ALanguageSwitchRewritesEveryRowWithoutAnUpdate)
{
    // Applied by hand, so no queue update can arrive and rewrite the texts in place of the
    // language switch.
    Jobs().Apply(Snapshot(JobState::Queued));
    JobItemViewModel *row = Jobs().Jobs()->At(0);
    int textChanges = 0;
    QObject::connect(row, &JobItemViewModel::TextsChanged, [&] { ++textChanges; });
    Localizer::Current().SetCulture(QStringLiteral("qps-ploc"));
    EXPECT_EQ(textChanges, 1);
    EXPECT_NE(row->StateText(), QStringLiteral("Queued"));
    // Going back shows that the text is looked up again at each switch. The row object is the same
    // throughout.
    Localizer::Current().SetCulture(QStringLiteral("en"));
    EXPECT_EQ(row->StateText(), QStringLiteral("Queued"));
}

TEST_F(JobsPageTest, AnInterruptedJobComesBackAfterARestartAsTheQueueRecoversIt)
{
    Start(QStringLiteral("block:r"), QStringLiteral("Long job"));
    ASSERT_TRUE(RowReaches(QStringLiteral("Long job"), JobState::Running));
    Started(QStringLiteral("block:r")).ReportProgress(0.3);

    // Restart also puts a new handler in place. From here on handler means that one, which has no
    // record of the first run, so HasStarted can turn true only when the job begins again.
    Restart();
    EXPECT_TRUE(Jobs().IsEmpty()) << "recovery runs after the window opened";
    // Neither Open nor Restart recovers jobs, so the test has to ask for it. Until then the page
    // stays empty, although the data root still holds the unfinished job.
    EXPECT_EQ(AwaitInTest(fixture.Context->RecoverJobsAsync({})), 1);
    ASSERT_TRUE(ProcessUntil([&] { return handler->HasStarted(QStringLiteral("block:r")); }));
    ASSERT_TRUE(RowReaches(QStringLiteral("Long job"), JobState::Running));
    handler->Release(QStringLiteral("block:r"));
    ASSERT_TRUE(RowReaches(QStringLiteral("Long job"), JobState::Completed));
}

} // namespace
