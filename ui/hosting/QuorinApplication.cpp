#include "ui/hosting/QuorinApplication.h"

#include "platform/core/Errors.h"
#include "platform/core/ProductInfo.h"
#include "platform/core/diagnostics/CrashMonitor.h"
#include "platform/core/diagnostics/StartupTimeline.h"
#include "platform/core/diagnostics/UnobservedTaskFailures.h"
#include "platform/core/integration/SingleInstance.h"
#include "platform/core/logging/Logging.h"
#include "platform/core/settings/AppSettings.h"
#include "platform/localization/Localizer.h"
#include "platform/storage/QuorinDatabase.h"
#include "platform/storage/SettingsService.h"
#include "platform/storage/StateStore.h"
#include "ui/Pages/AboutPageViewModel.h"
#include "ui/Pages/JobsPageViewModel.h"
#include "ui/Pages/SettingsPageViewModel.h"
#include "ui/QmlEngineSetup.h"
#include "ui/SafetyNet.h"
#include "ui/Tools/ToolViews.h"
#include "ui/UiDispatcher.h"
#include "ui/hosting/AppIcon.h"
#include "ui/hosting/FirstScreen.h"
#include "ui/hosting/IProductModule.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/hosting/StartupFailure.h"
#include "ui/hosting/TerminationSignals.h"
#include "ui/hosting/UiStallMonitor.h"
#include "ui/shell/PageViewModel.h"
#include "ui/shell/ShellViewModel.h"
#include "ui/shell/ShellWindow.h"
#include "ui/shell/ViewRegistry.h"
#include "ui/theming/DesignTokens.h"
#include "ui/theming/DesktopColorScheme.h"
#include "ui/theming/ThemeCatalog.h"
#include "ui/theming/ThemeManager.h"
#include "ui/theming/ThemeResources.h"
#include "ui/updates/UpdateStartup.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTimer>

#include <utility>

namespace quorin::ui::hosting {

namespace {

using core::diagnostics::StartupTimeline;
using shell::NotificationSeverity;

QPointer<UiStallMonitor> &RunningStallMonitor()
{
    static QPointer<UiStallMonitor> monitor; // UI thread only
    return monitor;
}

localization::Localizer &L()
{
    return localization::Localizer::Current();
}

QString MessageOf(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return core::ExceptionMessage(error);
    } catch (...) {
        return QStringLiteral("Unknown error.");
    }
}

void LogFailure(
    core::ILogger &logger, core::LogLevel level, const std::exception_ptr &failure, QStringView messageTemplate)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        logger.Log(level, &error, messageTemplate);
    } catch (...) {
        logger.Log(level, nullptr, messageTemplate);
    }
}

} // namespace

QuorinApplication::QuorinApplication(QObject *parent)
    : QObject(parent)
{ }

QuorinApplication::~QuorinApplication()
{
    FirstScreen::End();
    if (m_shell) {
        SafetyNet::SetHandler({});
    }
    DestroyWindow();
    m_engine.reset();
    m_shell.reset();
    m_views.reset();
    m_context.reset();
    m_colorScheme.reset();
    if (m_resources && theming::ThemeResources::Current() == m_resources.get()) {
        theming::ThemeResources::SetCurrent(nullptr);
    }
}

bool QuorinApplication::Start()
{
    if (std::exchange(m_started, true)) {
        throw core::InvalidOperationException(QStringLiteral("The application has already been started."));
    }
    try {
        BuildRoad();
        return true;
    } catch (...) {
        AbandonAfterFailure(std::current_exception());
        return false;
    }
}

int QuorinApplication::Run()
{
    if (!Start()) {
        return 1;
    }
    connect(
        this, &QuorinApplication::Exited, QCoreApplication::instance(), [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    connect(
        this, &QuorinApplication::StartFailed, QCoreApplication::instance(), [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    return QCoreApplication::exec();
}

void QuorinApplication::BuildRoad()
{
    StartupTimeline::Mark(QStringLiteral("framework"));
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (app == nullptr) {
        throw core::InvalidOperationException(QStringLiteral("The application needs a graphical session to start."));
    }
    m_module = CreateModule();
    FirstScreen::Begin(m_module->FirstScreenAwaitsContent());
    const core::ProductInfo &product = m_module->Product();
    // The window is shown before the database is opened: the theme and the placement are read straight
    // from the file.
    const core::AppPaths paths(product.Id, DataRootOverride());
    const core::settings::AppSettings stored = storage::SettingsService::Peek(paths.DatabaseFile());
    m_module->OnStarting(stored);
    AppIcon::Apply(app, QString::fromLatin1(AppIcon::ResourcePath), product.AppName.value_or(product.Id));
    ApplyTheme(stored);
    RegisterViews(*m_module);
    StartupTimeline::Mark(QStringLiteral("theme"));

    m_engine = std::make_unique<QQmlApplicationEngine>();
    ConfigureQmlEngine(*m_engine);
    m_shellWindow = shell::ShellWindow::CreateFrame(*m_engine, *m_views);
    m_window = m_shellWindow->Window();
    std::optional<shell::ShellState> place;
    if (stored.RestoreWorkspace) {
        place = storage::StateStore::Peek<shell::ShellState>(
            paths.DatabaseFile(), QLatin1String(shell::ShellViewModel::StateKey));
    }
    m_shellWindow->Place(place);
    ContinueAfterFirstFrame(stored);
    m_shellWindow->PrepareLayout(); // the layout's modules load on the engine's loader thread meanwhile
    m_window->show();
    StartupTimeline::Mark(QStringLiteral("window shown"));
}

void QuorinApplication::ContinueAfterFirstFrame(const core::settings::AppSettings &stored)
{
    const auto goOn = [this, stored] {
        if (std::exchange(m_finishing, true)) {
            return;
        }
        try {
            FinishRoad(stored);
        } catch (...) {
            AbandonAfterFailure(std::current_exception());
            Q_EMIT StartFailed();
        }
    };
    connect(
        m_window.data(), &QQuickWindow::frameSwapped, this,
        [goOn] {
            StartupTimeline::Mark(QStringLiteral("first frame"));
            goOn();
        },
        static_cast<Qt::ConnectionType>(Qt::SingleShotConnection | Qt::QueuedConnection));
    // A window the desktop does not draw (started minimised, on a hidden workspace) still gets its layout;
    // one being drawn is waited for, up to a limit.
    QTimer::singleShot(FirstFrameWait, this, [this, goOn] {
        if (m_window && !m_window->isExposed()) {
            goOn();
        }
    });
    QTimer::singleShot(FirstFrameLimit, this, goOn);
}

void QuorinApplication::FinishRoad(const core::settings::AppSettings &stored)
{
    m_context = QuorinContext::Create(m_module, DataRootOverride(), QuorinContext::CurrentInstanceRole());
    StartupTimeline::Mark(QStringLiteral("services"));
    FollowSettings(stored);

    m_shell = std::make_unique<shell::ShellViewModel>(*m_context, FooterPages());
    StartupTimeline::Mark(QStringLiteral("view models"));

    QQuickWindow *frame = m_window;
    m_window = CreateMainWindow(*m_engine, *m_shell);
    if (!m_window) {
        throw core::InvalidOperationException(QStringLiteral("The main window could not be built."));
    }
    if (m_window != frame) {
        m_shellWindow.reset(); // a window of the product's own replaces the shell's
    }
    StartupTimeline::Mark(QStringLiteral("window built"));

    ConfigureLifetime();
    ListenForLaterLaunches();
    InstallUiSafetyNet(*m_context, *m_shell);
    updates::UpdateStartup::Attach(*this);

    if (m_window->isVisible()) {
        OnWindowOpened();
    } else if (m_window == frame) {
        Exit(); // closed while the rest was built
    } else {
        m_window->show();
    }
}

void QuorinApplication::ApplyTheme(const core::settings::AppSettings &stored)
{
    m_resources = std::make_unique<theming::ThemeResources>();
    m_resources->AddStyles(theming::DesignTokens::Shared());
    theming::ThemeResources::SetCurrent(m_resources.get());
    theming::ThemeCatalog::Register(m_resources.get());
    // The "System" theme follows the desktop's light or dark choice as it changes.
    m_colorScheme = std::make_unique<theming::DesktopColorScheme>(*m_resources, QDBusConnection::sessionBus());
    theming::ThemeManager::ApplyAppearance(m_resources.get(), stored, m_module->Product().AccentColor);
}

void QuorinApplication::FollowSettings(const core::settings::AppSettings &stored)
{
    // The fonts wait for the language, which the string tables brought; the first frame had no text.
    theming::UiFonts::Apply(m_resources.get(), L().CultureName());
    connect(&L(), &localization::Localizer::CultureNameChanged, this,
        GuardedSlot(QStringLiteral("applying the interface font"),
            [this] { theming::UiFonts::Apply(m_resources.get(), L().CultureName()); }));

    const QString accent = m_module->Product().AccentColor;
    if (const core::settings::AppSettings current = m_context->Settings().Current(); current != stored) {
        theming::ThemeManager::ApplyAppearance(m_resources.get(), current, accent);
    }
    // Settings are saved on any thread; the theme is applied on the UI thread.
    connect(
        &m_context->Settings(), &storage::SettingsService::Changed, this,
        [this, accent](const core::settings::AppSettings &saved) {
            PostTo(
                this,
                [this, saved, accent] { theming::ThemeManager::ApplyAppearance(m_resources.get(), saved, accent); },
                QStringLiteral("applying the appearance"));
        },
        Qt::DirectConnection);
}

void QuorinApplication::RegisterViews(IProductModule &module)
{
    // The shell's own footer pages first, so that a product may replace any of their views.
    m_views = std::make_unique<shell::ViewRegistry>();
    m_views->Register<pages::JobsPageViewModel>(QUrl(QStringLiteral("qrc:/Quorin/Pages/JobsPageView.qml")));
    m_views->Register<pages::SettingsPageViewModel>(QUrl(QStringLiteral("qrc:/Quorin/Pages/SettingsPageView.qml")));
    m_views->Register<pages::AboutPageViewModel>(QUrl(QStringLiteral("qrc:/Quorin/Pages/AboutPageView.qml")));
    tools::ToolViews::Register(*m_views);
    module.RegisterViews(*m_views);
}

shell::FooterPageFactory QuorinApplication::FooterPages() const
{
    return {
        .Jobs = [](QuorinContext &context) { return std::make_unique<pages::JobsPageViewModel>(context); },
        .Settings = [](QuorinContext &context) { return std::make_unique<pages::SettingsPageViewModel>(context); },
        .About = [](QuorinContext &context) { return std::make_unique<pages::AboutPageViewModel>(context); },
    };
}

std::optional<QString> QuorinApplication::DataRootOverride() const
{
    return core::AppPaths::OverrideFromEnvironment();
}

QQuickWindow *QuorinApplication::CreateMainWindow(QQmlApplicationEngine & /*engine*/, shell::ShellViewModel &shell)
{
    // Attaching also makes the context's dialog service the one bound to this window.
    m_shellWindow->BuildLayout();
    m_shellWindow->Attach(&shell);
    return m_shellWindow->Window();
}

void QuorinApplication::DestroyWindow()
{
    m_shellWindow.reset();
    delete m_window.data(); // a window of a product's own
}

void QuorinApplication::ReportStartupFailure(const QString &message)
{
    StartupFailure::Show(message, StartupFailure::CanReachUser());
}

void QuorinApplication::ConfigureLifetime()
{
    // The application ends when the main window has closed (after the window's own confirmation), and only
    // once the exit handlers are done; dialogs and secondary windows closing do not end it.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    connect(m_window.data(), &QWindow::visibleChanged, this, [this](bool visible) {
        if (visible) {
            OnWindowOpened();
        } else {
            Exit();
        }
    });
    m_termination = std::make_unique<TerminationSignals>();
    connect(m_termination.get(), &TerminationSignals::Requested, this, [this] { RequestShutdown(); });
}

void QuorinApplication::ListenForLaterLaunches()
{
    core::platform::SingleInstance *instance = core::platform::SingleInstance::Current();
    if (instance == nullptr) {
        return;
    }
    // Runs on the listener's thread: everything it does is posted to the UI thread, without waiting.
    instance->Listen([this](const QStringList &paths) {
        PostTo(
            this,
            [this, paths] {
                BringToFront(m_window);
                if (!paths.isEmpty() && !m_exiting) {
                    m_context->RequestOpenFiles(paths);
                }
            },
            QStringLiteral("opening files of a later launch"));
    });
}

void QuorinApplication::OnWindowOpened()
{
    if (m_exiting || std::exchange(m_opened, true)) {
        return;
    }
    WaitForFirstScreen();
}

void QuorinApplication::WaitForFirstScreen()
{
    if (!m_window->isExposed()) {
        OnFirstScreenShown(false); // a window the desktop does not draw has no first screen to wait for
        return;
    }
    QTimer::singleShot(FirstScreenLimit, this, [this] { OnFirstScreenShown(false); });
    if (FirstScreen::AwaitsContent()) {
        WaitForContentFrame();
        // Nothing could be opened: the screen as it is then is the first one.
        FirstScreen::OnAbandoned([this] {
            disconnect(m_contentFrame);
            if (m_window) {
                ShowAtNextFrame();
                m_window->update();
            }
        });
        return;
    }
    ShowAtNextFrame();
}

void QuorinApplication::ShowAtNextFrame()
{
    connect(
        m_window.data(), &QQuickWindow::frameSwapped, this, [this] { OnFirstScreenShown(true); },
        Qt::SingleShotConnection);
}

void QuorinApplication::WaitForContentFrame()
{
    // Checked on the thread that swaps the frames: the content is synchronised into frame n before frame
    // n is drawn, while frame n-1's swap may reach the UI thread only after that, and would be too early.
    // The window dies before the application, and the connection with it.
    m_contentFrame = connect(
        m_window.data(), &QQuickWindow::frameSwapped, m_window.data(),
        [this] {
            if (FirstScreen::IsContentSynchronised()) {
                QMetaObject::invokeMethod(
                    this, [this] { OnFirstScreenShown(true); }, Qt::QueuedConnection);
            }
        },
        Qt::DirectConnection);
}

void QuorinApplication::OnFirstScreenShown(bool drawn)
{
    if (m_exiting || std::exchange(m_firstScreenShown, true)) {
        return;
    }
    disconnect(m_contentFrame);
    FirstScreen::OnAbandoned({});
    if (drawn) {
        StartupTimeline::Mark(QStringLiteral("ready"));
    }
    m_context->CreateLogger(QStringLiteral("Startup"))
        ->Information(u"Startup timeline: {Timeline}", StartupTimeline::Describe());
    delete RunningStallMonitor().data();
    RunningStallMonitor() = new UiStallMonitor(m_context->CreateLogger(QStringLiteral("UiStall")), true, this);
    FirstScreen::Shown();
    m_context->Module().OnFirstFrame();
    StartAndReport(OnStartedAsync(), QStringLiteral("start-up notices"));
}

QCoro::Task<> QuorinApplication::OnStartedAsync()
{
    QPointer self(this);
    // A start cut short by the exit announces nothing: whoever hears Started may use the context, which the
    // exit disposes.
    const auto announce = qScopeGuard([self] {
        if (self && !self->m_exiting) {
            Q_EMIT self->Started();
        }
    });
    QuorinContext &context = *m_context;
    shell::ShellViewModel &shell = *m_shell;
    if (context.DatabaseOutcome() == storage::DatabaseOpenOutcome::RecoveredFromCorruption) {
        shell.Notify(NotificationSeverity::Warning, L().Get(QStringLiteral("startup.dbRecovered.title")),
            L().Get(QStringLiteral("startup.dbRecovered.message")));
    }
    if (context.CrashMonitor().PreviousSessionCrashed()) {
        // There is no one to contact: the notice says what was kept and where.
        shell.Notify(NotificationSeverity::Warning, L().Get(QStringLiteral("startup.crashed.title")),
            L().Format(QStringLiteral("startup.crashed.message"), {context.CrashMonitor().CrashFolder()}));
    }
    const int recovered = co_await context.RecoverJobsAsync({});
    if (!self || m_exiting) {
        co_return; // the window closed while the jobs were read
    }
    if (recovered > 0) {
        shell.Notify(NotificationSeverity::Info, L().Get(QStringLiteral("startup.jobsRecovered.title")),
            L().Plural(QStringLiteral("startup.jobsRecovered.message"), recovered, {recovered}));
    }
    StartAndReport(context.MaintainDatabaseAsync(), QStringLiteral("database housekeeping"));
}

void QuorinApplication::RequestShutdown()
{
    if (!m_context || m_exiting) {
        return;
    }
    m_context->CreateLogger(QStringLiteral("Startup"))->Information(u"Shutdown requested");
    // The road of a closed window: its placement and the shell's state are written, but nobody is asked (the
    // session that ends waits for no answer), so unsaved changes stay in the work folder for the next start
    // to offer back. The closed window then runs the exit handlers.
    m_context->KeepWorkForNextStart();
    if (m_shellWindow) {
        m_shellWindow->CloseWithoutAsking();
    }
    Exit();
}

void QuorinApplication::Exit()
{
    if (!m_context || std::exchange(m_exiting, true)) {
        return;
    }
    StartAndReport(ExitAsync(), QStringLiteral("shutting down"));
}

QCoro::Task<> QuorinApplication::ExitAsync()
{
    QPointer self(this);
    const auto announce = qScopeGuard([self] {
        if (self) {
            Q_EMIT self->Exited();
        }
    });
    SafetyNet::SetHandler({});
    delete RunningStallMonitor().data();
    if (m_window) {
        m_window->hide(); // the system asked: the window goes without asking the pages
    }
    const std::shared_ptr<core::ILogger> logger = m_context->CreateLogger(QStringLiteral("Startup"));
    try {
        co_await m_context->ShutdownJobsAsync();
    } catch (const std::exception &error) {
        // The jobs that did not stop in time are resumed at the next start; the session still ends.
        logger->Warning(error, u"The job queue did not shut down cleanly");
    }
    if (!self) {
        co_return;
    }
    m_context->Dispose();
    if (core::platform::SingleInstance *instance = core::platform::SingleInstance::Current()) {
        instance->Dispose();
    }
}

void QuorinApplication::AbandonAfterFailure(const std::exception_ptr &failure)
{
    // A failure after the context exists (a broken window, a page that would not build) is a fault of the
    // program: written as a crash report, its marker stays so the next start says that this one did not
    // end normally. The context's own start-up failures were logged and ended the session already.
    if (m_context) {
        core::diagnostics::ReportUnobservedFailure(failure);
        LogFailure(
            *m_context->CreateLogger(QStringLiteral("Startup")), core::LogLevel::Critical, failure, u"Start-up failed");
    }
    SafetyNet::SetHandler({});
    FirstScreen::End();
    m_termination.reset();
    DestroyWindow();
    m_engine.reset();
    m_shell.reset();
    if (m_context) {
        m_context->Abandon();
    }
    if (core::platform::SingleInstance *instance = core::platform::SingleInstance::Current()) {
        instance->Dispose();
    }
    ReportStartupFailure(StartupFailure::Describe(failure));
}

bool QuorinApplication::IsRecoverable(const std::exception_ptr &failure)
{
    return ui::IsRecoverable(failure);
}
void QuorinApplication::InstallUiSafetyNet(QuorinContext &context, shell::ShellViewModel &shell)
{
    const std::shared_ptr<core::ILogger> logger = context.CreateLogger(QStringLiteral("SafetyNet"));
    SafetyNet::SetHandler([logger, target = QPointer(&shell)](std::exception_ptr failure, const QString &) {
        // Unrecoverable failures never get here: the safety net ends the process with them.
        LogFailure(
            *logger, core::LogLevel::Error, failure, u"Unhandled exception in a UI action (the app kept running)");
        if (target) {
            target->Notify(NotificationSeverity::Error, L().Get(QStringLiteral("error.unexpected.title")),
                L().Format(QStringLiteral("error.unexpected.message"), {MessageOf(failure)}));
        }
    });
}

QQuickWindow *QuorinApplication::Window() const
{
    return m_window;
}

UiStallMonitor *QuorinApplication::StallMonitor()
{
    return RunningStallMonitor();
}

void QuorinApplication::BringToFront(QWindow *window)
{
    if (window == nullptr) {
        return;
    }
    if (window->windowStates().testFlag(Qt::WindowMinimized)) {
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    }
    window->raise();
    window->requestActivate();
}

} // namespace quorin::ui::hosting
