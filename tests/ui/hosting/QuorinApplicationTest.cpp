#include "ui/hosting/QuorinApplication.h"

#include "ui/QuickItems.h"

#include "platform/core/AppPaths.h"
#include "platform/core/Errors.h"
#include "platform/core/diagnostics/CrashMonitor.h"
#include "platform/core/diagnostics/StartupTimeline.h"
#include "platform/core/integration/SingleInstance.h"
#include "platform/core/settings/AppSettings.h"
#include "platform/jobs/JobContext.h"
#include "platform/jobs/JobQueue.h"
#include "platform/storage/SettingsService.h"
#include "platform/storage/SqliteJobStore.h"
#include "platform/storage/StateStore.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/QmlHarness.h"
#include "tests/ui/shell/ShellDoubles.h"
#include "ui/SafetyNet.h"
#include "ui/hosting/FirstScreen.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/hosting/QuorinRendering.h"
#include "ui/hosting/UiStallMonitor.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellState.h"
#include "ui/shell/ViewRegistry.h"
#include "ui/theming/ThemeResources.h"
#include "ui/theming/ThemeVariant.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <new>

using namespace quorin::ui::hosting;
using quorin::core::platform::SingleInstance;
using quorin::ui::FindItem;
using quorin::ui::shell::NotificationItem;
using quorin::ui::shell::ShellViewModel;
using vellix::testing::RunUntil;

namespace {

constexpr const char *productId = "test-product"; // the test module's

// A job kind that ends at once, so that a job recovered at start-up can run again.
class QuickJob : public quorin::jobs::IJobHandler
{
public:
    static constexpr const char *KindName = "test.quick";
    QString Kind() const override { return QString::fromLatin1(KindName); }
    bool SupportsPause() const override { return false; }
    QCoro::Task<> ExecuteAsync(quorin::jobs::JobContext) override { co_return; }
};

// A page that consults its documents before it lets the window close, so it answers later, as the
// application's pages do.
class ConsultingPage : public vellix::testing::TestPage
{
public:
    using TestPage::TestPage;
    QCoro::Task<bool> CanCloseAsync() override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_return true;
    }
};

class TestModule : public vellix::testing::FakeModule
{
public:
    TestModule()
    {
        Pages = [] {
            std::vector<std::unique_ptr<quorin::ui::shell::PageViewModel>> pages;
            pages.push_back(std::make_unique<ConsultingPage>(QStringLiteral("home")));
            return pages;
        };
    }
    std::vector<std::shared_ptr<quorin::jobs::IJobHandler>> JobHandlers() const override
    {
        return {std::make_shared<QuickJob>()};
    }
    void RegisterViews(quorin::ui::shell::ViewRegistry &views) override
    {
        views.Register<vellix::testing::TestPage>(
            QUrl::fromLocalFile(QStringLiteral(VELLIX_SOURCE_DIR "/tests/ui/qml/views/BaseView.qml")));
    }
    void OnFirstFrame() override { ++FirstFrames; }
    bool FirstScreenAwaitsContent() const override { return AwaitsContent; }

    int FirstFrames = 0;
    bool AwaitsContent = false;
};

// The application with the test module on a temporary data root; start-up failures are collected instead
// of shown.
class TestApp : public QuorinApplication
{
public:
    using WindowBuilder = std::function<QQuickWindow *(QQmlApplicationEngine &, ShellViewModel &)>;

    TestApp(QString dataRoot, std::shared_ptr<IProductModule> module)
        : m_dataRoot(std::move(dataRoot))
        , m_module(std::move(module))
    {
        connect(this, &QuorinApplication::Started, this, [this] { IsStarted = true; });
        connect(this, &QuorinApplication::Exited, this, [this] { HasExited = true; });
        connect(this, &QuorinApplication::StartFailed, this, [this] { HasFailed = true; });
    }

    WindowBuilder BuildWindow; // empty: the shell window
    QStringList Failures;
    bool IsStarted = false;
    bool HasExited = false;
    bool HasFailed = false;

protected:
    std::shared_ptr<IProductModule> CreateModule() override { return m_module; }
    std::optional<QString> DataRootOverride() const override { return m_dataRoot; }
    QQuickWindow *CreateMainWindow(QQmlApplicationEngine &engine, ShellViewModel &shell) override
    {
        return BuildWindow ? BuildWindow(engine, shell) : QuorinApplication::CreateMainWindow(engine, shell);
    }
    void ReportStartupFailure(const QString &message) override { Failures.append(message); }

private:
    QString m_dataRoot;
    std::shared_ptr<IProductModule> m_module;
};

QString ReadText(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// The mark names of the last "Startup timeline:" line of a log.
QStringList TimelineNames(const QString &log)
{
    const qsizetype at = log.lastIndexOf(QStringLiteral("Startup timeline: "));
    if (at < 0) {
        return {};
    }
    const QString line = log.mid(at).section(QLatin1Char('\n'), 0, 0).mid(18).trimmed();
    QStringList names;
    static const QRegularExpression mark(QStringLiteral("^(.+) \\d+ ms$"));
    for (const QString &entry : line.split(QStringLiteral(", "))) {
        names.append(mark.match(entry).captured(1));
    }
    return names;
}

class QuorinApplicationTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { QuorinRendering::UseSoftwareRendering(); }

    void TearDown() override
    {
        if (SingleInstance *instance = SingleInstance::Current()) {
            instance->Dispose();
        }
    }

    [[nodiscard]] quorin::core::AppPaths Paths() const
    {
        return quorin::core::AppPaths(QString::fromLatin1(productId), m_base);
    }
    [[nodiscard]] QString Marker() const { return Paths().Root() + QStringLiteral("/session.marker"); }
    [[nodiscard]] QString LogFile() const { return Paths().Logs() + QStringLiteral("/test-product.log"); }

    // As the entry point does: this process claims the data root first, so it owns the crash session.
    std::unique_ptr<TestApp> MakeApp()
    {
        EXPECT_TRUE(SingleInstance::Start(QString::fromLatin1(productId), Paths().Root(), {}));
        return std::make_unique<TestApp>(m_base, m_module);
    }

    static void StartAndWait(TestApp &app)
    {
        ASSERT_TRUE(app.Start()) << app.Failures.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(RunUntil([&app] { return app.IsStarted && QuorinApplication::StallMonitor() != nullptr; }));
    }

    static void CloseAndWait(TestApp &app)
    {
        app.Window()->close();
        ASSERT_TRUE(RunUntil([&app] { return app.HasExited; }));
    }

    // A job that a previous run left running, written the way that run's queue stored it.
    void LeaveUnfinishedJob()
    {
        auto previous = QuorinContext::Create(m_module, m_base, InstanceRole::Secondary);
        quorin::jobs::JobSnapshot job;
        job.Id = QUuid::createUuid();
        job.Definition.Kind = QString::fromLatin1(QuickJob::KindName);
        job.Definition.DisplayName = QStringLiteral("Left running");
        job.State = quorin::jobs::JobState::Running;
        job.CreatedAt = QDateTime::currentDateTimeUtc();
        job.StartedAt = job.CreatedAt;
        quorin::storage::SqliteJobStore(previous->Database()).Save(job);
        vellix::testing::AwaitInTest(previous->ShutdownJobsAsync());
        previous->Dispose();
    }

    void LeaveCrashMarker() const
    {
        Paths().EnsureCreated();
        QFile marker(Marker());
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        marker.write("2026-01-01T00:00:00.0000000+00:00");
    }

    void DamageDatabase() const
    {
        Paths().EnsureCreated();
        QFile database(Paths().DatabaseFile());
        ASSERT_TRUE(database.open(QIODevice::WriteOnly));
        database.write(QByteArray(8192, 'x'));
    }

    QTemporaryDir m_root;
    QString m_base = m_root.path(); // the data-root override
    std::shared_ptr<TestModule> m_module = std::make_shared<TestModule>();
};

TEST_F(QuorinApplicationTest, OpensTheMainWindowDrawsItsFirstFrameAndLogsTheTimeline)
{
    quorin::core::diagnostics::StartupTimeline::Mark(QStringLiteral("main")); // the entry point's mark
    const auto app = MakeApp();
    StartAndWait(*app);
    ASSERT_TRUE(app->Window()->isVisible());
    EXPECT_EQ(m_module->FirstFrames, 1); // the module's deferred work started with the first frame
    EXPECT_EQ(app->Context()->Shell(), app->Shell());
    // The page host found the module's view for its page through the registry.
    EXPECT_NE(FindItem(app->Window()->contentItem(), QStringLiteral("baseView")), nullptr);

    // Saved settings repaint the window in the chosen theme.
    const std::pair<quorin::core::settings::ThemePreference, const char *> themes[] = {
        {quorin::core::settings::ThemePreference::Light, "startup-main-window-light.png"},
        {quorin::core::settings::ThemePreference::Dark, "startup-main-window-dark.png"},
    };
    for (const auto &[theme, file] : themes) {
        SCOPED_TRACE(file);
        quorin::core::settings::AppSettings settings = app->Context()->Settings().Load();
        settings.Theme = theme;
        app->Context()->Settings().Save(settings);
        const QString expected = theme == quorin::core::settings::ThemePreference::Dark
            ? quorin::ui::theming::ThemeVariant::Dark().Key()
            : quorin::ui::theming::ThemeVariant::Light().Key();
        EXPECT_TRUE(RunUntil([&] { return app->Resources().ActualVariant().Key() == expected; }));
        vellix::testing::SaveSettledScreenshot(*app->Window(), QString::fromLatin1(file));
    }

    CloseAndWait(*app);
    const QString log = ReadText(LogFile());
    const QString first = log.section(QLatin1Char('\n'), 0, 0).trimmed();
    EXPECT_TRUE(first.endsWith(QStringLiteral("Starting Testix 2.5.1"))) << first.toStdString();
    const QStringList road {QStringLiteral("main"), QStringLiteral("framework"), QStringLiteral("theme"),
        QStringLiteral("window shown"), QStringLiteral("first frame"), QStringLiteral("database"),
        QStringLiteral("strings"), QStringLiteral("services"), QStringLiteral("view models"),
        QStringLiteral("window built"), QStringLiteral("ready")};
    const QStringList names = TimelineNames(log);
    ASSERT_GE(names.size(), road.size()) << log.toStdString();
    // The timeline is process-wide, so earlier tests' marks come first; this start's are the last ones.
    EXPECT_EQ(names.mid(names.size() - road.size()), road) << names.join(QStringLiteral(", ")).toStdString();
}

TEST_F(QuorinApplicationTest, TheWindowOpensInTheStoredThemeAndPlaceBeforeTheDatabaseIsOpened)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect stored(area.x() + 7, area.y() + 5, 780, 520);
    ASSERT_TRUE(area.contains(stored));
    {
        auto previous = QuorinContext::Create(m_module, m_base, InstanceRole::Secondary);
        quorin::core::settings::AppSettings settings = previous->Settings().Load();
        settings.Theme = quorin::core::settings::ThemePreference::Dark;
        previous->Settings().Save(settings);
        quorin::ui::shell::ShellState state;
        state.Width = stored.width();
        state.Height = stored.height();
        state.X = stored.x();
        state.Y = stored.y();
        previous->State().Set(QLatin1String(ShellViewModel::StateKey), state);
        previous->Dispose();
    }
    const auto app = MakeApp();
    ASSERT_TRUE(app->Start());

    // Shown at once: themed and placed from the stored file, while nothing of the session exists yet.
    EXPECT_EQ(app->Context(), nullptr);
    EXPECT_EQ(app->Shell(), nullptr);
    QQuickWindow *window = app->Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->geometry(), stored);
    EXPECT_EQ(app->Resources().ActualVariant().Key(), quorin::ui::theming::ThemeVariant::Dark().Key());
    EXPECT_EQ(window->color(), app->Resources().Lookup(QStringLiteral("Quorin.WindowBrush")).value<QColor>());
    EXPECT_EQ(FindItem(window->contentItem(), QStringLiteral("pageHost")), nullptr);
    // The first frame is the window's colour alone, before any view exists: nothing for a user to read yet.
    const QImage frame(vellix::testing::SavePicture(*window, QStringLiteral("startup-first-frame-dark.png")));
    EXPECT_EQ(frame.pixelColor(frame.width() / 2, frame.height() / 2), window->color());

    // After the first frame the rest follows into the same window, which stays where it is.
    ASSERT_TRUE(RunUntil([&app] { return app->IsStarted && QuorinApplication::StallMonitor() != nullptr; }));
    EXPECT_EQ(app->Window(), window);
    EXPECT_NE(FindItem(window->contentItem(), QStringLiteral("pageHost")), nullptr);
    EXPECT_EQ(window->geometry(), stored);
    CloseAndWait(*app);
}

TEST_F(QuorinApplicationTest, ACleanExitEndsTheSessionThenReleasesTheInstance)
{
    const auto app = MakeApp();
    StartAndWait(*app);
    ASSERT_TRUE(QFileInfo::exists(Marker()));
    CloseAndWait(*app);

    EXPECT_FALSE(QFileInfo::exists(Marker())); // the next start reports no crash
    EXPECT_EQ(SingleInstance::Current(), nullptr);
    quorin::jobs::JobDefinition job;
    job.Kind = QString::fromLatin1(QuickJob::KindName);
    EXPECT_THROW(app->Context()->Jobs()->Enqueue(job), quorin::core::InvalidOperationException); // shut down
    // The claim is free again: a new launch becomes the primary instance.
    EXPECT_TRUE(SingleInstance::Start(QString::fromLatin1(productId), Paths().Root(), {}));
    EXPECT_NE(SingleInstance::Current(), nullptr);
}

TEST_F(QuorinApplicationTest, TheSystemsRequestToEndRunsTheExitHandlersWithoutAsking)
{
    const auto app = MakeApp();
    StartAndWait(*app);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_TRUE(RunUntil([&app] { return app->HasExited; }));

    EXPECT_FALSE(app->Window()->isVisible());
    EXPECT_FALSE(QFileInfo::exists(Marker()));
    EXPECT_EQ(SingleInstance::Current(), nullptr);
    EXPECT_TRUE(ReadText(LogFile()).contains(QStringLiteral("Shutdown requested")));
}

struct NoticeCase {
    const char *Name;
    bool DamagedDatabase;
    bool Crashed;
    bool UnfinishedJob;
    QStringList Expected; // "<severity> <title>: <message>" in the order shown
};

const QString recoveredNotice = QStringLiteral(
    "warning Local data was repaired: The settings database was damaged and has been recreated. The damaged copy "
    "was kept in the backups folder.");
// The crash notice names the folder where the record of the crash was kept.
QString CrashedNotice(const QString &crashFolder)
{
    return QStringLiteral("warning The application closed unexpectedly last time: A record of what went wrong was "
                          "kept in %1. Your documents were not changed: changes are always saved to new files. To "
                          "share the record, export a diagnostic report from Settings.")
        .arg(crashFolder);
}
// Stands for CrashedNotice in a case's expected notices: the folder is known only once the application runs.
const QString crashedNotice = QStringLiteral("<crash notice>");
const QString jobsNotice
    = QStringLiteral("info Unfinished jobs resumed: 1 job from the previous session was queued again.");

QString Describe(const NotificationItem &item)
{
    const char *severity = item.IsWarning() ? "warning" : item.IsInfo() ? "info" : "other";
    return QStringLiteral("%1 %2: %3").arg(QLatin1String(severity), item.Title(), item.Message());
}

// A damaged database loses its jobs with it, so the three notices never come together; each pair shows the order.
TEST_F(QuorinApplicationTest, StartupNoticesComeInTheirOrder)
{
    const NoticeCase cases[] = {
        {"Clean", false, false, false, {}},
        {"RecoveredAndCrashed", true, true, false, {recoveredNotice, crashedNotice}},
        {"CrashedWithAnUnfinishedJob", false, true, true, {crashedNotice, jobsNotice}},
    };
    int run = 0;
    for (const NoticeCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // A data root per case, with a short name: the hand-off socket's path has a length limit.
        m_base = m_root.filePath(QString::number(++run));
        if (c.UnfinishedJob) {
            LeaveUnfinishedJob();
        }
        if (c.DamagedDatabase) {
            DamageDatabase();
        }
        if (c.Crashed) {
            LeaveCrashMarker();
        }
        const auto app = MakeApp();
        StartAndWait(*app);
        QStringList shown;
        for (const NotificationItem *item : app->Shell()->Notifications()->Items()) {
            // The resumed job may already have finished and said so; only the start-up notices count here.
            if (!item->IsWarning() && !item->IsInfo()) {
                continue;
            }
            shown.prepend(Describe(*item)); // the newest is listed first
        }
        QStringList expected = c.Expected;
        for (QString &notice : expected) {
            if (notice == crashedNotice) {
                notice = CrashedNotice(app->Context()->CrashMonitor().CrashFolder());
            }
        }
        EXPECT_EQ(shown, expected);
        // The resumed job runs on a job thread of its own; closing while it runs would ask the user first.
        ASSERT_TRUE(RunUntil([&app] { return app->Context()->Jobs()->ActiveCount() == 0; }));
        CloseAndWait(*app);
    }
}

// A start that shows content arriving after the window (a document's page) is ready only at the frame that
// shows it: until then the layout's frames come and go, and nothing that waits for the first screen runs.
TEST_F(QuorinApplicationTest, AStartAwaitingContentIsReadyAtTheFrameThatShowsIt)
{
    enum class Arrival { Drawn, Abandoned };
    for (const Arrival arrival : {Arrival::Drawn, Arrival::Abandoned}) {
        SCOPED_TRACE(arrival == Arrival::Drawn ? "Drawn" : "Abandoned");
        m_base = m_root.filePath(arrival == Arrival::Drawn ? QStringLiteral("d") : QStringLiteral("a"));
        m_module->AwaitsContent = true;
        m_module->FirstFrames = 0;
        const auto app = MakeApp();
        bool deferred = false;
        ASSERT_TRUE(app->Start()) << app->Failures.join(QLatin1Char('\n')).toStdString();
        FirstScreen::AfterShown(QStringLiteral("test work"), [&deferred] { deferred = true; });
        ASSERT_TRUE(RunUntil([&app] { return app->Shell() != nullptr && app->Window()->isVisible(); }));
        int frames = 0;
        QObject::connect(app->Window(), &QQuickWindow::frameSwapped, app.get(), [&frames] { ++frames; });
        app->Window()->update();
        ASSERT_TRUE(RunUntil([&frames] { return frames >= 1; }));
        QCoreApplication::processEvents();
        EXPECT_FALSE(app->IsStarted);
        EXPECT_FALSE(deferred);
        EXPECT_EQ(m_module->FirstFrames, 0);
        EXPECT_EQ(QuorinApplication::StallMonitor(), nullptr);
        EXPECT_FALSE(QFileInfo(LogFile()).exists() && ReadText(LogFile()).contains(QStringLiteral("Startup timeline")));

        const std::size_t marksBefore = quorin::core::diagnostics::StartupTimeline::Snapshot().size();
        if (arrival == Arrival::Drawn) {
            // As a page's image does when it becomes a texture, then the frame holding it is drawn.
            FirstScreen::ContentSynchronised();
            app->Window()->update();
        } else {
            FirstScreen::Abandon(); // nothing could be opened: the screen as it is counts
        }
        ASSERT_TRUE(RunUntil([&app] { return app->IsStarted && QuorinApplication::StallMonitor() != nullptr; }));
        EXPECT_TRUE(deferred);
        EXPECT_EQ(m_module->FirstFrames, 1);
        const std::vector<quorin::core::diagnostics::StartupTimeline::Entry> marks
            = quorin::core::diagnostics::StartupTimeline::Snapshot();
        ASSERT_EQ(marks.size(), marksBefore + 1);
        EXPECT_EQ(marks.back().Name, QStringLiteral("ready"));
        // The log is written on a thread of its own.
        EXPECT_TRUE(RunUntil([this] {
            const QStringList names = TimelineNames(ReadText(LogFile()));
            return !names.isEmpty() && names.back() == QStringLiteral("ready");
        }));
        CloseAndWait(*app);
        m_module->AwaitsContent = false;
    }
}

TEST_F(QuorinApplicationTest, TheSafetyNetLogsKeepsRunningAndTellsTheUser)
{
    const auto app = MakeApp();
    StartAndWait(*app);
    quorin::ui::SafetyNet::Report(std::make_exception_ptr(quorin::core::InvalidOperationException(
                                      QStringLiteral("The page could not be drawn."))),
        QStringLiteral("a test action"));

    ASSERT_GT(app->Shell()->Notifications()->Count(), 0);
    const NotificationItem *notice = app->Shell()->Notifications()->At(0);
    EXPECT_TRUE(notice->IsError());
    EXPECT_EQ(notice->Title(), QStringLiteral("Something went wrong"));
    EXPECT_EQ(notice->Message(),
        QStringLiteral("That action was stopped and your work is safe. Details are in the "
                       "log: The page could not be drawn."));
    EXPECT_TRUE(app->Window()->isVisible());
    CloseAndWait(*app);
    const QString log = ReadText(LogFile());
    EXPECT_TRUE(log.contains(QStringLiteral("Unhandled exception in a UI action (the app kept running)")));
    EXPECT_TRUE(log.contains(QStringLiteral("The page could not be drawn.")));
}

TEST(QuorinApplicationRecoverableTest, OnlyRunningOutOfMemoryIsBeyondRepair)
{
    struct Case {
        const char *Name;
        std::exception_ptr Failure;
        bool Recoverable;
    };
    const Case cases[] = {
        {"Nothing", nullptr, true},
        {"OutOfMemory", std::make_exception_ptr(std::bad_alloc()), false},
        {"ArrayTooLong", std::make_exception_ptr(std::bad_array_new_length()), false},
        {"OurOwn", std::make_exception_ptr(quorin::core::IOException(QStringLiteral("Disk full."))), true},
        {"Standard", std::make_exception_ptr(std::runtime_error("broken")), true},
        {"NotAnException", std::make_exception_ptr(42), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(QuorinApplication::IsRecoverable(c.Failure), c.Recoverable);
    }
}

TEST_F(QuorinApplicationTest, ALaterLaunchBringsTheWindowForwardAndHandsOverItsFiles)
{
    const auto app = MakeApp();
    StartAndWait(*app);
    QObject receiver;
    QStringList requested;
    app->Context()->SubscribeOpenFiles(&receiver, [&requested](const QStringList &paths) { requested += paths; });
    const QString socket = SingleInstance::Current()->SocketPath();

    app->Window()->showMinimized();
    ASSERT_TRUE(SingleInstance::HandOff(socket, {}, std::chrono::seconds(5)));
    EXPECT_TRUE(RunUntil([&app] { return !app->Window()->windowStates().testFlag(Qt::WindowMinimized); }));
    EXPECT_TRUE(requested.isEmpty());

    ASSERT_TRUE(SingleInstance::HandOff(socket, {QStringLiteral("/data/a.pdf")}, std::chrono::seconds(5)));
    EXPECT_TRUE(RunUntil([&requested] { return !requested.isEmpty(); }));
    EXPECT_EQ(requested, QStringList {QStringLiteral("/data/a.pdf")});
    CloseAndWait(*app);
}

TEST_F(QuorinApplicationTest, AFailedStartIsShownRecordedAndLeavesTheCrashMarker)
{
    const auto app = MakeApp();
    app->BuildWindow = [](QQmlApplicationEngine &, ShellViewModel &) -> QQuickWindow * {
        throw quorin::core::InvalidOperationException(QStringLiteral("The window layout is damaged."));
    };

    ASSERT_TRUE(app->Start()); // the window is shown first; its layout fails after the first frame
    ASSERT_TRUE(RunUntil([&app] { return app->HasFailed; }));
    EXPECT_FALSE(app->IsStarted);
    EXPECT_EQ(app->Failures, QStringList {QStringLiteral("Vellix could not start: The window layout is damaged.")});
    EXPECT_EQ(app->Window(), nullptr);
    EXPECT_EQ(app->Shell(), nullptr);
    EXPECT_EQ(SingleInstance::Current(), nullptr);
    // The next start tells the user that this one did not end normally.
    EXPECT_TRUE(QFileInfo::exists(Marker()));
    EXPECT_FALSE(QDir(app->Context()->CrashMonitor().CrashFolder()).isEmpty(QDir::Files));
    EXPECT_TRUE(ReadText(LogFile()).contains(QStringLiteral("Start-up failed")));
}

} // namespace
