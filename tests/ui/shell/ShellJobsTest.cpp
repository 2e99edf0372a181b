/*
 * Runs the shell view model over a real job queue and checks its job summary, progress, notices,
 * cancel-all command and close question. Scripted "block:" jobs hold until the test releases them,
 * which keeps the number of running jobs fixed while it looks. The shell hears of queue changes
 * through the event loop, so tests first wait for the count they expect and then compare texts.
 * Confirmations go to a fake dialog service with a preset answer, and toasts expire through the
 * manual timer.
 */
#include "ui/shell/ShellViewModel.h"

#include "platform/core/Errors.h"
#include "platform/jobs/JobQueue.h"
#include "platform/localization/Localizer.h"
#include "platform/localization/StringTable.h"
#include "tests/platform/jobs/JobTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/shell/ShellDoubles.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellCommand.h"

#include <gtest/gtest.h>

using namespace quorin::ui::shell;
using quorin::jobs::JobDefinition;
using quorin::localization::Localizer;
using vellix::testing::AwaitInTest;
using vellix::testing::ContextFixture;
using vellix::testing::FakeDialogService;
using vellix::testing::ManualTimer;
using vellix::testing::ProcessUntil;
using vellix::testing::ScriptedHandler;

namespace {

// A job kind that fails without saying why.
class SilentFailure : public quorin::jobs::IJobHandler
{
public:
    // Jobs are matched to a handler by this text, so it must equal the kind that the test passes
    // to Start().
    QString Kind() const override { return QStringLiteral("test.silent"); }
    bool SupportsPause() const override { return false; }
    QCoro::Task<> ExecuteAsync(quorin::jobs::JobContext) override
    {
        // The empty text gives a failure without a reason. The unreachable co_return makes this a
        // coroutine, so the exception ends up in the task and not in the caller.
        throw quorin::core::InvalidDataException(QString());
        co_return;
    }
};

// The shell over a composition root whose queue runs real jobs of the scripted kind "test".
class ShellJobsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fixture.Root.isValid());
        // The handlers have to be in the module before Create() hands it to the context. Sharing
        // ownership lets the test go on steering the scripted one.
        fixture.Module->Handlers = {handler, std::make_shared<SilentFailure>()};
        fixture.Create();
        fixture.Context->SetDialogs(desktop);
        // Blocked jobs hold their places, so the tests with two of them need room for both at
        // once. With a limit of 1 the second would not start and AwaitRunning(2) would fail.
        Jobs().SetMaxConcurrency(4);
        Localizer::Current().SetCulture(QStringLiteral("en"));
        shell = std::make_unique<ShellViewModel>(*fixture.Context, vellix::testing::TestFooterPages(), timer.Call());
    }

    void TearDown() override
    {
        // Cancelling and releasing lets the blocked jobs end; without that the wait below could
        // not reach zero. The shell goes next, and the queue is shut down last, while the context
        // that holds it still exists.
        Jobs().CancelAll();
        handler->ReleaseAll();
        EXPECT_TRUE(ProcessUntil([this] { return Jobs().ActiveCount() == 0; }));
        shell.reset();
        AwaitInTest(fixture.Context->ShutdownJobsAsync());
    }

    // Usable only once SetUp has created the context.
    [[nodiscard]] quorin::jobs::JobQueue &Jobs() const { return *fixture.Context->Jobs(); }

    // Queues a scripted job ("block:…", "quick:…", "fail:…") under a display name.
    QUuid Start(const QString &payload, const QString &name, std::optional<QString> outputFolder = std::nullopt,
                const QString &kind = QStringLiteral("test"))
    {
        JobDefinition job(kind, name, payload);
        // A missing folder and an empty one are different inputs, so the optional is passed on
        // unchanged.
        job.OutputFolder = std::move(outputFolder);
        return Jobs().Enqueue(job);
    }

    // Runs the event loop until every update the queue has announced has reached the shell.
    void AwaitShell(int activeJobs)
    {
        // The count can change before the rest of an update has been delivered, so one more pass
        // over the event loop follows.
        EXPECT_TRUE(ProcessUntil([&] { return shell->ActiveJobCount() == activeJobs; }));
        QCoreApplication::processEvents();
    }

    // Waits for the handler to start the jobs and then for the shell to count them, as the second
    // can lag behind the first. A failed assertion leaves only this helper, and the test itself
    // goes on.
    void AwaitRunning(int jobs)
    {
        ASSERT_TRUE(ProcessUntil([&] { return handler->StartedCount() == static_cast<std::size_t>(jobs); }));
        AwaitShell(jobs);
    }

    ShellCommand &Command(const QString &id) const
    {
        for (ShellCommand *command : shell->Commands()) {
            if (command->Id() == id) {
                return *command;
            }
        }
        // An unknown id throws, which fails the test with a message; a reference leaves no null to
        // return.
        throw std::runtime_error("no such command");
    }

    std::shared_ptr<ScriptedHandler> handler = std::make_shared<ScriptedHandler>();
    ContextFixture fixture;
    std::shared_ptr<FakeDialogService> desktop = std::make_shared<FakeDialogService>();
    // Declared before the shell, which schedules through it and so must be destroyed first.
    ManualTimer timer;
    std::unique_ptr<ShellViewModel> shell;
};

TEST_F(ShellJobsTest, TheSummaryCountsUnfinishedJobsAndAveragesTheirProgress)
{
    EXPECT_EQ(shell->ActiveJobCount(), 0);
    EXPECT_FALSE(shell->HasActiveJobs());
    EXPECT_EQ(shell->OverallJobProgress(), 0.0);
    EXPECT_EQ(shell->JobsSummaryText(), QStringLiteral("No active jobs"));

    // All three signals write into one list, so their order relative to each other can be checked.
    QStringList changes;
    QObject::connect(shell.get(), &ShellViewModel::HasActiveJobsChanged, [&] { changes.append("HasActiveJobs"); });
    QObject::connect(shell.get(), &ShellViewModel::JobsSummaryTextChanged, [&] { changes.append("JobsSummaryText"); });
    QObject::connect(shell.get(), &ShellViewModel::ActiveJobCountChanged, [&] { changes.append("ActiveJobCount"); });
    Start(QStringLiteral("block:a"), QStringLiteral("Merge"));
    Start(QStringLiteral("block:b"), QStringLiteral("Split"));
    AwaitRunning(2);
    EXPECT_TRUE(shell->HasActiveJobs());
    EXPECT_EQ(shell->JobsSummaryText(), QStringLiteral("2 jobs running"));
    ASSERT_FALSE(changes.isEmpty());
    // How many updates arrive depends on timing, so only the pattern is fixed: one update gives 3
    // entries, two give 6, each group in the same order.
    ASSERT_EQ(changes.size() % 3, 0);
    for (qsizetype i = 0; i < changes.size(); i += 3) {
        EXPECT_EQ(changes.mid(i, 3), (QStringList{"HasActiveJobs", "JobsSummaryText", "ActiveJobCount"}));
    }

    // Jobs report fractions and the shell shows a percentage: the mean of 0.5 and 0.2 is 0.35,
    // shown as 35.
    handler->ContextOf(QStringLiteral("block:a")).ReportProgress(0.5);
    handler->ContextOf(QStringLiteral("block:b")).ReportProgress(0.2);
    // The tolerant comparison absorbs rounding in the mean. It is relative and does not work
    // against zero, so the idle value is compared exactly.
    EXPECT_TRUE(ProcessUntil([&] { return qFuzzyCompare(shell->OverallJobProgress(), 35.0); }));

    // A finished job leaves the mean: only the other one's progress counts.
    handler->Release(QStringLiteral("block:a"));
    AwaitShell(1);
    EXPECT_EQ(shell->JobsSummaryText(), QStringLiteral("1 job running"));
    // Had the finished job still counted as 100, the mean would be (100 + 20) / 2 = 60.
    EXPECT_TRUE(qFuzzyCompare(shell->OverallJobProgress(), 20.0)) << shell->OverallJobProgress();

    handler->Release(QStringLiteral("block:b"));
    AwaitShell(0);
    EXPECT_FALSE(shell->HasActiveJobs());
    // With no unfinished job there is nothing to average, and the value returns to 0 instead of
    // keeping the last mean.
    EXPECT_EQ(shell->OverallJobProgress(), 0.0);
    EXPECT_EQ(shell->JobsSummaryText(), QStringLiteral("No active jobs"));
}

TEST_F(ShellJobsTest, AFinishedJobLeavesTheNoticeOfItsOutcome)
{
    struct Case {
        const char *Name;
        QString Payload;
        QString Kind;
        std::optional<QString> OutputFolder;
        NotificationSeverity Severity;
        QString Title;
        QString Message;
        QString Announcement;
        bool OpensFolder;
    };
    const QString folder = fixture.Root.filePath(QStringLiteral("out"));
    // The announcement joins severity, title and message, as in "Error: Job failed: Merge. boom";
    // with no message the ". " is left out as well. Only a folder with a name gives the notice an
    // action, so null and empty folders behave alike.
    const Case cases[] = {
        {"Failed", "fail:x", "test", std::nullopt, NotificationSeverity::Error, "Job failed: Merge", "boom",
         "Error: Job failed: Merge. boom", false},
        {"FailedWithoutReason", "silent", "test.silent", std::nullopt, NotificationSeverity::Error, "Job failed: Merge",
         "", "Error: Job failed: Merge", false},
        {"CompletedIntoAFolder", "quick:x", "test", folder, NotificationSeverity::Success, "Job completed", "Merge",
         "Success: Job completed. Merge", true},
        {"CompletedWithAnEmptyFolder", "quick:y", "test", QString(), NotificationSeverity::Success, "Job completed",
         "Merge", "Success: Job completed. Merge", false},
        {"CompletedWithoutFolder", "quick:z", "test", std::nullopt, NotificationSeverity::Success, "Job completed",
         "Merge", "Success: Job completed. Merge", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Notices pile up over the loop, so each case is measured against the count it started
        // with.
        const int before = shell->Notifications()->Count();
        Start(c.Payload, QStringLiteral("Merge"), c.OutputFolder, c.Kind);
        ASSERT_TRUE(ProcessUntil([&] { return shell->Notifications()->Count() > before; }));
        QCoreApplication::processEvents();
        // The wait ends at the first new notice. After one more pass over the event loop the count
        // must be exactly one higher, which catches a second notice for the same job.
        ASSERT_EQ(shell->Notifications()->Count(), before + 1);
        // Notices are listed newest first, so index 0 belongs to this case.
        NotificationItem *item = shell->Notifications()->At(0);
        EXPECT_EQ(item->Severity(), c.Severity);
        EXPECT_EQ(item->Title(), c.Title);
        EXPECT_EQ(item->Message(), c.Message);
        EXPECT_EQ(shell->Announcement(), c.Announcement);
        EXPECT_EQ(item->HasActions(), c.OpensFolder);
        if (c.OpensFolder) {
            // The action's command is called by name through the meta-object, as QML would do it.
            QMetaObject::invokeMethod(item->Actions()[0].Command, "execute");
            QCoreApplication::processEvents();
            // Exactly one entry is right for the whole loop, because a single case opens a folder.
            EXPECT_EQ(desktop->OpenedFolders, QStringList{folder});
        }
        // Failures leave the screen too; the notification centre keeps every outcome.
        timer.Advance(ShellViewModel::LongToastDuration);
        EXPECT_FALSE(shell->Toasts()->Contains(item));
        EXPECT_TRUE(shell->Notifications()->Contains(item));
    }
}

TEST_F(ShellJobsTest, CancelAllCommandAsksFirstThenEndsEveryJobWithoutNotices)
{
    QStringList ids;
    for (const ShellCommand *command : shell->Commands()) {
        ids.append(command->Id());
    }
    // The position matters as well as the presence: the command comes directly after app.about.
    EXPECT_EQ(ids.indexOf(QStringLiteral("jobs.cancelAll")), ids.indexOf(QStringLiteral("app.about")) + 1);
    EXPECT_EQ(Command(QStringLiteral("jobs.cancelAll")).Title(), QStringLiteral("Cancel all jobs"));
    // The command has no default gesture, so running jobs cannot be ended by a stray key press.
    EXPECT_TRUE(Command(QStringLiteral("jobs.cancelAll")).GestureText().isEmpty());

    Start(QStringLiteral("block:a"), QStringLiteral("Merge"));
    Start(QStringLiteral("block:b"), QStringLiteral("Split"));
    AwaitRunning(2);
    // Declined, or with no dialog service to ask: the jobs run on.
    desktop->ConfirmAnswer = false;
    // The command only starts the question; its answer is handled by the event loop, so events are
    // processed before the result is read.
    Command(QStringLiteral("jobs.cancelAll")).TryExecute();
    QCoreApplication::processEvents();
    EXPECT_EQ(desktop->ConfirmMessages,
        QStringList {"2 jobs are running. They will be stopped and their unfinished work discarded."});
    EXPECT_EQ(desktop->ConfirmTexts.last(), QStringLiteral("Cancel all jobs?|Cancel all jobs|Keep running"));
    fixture.Context->SetDialogs(nullptr);
    Command(QStringLiteral("jobs.cancelAll")).TryExecute();
    QCoreApplication::processEvents();
    // Both attempts, the declined one and the one without a dialog service, must have left the two
    // jobs alone.
    EXPECT_EQ(Jobs().ActiveCount(), 2);

    fixture.Context->SetDialogs(desktop);
    desktop->ConfirmAnswer = true;
    Command(QStringLiteral("jobs.cancelAll")).TryExecute();
    AwaitShell(0);
    // The queue still lists jobs that have ended, so their final state shows that they were
    // cancelled and did not complete or fail.
    for (const quorin::jobs::JobSnapshot &job : Jobs().Snapshot()) {
        EXPECT_EQ(job.State, quorin::jobs::JobState::Cancelled);
    }
    // The user asked for this outcome, so it leaves no notice, unlike a job that completes or
    // fails.
    EXPECT_EQ(shell->Notifications()->Count(), 0);

    // With nothing running there is nothing to lose, and no question.
    desktop->ConfirmMessages.clear();
    Command(QStringLiteral("jobs.cancelAll")).TryExecute();
    QCoreApplication::processEvents();
    EXPECT_TRUE(desktop->ConfirmMessages.isEmpty());
}

TEST_F(ShellJobsTest, ClosingAsksWhileJobsRunAndReturnsTheAnswer)
{
    EXPECT_TRUE(AwaitInTest(shell->CanCloseAsync()));
    EXPECT_TRUE(desktop->ConfirmMessages.isEmpty()); // nothing runs: no question

    struct Case {
        const char *Name;
        int Jobs;
        bool Answer;
        QString Message;
    };
    const Case cases[] = {
        {"OneJobStays", 1, false,
         "1 job is still running. It will be stopped and resumed the next time you start the application."},
        {"TwoJobsStay", 2, false,
         "2 jobs are still running. They will be stopped and resumed the next time you start the application."},
        {"TwoJobsExitAnyway", 2, true,
         "2 jobs are still running. They will be stopped and resumed the next time you start the application."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Jobs carry over between cases: the first starts block:0, the second adds block:1 and the
        // third adds none. The loop processes no events, so it relies on a job counting as active
        // from the moment it is queued.
        while (Jobs().ActiveCount() < c.Jobs) {
            Start(QStringLiteral("block:%1").arg(Jobs().ActiveCount()), QStringLiteral("Job"));
        }
        desktop->ConfirmAnswer = c.Answer;
        desktop->ConfirmMessages.clear();
        // The answer comes back unchanged. A yes only permits the close and stops no job by
        // itself.
        EXPECT_EQ(AwaitInTest(shell->CanCloseAsync()), c.Answer);
        EXPECT_EQ(desktop->ConfirmMessages, QStringList{c.Message});
        // The texts are not cleared between cases, so the latest entry is the one to compare.
        EXPECT_EQ(desktop->ConfirmTexts.last(), QStringLiteral("Jobs are still running|Exit anyway|Cancel"));
    }

    // Without a dialog service nobody can agree, so the window stays.
    fixture.Context->SetDialogs(nullptr);
    // The two jobs of the last case are still active here; with none running the answer would be
    // true, as at the start of the test.
    EXPECT_FALSE(AwaitInTest(shell->CanCloseAsync()));
}

TEST_F(ShellJobsTest, ANewTextTableRenamesTheSummaryBeforeTheTitle)
{
    QStringList changes;
    QObject::connect(shell.get(), &ShellViewModel::JobsSummaryTextChanged, [&] { changes.append("JobsSummaryText"); });
    QObject::connect(shell.get(), &ShellViewModel::TaglineChanged, [&] { changes.append("Tagline"); });
    QObject::connect(shell.get(), &ShellViewModel::WindowTitleChanged, [&] { changes.append("WindowTitle"); });
    // A new table for the current language takes effect at once: the signals are checked without
    // processing events, and each must have fired exactly once.
    Localizer::Current().AddTables({quorin::localization::StringTable::Parse(
        QStringLiteral("en"), QStringLiteral(R"({"jobs.none": "Idle"})"))});
    EXPECT_EQ(changes, (QStringList{"JobsSummaryText", "Tagline", "WindowTitle"}));
    EXPECT_EQ(shell->JobsSummaryText(), QStringLiteral("Idle"));
    // The localizer is shared by the whole process, so the usual text is put back for the tests
    // that expect "No active jobs".
    Localizer::Current().AddTables({quorin::localization::StringTable::Parse(
        QStringLiteral("en"), QStringLiteral(R"({"jobs.none": "No active jobs"})"))});
}

} // namespace
