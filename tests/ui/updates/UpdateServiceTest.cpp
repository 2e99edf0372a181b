#include "ui/updates/UpdateService.h"

#include "platform/core/AppPaths.h"
#include "platform/localization/Localizer.h"
#include "platform/updates/UpdateChecker.h"
#include "tests/support/FakePkexec.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/ui/Pages/PagesFixture.h"
#include "tests/ui/updates/UpdateTestSite.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/Pages/AboutPageViewModel.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/shell/NotificationItem.h"
#include "ui/updates/UpdateWindowViewModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <gtest/gtest.h>

using quorin::core::updates::InstallChannel;
using quorin::localization::Localizer;
using quorin::ui::updates::UpdateService;
using quorin::ui::updates::UpdateWindowViewModel;
using vellix::testing::AwaitInTest;
using vellix::testing::FakePkexec;
using vellix::testing::RunUntil;
using vellix::testing::ScopedEnvironment;
using vellix::testing::ScriptedWindowHost;
using vellix::testing::UpdateTestSite;

namespace {

// A running "AppImage" (a script) whose update is a script that leaves a mark when it starts.
class RunningAppImage
{
public:
    // The original image exits with status 1 and leaves no mark, so a mark can come from the
    // replacement alone. EXPECT is used because the ASSERT macros return from the function, which
    // a constructor does not allow.
    RunningAppImage()
        : m_path(m_dir.filePath(QStringLiteral("Testix.AppImage")))
        , m_appImage("APPIMAGE", QFile::encodeName(m_path))
    {
        QFile image(m_path);
        EXPECT_TRUE(image.open(QIODevice::WriteOnly));
        image.write("#!/bin/sh\nexit 1\n");
        image.close();
        EXPECT_TRUE(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    [[nodiscard]] QByteArray Replacement() const
    {
        // The script names the mark by its full path, in single quotes, so it works from whatever
        // folder it is started in and with spaces in the path.
        return "#!/bin/sh\necho started > '" + QFile::encodeName(Mark()) + "'\n";
    }
    // Waits for the replacement to have started; it must have kept the image's execute bit to do so.
    [[nodiscard]] bool Relaunched() const
    {
        // The new image runs as a process of its own, so its mark is polled for. The permissions
        // are read after the mark is there, when the file has surely been replaced.
        return RunUntil([this] { return QFileInfo::exists(Mark()); }) && (QFile::permissions(m_path) & QFile::ExeOwner);
    }

private:
    [[nodiscard]] QString Mark() const { return m_dir.filePath(QStringLiteral("relaunched")); }

    // The order of these members matters: the path is made from the folder and the environment
    // value from the path. They are destroyed in reverse, so the folder goes last.
    QTemporaryDir m_dir;
    QString m_path;
    ScopedEnvironment m_appImage;
};

// Adds to the page fixture a feed to offer versions on and a host that records windows and answers
// them from a script.
class UpdateServiceTest : public vellix::testing::PagesTest
{
protected:
    // A service over the fixture's context, owned by it (as start-up makes it) and shown on the about page.
    UpdateService &Service(InstallChannel channel = InstallChannel::LinuxDeb,
        std::optional<QList<QByteArray>> keys = std::nullopt)
    {
        // A bare pointer because the context takes ownership in SetUpdates; the reference returned
        // is valid as long as the context keeps the service.
        auto *service = new UpdateService(*fixture.Context, feed.Checker(channel, std::move(keys)), nullptr);
        fixture.Context->SetUpdates(service);
        return *service;
    }
    // Starts the service and waits for its first check.
    void Start(UpdateService &service)
    {
        service.Start(host);
        // Idle has to be excluded as well as Checking, since the first check may not have begun
        // when Start returns. A timeout ends this helper but not the test that called it.
        ASSERT_TRUE(RunUntil([&] {
            return service.CurrentStatus() != UpdateService::Status::Idle
                && service.CurrentStatus() != UpdateService::Status::Checking;
        }));
    }
    [[nodiscard]] int UpdateNotices() const
    {
        // Counts by title, so notices from other parts of the shell do not disturb the number.
        int count = 0;
        for (int i = 0; i < shell->Notifications()->Count(); ++i) {
            count += shell->Notifications()->At(i)->Title() == QStringLiteral("Update available") ? 1 : 0;
        }
        return count;
    }

    UpdateTestSite feed;
    std::shared_ptr<ScriptedWindowHost> host = std::make_shared<ScriptedWindowHost>();
};

TEST_F(UpdateServiceTest, StatusFollowsEveryCheckAndKeepsTheLastOfferAfterAFailure)
{
    UpdateService &service = Service();
    EXPECT_EQ(service.CurrentStatus(), UpdateService::Status::Idle);
    EXPECT_EQ(service.StatusText(), QStringLiteral("Updates are checked automatically."));
    EXPECT_FALSE(service.CanInstall());

    // 2.5.1 is the version that the tests run as, so offering it means there is nothing newer.
    feed.Offer("2.5.1", false);
    AwaitInTest(service.CheckAsync(false));
    ASSERT_EQ(service.CurrentStatus(), UpdateService::Status::UpToDate);
    ASSERT_TRUE(service.LastChecked());
    // The expected time is taken from the service's own record and not from the clock, so the test
    // cannot fail when a minute passes in between.
    const QString time = Localizer::Current().FormatCulture().toString(service.LastChecked()->time(), QLocale::ShortFormat);
    EXPECT_EQ(service.StatusText(), QStringLiteral("You have the latest version (checked at %1).").arg(time));

    // The feed says "2.9" and the text shows "2.9.0": versions are filled up to three parts for
    // display.
    feed.Offer("2.9", false);
    AwaitInTest(service.CheckAsync(false));
    EXPECT_EQ(service.CurrentStatus(), UpdateService::Status::Available);
    EXPECT_EQ(service.StatusText(), QStringLiteral("Version 2.9.0 is available."));
    EXPECT_TRUE(service.CanInstall());
    const QDateTime checked = *service.LastChecked();

    // Replaces the signature and leaves the offer as it was, so the check gets its answer but
    // fails to verify it.
    feed.Site.Set("/updates.json.sig", vellix::testing::LoopbackHttpServer::Ok("AAAA"));
    AwaitInTest(service.CheckAsync(false));
    EXPECT_EQ(service.CurrentStatus(), UpdateService::Status::Failed);
    EXPECT_EQ(service.StatusText(),
        QStringLiteral("Could not check for updates. The update could not be verified, so it was not installed."));
    // A failed check does not withdraw the offer found earlier, and the time of the last check
    // stays that of the last one that succeeded.
    EXPECT_TRUE(service.CanInstall());
    EXPECT_EQ(service.LastChecked(), checked);

    // A good offer after the failure has to clear the stored error and replace the older version.
    feed.Offer("3.0", true);
    AwaitInTest(service.CheckAsync(false));
    EXPECT_EQ(service.StatusText(), QStringLiteral("Version 3.0.0 is a required update."));
    EXPECT_FALSE(service.LastError());
}

TEST_F(UpdateServiceTest, ACheckThatFailsUnexpectedlyDoesNotStayChecking)
{
    // A release key this build cannot read is not an update error, yet the status must settle.
    UpdateService &service = Service(InstallChannel::LinuxDeb, QList<QByteArray> {QByteArray("not a key")});
    feed.Offer("2.9", false);
    AwaitInTest(service.CheckAsync(false));
    EXPECT_EQ(service.CurrentStatus(), UpdateService::Status::Failed);
    EXPECT_EQ(service.StatusText(),
        QStringLiteral("Could not check for updates. Something unexpected went wrong; the next check tries again."));
    // The command behind the button has to settle in the same way as the check called directly.
    AwaitInTest(service.CheckNowCommand()->ExecuteAsync());
    EXPECT_EQ(service.CurrentStatus(), UpdateService::Status::Failed);
}

TEST_F(UpdateServiceTest, AnOptionalVersionIsAnnouncedOnceAndOpenedWhenAskedFor)
{
    feed.Offer("2.9", false);
    UpdateService &service = Service();
    Start(service);
    // The check at start announces an optional version with a notice and opens no window.
    EXPECT_EQ(UpdateNotices(), 1);
    EXPECT_EQ(LastNotice()->Message(), QStringLiteral("Testix 2.9.0 is available. You have version 2.5.1."));
    EXPECT_EQ(host->Shown, 0);

    // Finding the same version again adds no second notice.
    AwaitInTest(service.CheckAsync(false));
    EXPECT_EQ(UpdateNotices(), 1);
    EXPECT_EQ(host->Shown, 0);

    // A check that the user asks for opens the window at once, although the version was announced
    // before.
    AwaitInTest(service.CheckNowCommand()->ExecuteAsync());
    EXPECT_EQ(host->Shown, 1);
    EXPECT_EQ(host->Titles, QStringList {QStringLiteral("Update available")});
    EXPECT_EQ(host->CloseAsked, 0); // "Later" leaves the application alone
    EXPECT_EQ(UpdateNotices(), 1);
}

TEST_F(UpdateServiceTest, ARequiredUpdateKeepsAWindowUpUntilTheApplicationCloses)
{
    feed.Offer("3.0", true);
    // One answer for each time the application is asked to close. The two refusals each bring the
    // window back and the third answer ends it, which makes three windows and three questions.
    host->CloseAnswers = {false, false, true};
    UpdateService &service = Service();
    Start(service);
    EXPECT_EQ(host->Shown, 3);
    EXPECT_EQ(host->CloseAsked, 3);
    EXPECT_EQ(host->Titles.first(), QStringLiteral("Update required"));
    // The window takes the place of the notice for a required update.
    EXPECT_EQ(UpdateNotices(), 0);
}

TEST_F(UpdateServiceTest, InstallNowWithoutAnOfferShowsNothingAndNoWindowBeforeStart)
{
    UpdateService &service = Service();
    // Nothing has been checked yet, so there is no offer to install and the command ends without a
    // window.
    AwaitInTest(service.InstallNowCommand()->ExecuteAsync());
    feed.Offer("3.0", true);
    AwaitInTest(service.CheckAsync(false)); // not started: no window yet
    EXPECT_EQ(host->Shown, 0);
}

TEST_F(UpdateServiceTest, UpdateNowDownloadsVerifiesAndInstallsThroughPkexec)
{
    // Has to exist before the install begins and stay until its arguments have been read.
    const FakePkexec pkexec;
    feed.Offer("2.9", false, QByteArray(300000, 'p'));
    // Presses the window's main button as soon as the window is shown, which starts the download
    // and the install.
    host->Answer = [](UpdateWindowViewModel &window) { window.PrimaryCommand()->Execute(); };
    // The user agrees to close, and this is what leaves a pending file for the exit.
    host->CloseAnswers = {true};
    UpdateService &service = Service();
    Start(service);
    // The about page shows this same service object, so its text follows the checks without a copy
    // of the status.
    EXPECT_EQ(About().Updates(), &service);
    EXPECT_EQ(About().Updates()->StatusText(), QStringLiteral("Version 2.9.0 is available."));

    AwaitInTest(service.InstallNowCommand()->ExecuteAsync());
    EXPECT_TRUE(host->Errors.isEmpty()) << host->Errors.join(QLatin1Char('\n')).toStdString();
    // The package is stored under a fixed name in the application's own temporary folder.
    const QString expected = QDir(fixture.Context->Paths().Temp()).filePath(QStringLiteral("updates/vellix-update.deb"));
    ASSERT_EQ(service.PendingFile(), std::optional<QString>(expected));
    const QStringList arguments = pkexec.Arguments();
    ASSERT_FALSE(arguments.isEmpty());
    // Which of the two tools is used depends on the machine. The package path is the last argument
    // in either case.
    EXPECT_TRUE(arguments.first() == QStringLiteral("apt-get") || arguments.first() == QStringLiteral("dpkg"));
    EXPECT_EQ(arguments.last(), expected);
    QFile installed(expected);
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    // Comparing the whole content shows that the download was neither cut short nor altered on its
    // way to the installer.
    EXPECT_EQ(installed.readAll(), QByteArray(300000, 'p'));
    service.CompleteIfPending(); // /usr/bin/<AppName> is not there: nothing starts, nothing fails
}

TEST_F(UpdateServiceTest, AnOptionalUpdateIsNotRunAtExitWhenTheUserStays)
{
    const FakePkexec pkexec;
    feed.Offer("2.9", false);
    host->Answer = [](UpdateWindowViewModel &window) { window.PrimaryCommand()->Execute(); };
    // The install itself has run by the time the question comes. Refusing to close means that
    // nothing is kept to run at exit, in contrast to the test above.
    host->CloseAnswers = {false};
    UpdateService &service = Service();
    Start(service);
    AwaitInTest(service.InstallNowCommand()->ExecuteAsync());
    EXPECT_TRUE(pkexec.Ran());
    EXPECT_EQ(host->CloseAsked, 1);
    EXPECT_FALSE(service.PendingFile());
}

TEST_F(UpdateServiceTest, AFailedInstallIsShownAndCanBeTriedAgain)
{
    const FakePkexec pkexec;
    // pkexec gives 126 when the user dismisses the password dialog, so the message asks for the
    // password and offers another way.
    pkexec.SetExitStatus(126);
    feed.Offer("2.9", false);
    host->Answer = [](UpdateWindowViewModel &window) { window.PrimaryCommand()->Execute(); };
    UpdateService &service = Service();
    Start(service);
    AwaitInTest(service.InstallNowCommand()->ExecuteAsync());
    EXPECT_EQ(host->Errors,
        QStringList {QStringLiteral("Installing needs your administrator password. Try again, or install the new "
                                    "version from the download page.")});
    // A failed install must leave nothing behind for the exit to start.
    EXPECT_FALSE(service.PendingFile());
}

TEST_F(UpdateServiceTest, AnAppImageIsReplacedAndTheNewOneStartsAfterExit)
{
    // Sets APPIMAGE to the script's path before the service is made, so that the update has an
    // image to replace.
    const RunningAppImage image;
    feed.Offer("2.9", false, image.Replacement());
    host->Answer = [](UpdateWindowViewModel &window) { window.PrimaryCommand()->Execute(); };
    host->CloseAnswers = {true};
    UpdateService &service = Service(InstallChannel::LinuxAppImage);
    Start(service);
    AwaitInTest(service.InstallNowCommand()->ExecuteAsync());
    EXPECT_TRUE(host->Errors.isEmpty()) << host->Errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(service.PendingFile());

    // The file has been replaced by now, but the new image starts here, at the point where the
    // application would exit.
    service.CompleteIfPending();
    EXPECT_TRUE(image.Relaunched());
}

TEST_F(UpdateServiceTest, StartUpMakesTheServiceFromTheBuildsKeyAndTheUpdateEndsInTheRelaunch)
{
    // This test program is built as a release is, with the test release key; the feed is named for the run
    // and the channel by the marker beside the program, as an AppImage's is.
    const RunningAppImage image;
    // The marker is one file shared by all the test programs in this folder, so tests that create
    // it or depend on its absence must not run at the same time.
    const QString channel = QDir(vellix::testing::BinaryFolder()).filePath(QStringLiteral("install-channel"));
    // Stops before writing, so that a marker that was there already is neither overwritten nor
    // deleted by the guard below.
    ASSERT_FALSE(QFileInfo::exists(channel)) << "a marker was left beside the test programs";
    QFile marker(channel);
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write("linux-appimage\n");
    // Closed before the service is made, so that the text is on disk when the channel is read.
    marker.close();
    // Removes the marker even when an ASSERT leaves the test early. A marker left behind would
    // give the next test a channel that it must not have.
    const auto removeMarker = qScopeGuard([&] { QFile::remove(channel); });
    const ScopedEnvironment named("QUORIN_UPDATE_FEED", feed.Site.Url(QStringLiteral("/updates.json")).toUtf8());
    feed.Offer("2.9", false, image.Replacement());
    host->Answer = [](UpdateWindowViewModel &window) { window.PrimaryCommand()->Execute(); };
    host->CloseAnswers = {true};

    ASSERT_TRUE(UpdateService::WantedAtStartup());
    std::unique_ptr<UpdateService> created = UpdateService::TryCreate(*fixture.Context);
    ASSERT_NE(created, nullptr);
    // Ownership passes from the unique pointer to the context, as in the Service helper; keeping
    // both would delete the service twice.
    UpdateService &service = *created.release();
    fixture.Context->SetUpdates(&service);
    // The channel comes from the marker, whose trailing newline does not get in the way.
    EXPECT_EQ(service.Channel(), InstallChannel::LinuxAppImage);
    Start(service);
    ASSERT_TRUE(About().HasUpdates());
    EXPECT_EQ(About().Updates()->StatusText(), QStringLiteral("Version 2.9.0 is available."));

    // Goes through the about page, the way a user would, and not through the service directly.
    AwaitInTest(About().Updates()->InstallNowCommand()->ExecuteAsync());
    EXPECT_TRUE(host->Errors.isEmpty()) << host->Errors.join(QLatin1Char('\n')).toStdString();
    service.CompleteIfPending();
    EXPECT_TRUE(image.Relaunched());
}

TEST_F(UpdateServiceTest, WithoutAFeedOrAChannelThereIsNoService)
{
    // No channel marker lies beside the test programs: a named feed alone is not enough.
    const ScopedEnvironment named("QUORIN_UPDATE_FEED", feed.Site.Url(QStringLiteral("/updates.json")).toUtf8());
    // A missing channel is an ordinary state and not an error: the result is null, and the about
    // page then has no service and no update text.
    EXPECT_EQ(UpdateService::TryCreate(*fixture.Context), nullptr);
    EXPECT_FALSE(About().HasUpdates());
    EXPECT_TRUE(About().UpdatesText().isEmpty());
}

} // namespace
