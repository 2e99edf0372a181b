/*
 * Builds whole application contexts over a temporary data root and checks what they do from
 * creation to disposal: folders, log, session marker, database rows, settings and language
 * changes. A ContextFixture holds the root, the module and the context; tests act on the context,
 * then dispose or reset it and look at what is left on disk. Where two instances matter, a second
 * context is created on the same root with its own role. Tests that touch the job queue wait for
 * its shutdown before the context goes away.
 */
#include "ui/hosting/QuorinContext.h"

#include "platform/core/AppPaths.h"

#include "platform/core/diagnostics/CrashMonitor.h"
#include "platform/core/filesystem/WorkFolder.h"
#include "platform/core/settings/AppSettings.h"
#include "platform/jobs/JobQueue.h"
#include "platform/localization/Localizer.h"
#include "platform/localization/StringTable.h"
#include "platform/storage/SettingsService.h"
#include "platform/storage/SqliteJobStore.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/shell/ShellDoubles.h"
#include "ui/services/NullDialogService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

using quorin::ui::hosting::InstanceRole;
using quorin::ui::hosting::QuorinContext;
using vellix::testing::ContextFixture;

namespace {

// A file that cannot be opened is only a non-fatal failure: the test goes on with an empty string.
// Trimming removes the line break, so that callers can compare the end of the line with endsWith.
QString FirstLine(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readLine()).trimmed();
}

// Asks the context for its root, so it can be called only between the fixture's Create and the
// reset of its Context. A test whose start fails has to build this path itself.
QString Marker(const ContextFixture &fixture)
{
    return fixture.Context->Paths().Root() + QStringLiteral("/session.marker");
}

TEST(QuorinContextTest, CreatesTheDataTreeAndLogsItsFirstLine)
{
    ContextFixture fixture;
    fixture.Create();
    QuorinContext &context = *fixture.Context;
    // The context does not use the given folder directly: it adds a subfolder named after the
    // product id, which keeps products on one root apart.
    const QString root = fixture.Root.path() + QStringLiteral("/test-product");
    EXPECT_EQ(context.Paths().Root(), root);
    for (const QString &folder : {context.Paths().Data(), context.Paths().Logs(), context.Paths().Temp(),
             context.Paths().Backups(), context.Paths().Recovery(), context.Paths().History()}) {
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    }
    EXPECT_EQ(context.DatabaseOutcome(), quorin::storage::DatabaseOpenOutcome::Created);
    EXPECT_TRUE(QFileInfo::exists(context.Paths().DatabaseFile()));
    EXPECT_TRUE(QFileInfo::exists(Marker(fixture)));
    EXPECT_EQ(&context.Dialogs(), &quorin::ui::services::NullDialogService::Instance());
    EXPECT_EQ(context.Shell(), nullptr);
    EXPECT_EQ(context.Localizer().Get(QStringLiteral("status.ready")), QStringLiteral("Ready"));
    // Goes through Qt's own logging rather than the context's loggers, to prove that such messages
    // end up in the same log file. It must come before Dispose, which closes the writer.
    qWarning("a message of Qt's own");

    context.Dispose(); // closes the log writer, so the file is complete
    const QString log = context.Paths().Logs() + QStringLiteral("/test-product.log");
    // Compares only the end of the line, so that whatever the logger puts before the message does
    // not matter.
    EXPECT_TRUE(FirstLine(log).endsWith(QStringLiteral("Starting Testix 2.5.1"))) << FirstLine(log).toStdString();
    QFile logFile(log);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(logFile.readAll().contains("[WRN] Qt: a message of Qt's own"));
    EXPECT_FALSE(QFileInfo::exists(Marker(fixture))); // a clean end of the session

    // Work still finishing after the end may ask for a logger: it gets one that writes nothing.
    const qint64 written = QFileInfo(log).size();
    // The size was taken after Dispose, so equal sizes mean that the late logger added nothing to
    // the finished file.
    context.CreateLogger(QStringLiteral("Late"))->Information(u"after the end");
    EXPECT_EQ(QFileInfo(log).size(), written);
}

TEST(QuorinContextTest, WithoutAModuleNothingIsCreated)
{
    QTemporaryDir root;
    // The missing module must be rejected before the first folder is made, which is why the root
    // is checked for being empty afterwards.
    EXPECT_THROW(
        (void)QuorinContext::Create(nullptr, root.path(), InstanceRole::Primary), quorin::core::ArgumentNullException);
    EXPECT_TRUE(QDir(root.path()).isEmpty());
}

// A start that fails for a reason it can name (here a database that cannot be opened) is logged with
// that reason and ends its session normally: the next start must not report it as a crash.
TEST(QuorinContextTest, AFailedStartIsLoggedAndEndsTheSessionCleanly)
{
    ContextFixture fixture;
    // Create is going to throw, so there is no context to ask for paths. Using the same product id
    // and root as the fixture gives the same locations.
    const quorin::core::AppPaths paths(fixture.Module->Product().Id, fixture.Root.path());
    // Makes a directory with the database file's own name, parents included. SQLite cannot open a
    // directory as a database, so the start fails after the paths are known but before the context
    // exists.
    ASSERT_TRUE(QDir().mkpath(paths.DatabaseFile())); // a folder where the database file belongs

    EXPECT_THROW(fixture.Create(), std::exception);

    EXPECT_FALSE(QFileInfo::exists(paths.Root() + QStringLiteral("/session.marker")));
    // Counts files only, and a crash folder that was never created passes as empty too.
    EXPECT_TRUE(QDir(paths.Root() + QStringLiteral("/crashes")).isEmpty(QDir::Files));
    QFile log(paths.Logs() + QStringLiteral("/test-product.log"));
    // Nobody disposed a context here, so the failed start itself must have written its reason to
    // the file before the exception came out.
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("[CRT] Startup: Start-up failed")) << text.toStdString();
}

// A second launch whose hand-off failed runs beside the first one on the same data root: it must not take
// over or end the first one's crash session.
TEST(QuorinContextTest, ASecondaryInstanceLeavesTheSessionMarkerAlone)
{
    ContextFixture first;
    first.Create(InstanceRole::Primary);
    const QString marker = Marker(first);
    QFile file(marker);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Keeps the marker's exact bytes: a second instance that removed and rewrote the file would
    // leave it in place, and only the comparison of contents could show it. The file is closed so
    // that the same QFile can be opened again below.
    const QByteArray written = file.readAll();
    file.close();

    auto second = QuorinContext::Create(first.Module, first.Root.path(), InstanceRole::Secondary);
    // The first instance is still running and its marker lies on disk. The second one must not
    // take that marker for the trace of a crash.
    EXPECT_FALSE(second->CrashMonitor().PreviousSessionCrashed());
    second->Dispose();
    ASSERT_TRUE(QFileInfo::exists(marker));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), written);
    file.close();

    // The marker goes when the primary instance that owns the session ends, not earlier.
    first.Context->Dispose();
    EXPECT_FALSE(QFileInfo::exists(marker));
}

// A job left running by a run that ended: only the instance holding the lock may recover (cancel and retry) it.
TEST(QuorinContextTest, OnlyThePrimaryInstanceRecoversUnfinishedJobs)
{
    ContextFixture first;
    first.Create(InstanceRole::Primary);
    // A store of the test's own on the first context's database, so that a job row can be planted
    // and read back without passing through the job queue.
    quorin::storage::SqliteJobStore store(first.Context->Database());
    quorin::jobs::JobSnapshot running;
    running.Id = QUuid::createUuid();
    running.Definition.Kind = QStringLiteral("test.kind");
    running.Definition.DisplayName = QStringLiteral("Left running");
    running.State = quorin::jobs::JobState::Running;
    running.CreatedAt = QDateTime::currentDateTimeUtc();
    running.StartedAt = running.CreatedAt;
    store.Save(running);
    // False in two cases: the job is no longer among the unfinished ones, or it is there in
    // another state than Running. Both mean that somebody has recovered it.
    const auto stillRunning = [&store, &running] {
        for (const quorin::jobs::JobSnapshot &job : store.LoadUnfinished()) {
            if (job.Id == running.Id) {
                return job.State == quorin::jobs::JobState::Running;
            }
        }
        return false;
    };

    auto second = QuorinContext::Create(first.Module, first.Root.path(), InstanceRole::Secondary);
    // The secondary instance reports zero recovered jobs, and the check that follows proves that
    // the row was left untouched, not just left out of the count.
    EXPECT_EQ(vellix::testing::AwaitInTest(second->RecoverJobsAsync({})), 0);
    EXPECT_TRUE(stillRunning());
    vellix::testing::AwaitInTest(second->ShutdownJobsAsync());
    second->Dispose();

    (void)vellix::testing::AwaitInTest(first.Context->RecoverJobsAsync({})); // its kind has no handler: it fails
    EXPECT_FALSE(stillRunning());
    vellix::testing::AwaitInTest(first.Context->ShutdownJobsAsync());
}

TEST(QuorinContextTest, HousekeepingRemovesOldFinishedJobsOnly)
{
    ContextFixture fixture;
    fixture.Create(InstanceRole::Primary);
    quorin::storage::SqliteJobStore store(fixture.Context->Database());
    // Plants a job of the given state and age and returns its id. CreatedAt is set back by
    // daysAgo, and one log line is added so that the test can see whether a job's log is removed
    // with it.
    const auto save = [&store](quorin::jobs::JobState state, int daysAgo) {
        quorin::jobs::JobSnapshot job;
        job.Id = QUuid::createUuid();
        job.Definition.Kind = QStringLiteral("test.kind");
        job.State = state;
        job.CreatedAt = QDateTime::currentDateTimeUtc().addDays(-daysAgo);
        store.Save(job);
        store.AppendLog(job.Id, QStringLiteral("a line"));
        return job.Id;
    };
    // Three jobs separate the two conditions: finished 40 days ago by its date, finished but only
    // 3 days old, and 40 days old but still queued. Only the first is both old and finished, so
    // only that one may go. The exact age limit is not pinned down here; it just has to lie
    // between 3 and 40 days.
    const QUuid oldDone = save(quorin::jobs::JobState::Completed, 40);
    const QUuid recentDone = save(quorin::jobs::JobState::Failed, 3);
    const QUuid oldQueued = save(quorin::jobs::JobState::Queued, 40);

    vellix::testing::AwaitInTest(fixture.Context->MaintainDatabaseAsync());

    QList<QUuid> kept;
    for (const quorin::jobs::JobSnapshot &job : store.LoadHistory(100)) {
        kept.append(job.Id);
    }
    EXPECT_FALSE(kept.contains(oldDone));
    // Removing the job row alone is not enough: its log lines must be gone as well.
    EXPECT_TRUE(store.GetLog(oldDone).isEmpty());
    EXPECT_TRUE(kept.contains(recentDone));
    EXPECT_TRUE(kept.contains(oldQueued));
    vellix::testing::AwaitInTest(fixture.Context->ShutdownJobsAsync());
}

TEST(QuorinContextTest, TheJobQueueFollowsTheConcurrencySetting)
{
    ContextFixture fixture;
    fixture.Create();
    quorin::core::settings::AppSettings settings = fixture.Context->Settings().Load();
    // The expected number comes from the settings, not from a literal, so the test holds whatever
    // the default is.
    EXPECT_EQ(fixture.Context->Jobs()->MaxConcurrency(), settings.EffectiveMaxConcurrentJobs());
    settings.MaxConcurrentJobs = 5;
    fixture.Context->Settings().Save(settings);
    // No events are processed between the save and this check, so the queue must have taken over
    // the new limit by the time Save returns.
    EXPECT_EQ(fixture.Context->Jobs()->MaxConcurrency(), 5);
    vellix::testing::AwaitInTest(fixture.Context->ShutdownJobsAsync());
}

TEST(QuorinContextTest, FilesWaitForTheFirstListenerOnly)
{
    ContextFixture fixture;
    fixture.Create();
    QuorinContext &context = *fixture.Context;
    // Nobody listens yet, so both requests have to be kept by the context until the first
    // subscription.
    context.RequestOpenFiles({QStringLiteral("/a.pdf")});
    context.RequestOpenFiles({QStringLiteral("/b.pdf"), QStringLiteral("/c.pdf")});
    QObject first;
    QObject second;
    QList<QStringList> firstGot;
    QList<QStringList> secondGot;
    context.SubscribeOpenFiles(&first, [&firstGot](const QStringList &paths) { firstGot.append(paths); });
    context.SubscribeOpenFiles(&second, [&secondGot](const QStringList &paths) { secondGot.append(paths); });
    // The two early requests arrive as one call, with the paths in the order they were requested.
    // Handing them over empties the waiting list, so the second listener gets nothing from it.
    EXPECT_EQ(firstGot, (QList<QStringList> {{"/a.pdf", "/b.pdf", "/c.pdf"}}));
    EXPECT_TRUE(secondGot.isEmpty());
    context.RequestOpenFiles({QStringLiteral("/d.pdf")});
    // With listeners present a request reaches both at once: the first now has two calls, the
    // early batch and this one, while the second has its first.
    EXPECT_EQ(firstGot.size(), 2);
    EXPECT_EQ(secondGot, (QList<QStringList> {{"/d.pdf"}}));
}

TEST(QuorinContextTest, ARequestedWipeDeletesTheDataRootAtDisposal)
{
    ContextFixture fixture;
    fixture.Create();
    // Copied now, because the context that knows the path is destroyed before the path is checked.
    const QString root = fixture.Context->Paths().Root();
    fixture.Context->RequestDataWipe();
    // Dispose is not called by the test, so destroying the context has to carry out the requested
    // wipe by itself.
    fixture.Context.reset();
    EXPECT_FALSE(QFileInfo::exists(root));
}

// Settings are saved from background threads too; the new language must still be announced on the UI
// thread, where views listen.
TEST(QuorinContextTest, ALanguageSavedOnAnotherThreadIsAppliedOnTheUiThread)
{
    ContextFixture fixture;
    fixture.Create();
    quorin::localization::Localizer &localizer = fixture.Context->Localizer();
    localizer.AddTables({quorin::localization::StringTable::Parse(
        QStringLiteral("de"), QStringLiteral(R"({"status.ready":"Bereit"})"))});
    // Starts from English, so that saving German below is a real change of language.
    localizer.SetCulture(QStringLiteral("en"));
    QList<QThread *> announcedOn;
    QObject listener;
    // A direct connection runs the lambda on the thread that emits the signal. With a queued one
    // it would run on the listener's thread and hide an announcement made on the wrong thread.
    QObject::connect(
        &localizer, &quorin::localization::Localizer::TextsChanged, &listener,
        [&announcedOn] { announcedOn.append(QThread::currentThread()); }, Qt::DirectConnection);

    quorin::core::settings::AppSettings settings = fixture.Context->Settings().Current();
    settings.Language = QStringLiteral("de");
    // The lambda captures locals by reference; the wait below keeps them alive until the thread
    // has finished with them.
    std::unique_ptr<QThread> saver(QThread::create([&] { fixture.Context->Settings().Save(settings); }));
    saver->start();
    saver->wait();
    // Waiting for a thread does not run this thread's event loop, so the language change is still
    // queued and nothing may have been announced.
    EXPECT_TRUE(announcedOn.isEmpty());
    QCoreApplication::processEvents();
    // Fatal on purpose: first() on an empty list would be invalid.
    ASSERT_FALSE(announcedOn.isEmpty());
    EXPECT_EQ(announcedOn.first(), QCoreApplication::instance()->thread());
    EXPECT_EQ(localizer.Get(QStringLiteral("status.ready")), QStringLiteral("Bereit"));
    localizer.SetCulture(QStringLiteral("en"));
}

} // namespace

namespace {

// A run that ends normally removes its work folder; one that the system ends keeps it, with the records of
// its unsaved changes, and the next start claims it to offer them back.
TEST(QuorinContextTest, TheWorkFolderStaysOnlyWhenTheSystemEndsTheRun)
{
    for (const bool systemEnds : {false, true}) {
        SCOPED_TRACE(systemEnds ? "system ends" : "user closes");
        ContextFixture fixture;
        fixture.Create(InstanceRole::Primary);
        // Taken before disposal, since the path is needed after the context is gone.
        const QString work = fixture.Context->WorkFolder().Path();
        // Plays the record of one tab's unsaved changes. An empty file is enough; its suffix is
        // what marks it as a record.
        QFile record(QDir(work).filePath(QStringLiteral("tab") + QLatin1String(quorin::core::filesystem::WorkFolder::RecordSuffix)));
        ASSERT_TRUE(record.open(QIODevice::WriteOnly));
        record.close();
        if (systemEnds) {
            fixture.Context->KeepWorkForNextStart();
        }
        fixture.Context->Dispose();
        fixture.Context.reset(); // the run's lock goes with it, as with the process
        // The folder must exist exactly when the system ended the run: false in the first pass,
        // true in the second.
        EXPECT_EQ(QFileInfo::exists(work), systemEnds);

        // Starts as primary on the same root, which works only because the earlier context and its
        // lock are gone. It must then find one ended work folder if the system ended the run, and
        // none if the user did.
        auto next = QuorinContext::Create(fixture.Module, fixture.Root.path(), InstanceRole::Primary);
        EXPECT_EQ(next->TakeEndedWork().size(), systemEnds ? 1U : 0U);
        next->Dispose();
    }
}

} // namespace
