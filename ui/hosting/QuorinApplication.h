#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

class QQmlApplicationEngine;
class QQuickWindow;
class QWindow;

namespace quorin::core::settings {
struct AppSettings;
} // namespace quorin::core::settings
namespace quorin::ui::shell {
struct FooterPageFactory;
class ShellViewModel;
class ShellWindow;
class ViewRegistry;
} // namespace quorin::ui::shell
namespace quorin::ui::theming {
class DesktopColorScheme;
class ThemeResources;
} // namespace quorin::ui::theming

namespace quorin::ui::hosting {

class IProductModule;
class QuorinContext;
class TerminationSignals;
class UiStallMonitor;

// The application of every product built on the shell: once the QGuiApplication exists, Start shows the
// main window in the stored theme and placement; after its first frame the road goes on with the
// composition root, the shell and the window's layout, connects the single-instance hand-off and installs
// the safety net. The start is ready at the first screen: the first frame of the layout, or, when the
// module awaits content (documents named at launch), the first frame that shows it. Only then do the
// stall monitor, the module's deferred work, the start-up notices, job recovery and the database's
// housekeeping begin (FirstScreen). When the main window has closed (or the system asks the process to
// end), the exit handlers shut the job queue down, end the context and release the single-instance claim,
// in that order, and Exited is emitted. A product derives from it once and supplies its module. UI thread
// only.
class QuorinApplication : public QObject
{
    Q_OBJECT

public:
    explicit QuorinApplication(QObject *parent = nullptr);
    ~QuorinApplication() override;

    // The start-up road. True when the main window is being shown, and the rest of the road follows its
    // first frame (after FirstFrameWait when the window is not drawn, after FirstFrameLimit in any case);
    // false when start-up failed. A failure, here or in
    // the rest of the road (then StartFailed is emitted), is told to the user (ReportStartupFailure) and
    // leaves nothing of the road running. Runs once; a second call throws InvalidOperationException.
    bool Start();

    // Start, then the event loop until the exit handlers have run. The exit code is 0 after a normal end,
    // 1 when start-up failed.
    int Run();

    static constexpr std::chrono::milliseconds FirstFrameWait {250};
    static constexpr std::chrono::milliseconds FirstFrameLimit {3000};
    // How long the start waits for awaited content (a document's first page) before the deferred work
    // runs anyway; the timeline then has no "ready" mark.
    static constexpr std::chrono::milliseconds FirstScreenLimit {20000};

    // The system asks the process to end (SIGTERM, SIGINT): logs "Shutdown requested", closes the main
    // window the way an agreed close does (its placement and the shell's state are written) and runs the
    // exit handlers, without asking the pages, since the system does not wait for an answer. Running jobs
    // are interrupted and resumed at the next start.
    void RequestShutdown();

    // False for failures the process cannot survive (running out of memory); true for everything else,
    // a null failure included.
    [[nodiscard]] static bool IsRecoverable(const std::exception_ptr &failure);

    // Routes failures that reach a UI boundary to the log and to an Error notice of shell; unrecoverable
    // failures end the process through the crash monitor.
    static void InstallUiSafetyNet(QuorinContext &context, shell::ShellViewModel &shell);

    // The stall monitor, started once the first screen is shown; null before.
    [[nodiscard]] static UiStallMonitor *StallMonitor();

    [[nodiscard]] QuorinContext *Context() const { return m_context.get(); }
    [[nodiscard]] shell::ShellViewModel *Shell() const { return m_shell.get(); }
    [[nodiscard]] QQuickWindow *Window() const;
    [[nodiscard]] theming::ThemeResources &Resources() const { return *m_resources; }

Q_SIGNALS:
    // After the first screen, the start-up notices have been shown (or their step failed and went to the
    // safety net).
    void Started();
    // The exit handlers have run; the caller's event loop may end.
    void Exited();
    // The road failed after the window was shown; the user has been told.
    void StartFailed();

protected:
    // The product module; called exactly once, first thing of the road.
    [[nodiscard]] virtual std::shared_ptr<IProductModule> CreateModule() = 0;

    // The folder that replaces the suite's folder under the user's data folder: QUORIN_DATA_ROOT, or none.
    [[nodiscard]] virtual std::optional<QString> DataRootOverride() const;

    // The Jobs, Settings and About pages of the sidebar's footer.
    [[nodiscard]] virtual shell::FooterPageFactory FooterPages() const;

    // Finishes the main window over shell, attached: by default the shell window shown since the first
    // frame, its layout built now (each page's view found through the registered views). The application
    // owns the result. Throws when the window cannot be built.
    [[nodiscard]] virtual QQuickWindow *CreateMainWindow(QQmlApplicationEngine &engine, shell::ShellViewModel &shell);

    // Tells the user that start-up failed: standard error and a message window.
    virtual void ReportStartupFailure(const QString &message);

private:
    void BuildRoad();
    void ContinueAfterFirstFrame(const core::settings::AppSettings &stored);
    void FinishRoad(const core::settings::AppSettings &stored);
    void ApplyTheme(const core::settings::AppSettings &stored);
    void FollowSettings(const core::settings::AppSettings &stored);
    void RegisterViews(IProductModule &module);
    void ConfigureLifetime();
    void ListenForLaterLaunches();
    void OnWindowOpened();
    void WaitForFirstScreen();
    void WaitForContentFrame();
    // The next frame swapped is the first screen.
    void ShowAtNextFrame();
    void OnFirstScreenShown(bool drawn);
    void Exit();
    void AbandonAfterFailure(const std::exception_ptr &failure);
    void DestroyWindow();
    [[nodiscard]] QCoro::Task<> OnStartedAsync();
    [[nodiscard]] QCoro::Task<> ExitAsync();
    static void BringToFront(QWindow *window);

    std::shared_ptr<IProductModule> m_module;
    std::unique_ptr<theming::ThemeResources> m_resources;
    std::unique_ptr<theming::DesktopColorScheme> m_colorScheme;
    std::unique_ptr<QuorinContext> m_context;
    std::unique_ptr<shell::ViewRegistry> m_views;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<shell::ShellViewModel> m_shell;
    std::unique_ptr<shell::ShellWindow> m_shellWindow; // owns m_window when the default window is used
    QPointer<QQuickWindow> m_window;
    std::unique_ptr<TerminationSignals> m_termination;
    bool m_started = false;
    bool m_finishing = false;
    bool m_opened = false;
    bool m_firstScreenShown = false;
    bool m_exiting = false;
    QMetaObject::Connection m_contentFrame; // render thread to the UI thread while the content is awaited
};

} // namespace quorin::ui::hosting
