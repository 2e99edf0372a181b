#pragma once

#include "platform/core/AppPaths.h"
#include "platform/storage/QuorinDatabase.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include <QCoro/QCoroTask>

namespace quorin::core {
class ILogger;
class LoggerFactory;
class QtMessageRouter;
struct ProductInfo;
} // namespace quorin::core
namespace quorin::core::diagnostics {
class CrashMonitor;
class RollingFileLoggerProvider;
} // namespace quorin::core::diagnostics
namespace quorin::core::filesystem {
class TempFileManager;
class WorkFolder;
} // namespace quorin::core::filesystem
namespace quorin::core::platform {
class IFileAssociations;
}
namespace quorin::core::settings {
struct AppSettings;
}
namespace quorin::localization {
class Localizer;
}
namespace quorin::storage {
class RecentItemsStore;
class SettingsService;
class SqliteJobStore;
class StateStore;
} // namespace quorin::storage
namespace quorin::jobs {
class IJobStore;
class JobQueue;
} // namespace quorin::jobs

namespace quorin::ui::pages {
class DefaultAppViewModel;
}
namespace quorin::ui::services {
class IDialogService;
}
namespace quorin::ui::shell {
class ShellViewModel;
}
namespace quorin::ui::updates {
class UpdateService;
}

namespace quorin::ui::hosting {

class IProductModule;

// Whether this process holds the data root's single-instance lock. Only the holder owns the crash session
// (and, with it, the session marker): a second instance whose hand-off failed must leave the first one's
// marker alone.
enum class InstanceRole { Primary, Secondary };

// The service root of the running application, built once by Create and handed to the product module, to
// every page and to the shell. Its members are the services, created in a fixed order. UI thread only,
// except where a member says otherwise.
class QuorinContext : public QObject
{
    Q_OBJECT

public:
    using OpenFilesHandler = std::function<void(const QStringList &paths)>;

    // The whole composition, in order: data folders, the log writer and its first line, the crash session
    // (primary instance only), the database, the shell's then the product's string tables, the stores,
    // the settings with their language, a sweep of old temporary files, the claim of the work folders that
    // ended runs left (those without records are removed) and this run's own work folder. A step that fails
    // after the crash session began is logged ("Start-up failed", with its reason) and the session ends
    // normally before the failure goes on to the caller; folders and the log file stay.
    [[nodiscard]] static std::unique_ptr<QuorinContext> Create(
        std::shared_ptr<IProductModule> module, const std::optional<QString> &dataRootOverride, InstanceRole role);
    // The role of this process: primary when it holds the single-instance lock.
    [[nodiscard]] static InstanceRole CurrentInstanceRole();

    ~QuorinContext() override;

    [[nodiscard]] IProductModule &Module() const { return *m_module; }
    [[nodiscard]] const core::ProductInfo &Product() const;
    [[nodiscard]] const core::AppPaths &Paths() const { return m_paths; }
    [[nodiscard]] InstanceRole Role() const { return m_role; }
    [[nodiscard]] core::LoggerFactory &LoggerFactory() const { return *m_loggerFactory; }
    // After Dispose (or Abandon), a logger that writes nothing.
    [[nodiscard]] std::shared_ptr<core::ILogger> CreateLogger(const QString &category) const;
    [[nodiscard]] core::diagnostics::CrashMonitor &CrashMonitor() const { return *m_crashMonitor; }
    [[nodiscard]] const std::shared_ptr<const storage::QuorinDatabase> &Database() const { return m_database; }
    [[nodiscard]] storage::DatabaseOpenOutcome DatabaseOutcome() const { return m_databaseOutcome; }
    [[nodiscard]] storage::SettingsService &Settings() const { return *m_settings; }
    [[nodiscard]] storage::StateStore &State() const { return *m_state; }
    [[nodiscard]] storage::RecentItemsStore &RecentItems() const { return *m_recentItems; }
    [[nodiscard]] core::filesystem::TempFileManager &Temp() const { return *m_temp; }
    // This run's work folder under Paths().Recovery(): the working copies of edited documents and the documents
    // made in the application, with the records that let a later run give unsaved changes back after a crash.
    // Removed by Dispose.
    [[nodiscard]] core::filesystem::WorkFolder &WorkFolder() const { return *m_work; }
    // The work folders that earlier runs left with records when they crashed, claimed at start-up so that no
    // other run offers them meanwhile. The first call takes them (the product offers them back), later calls
    // get none; folders nobody took are let go at Dispose and stay for a later run.
    [[nodiscard]] std::vector<std::unique_ptr<core::filesystem::WorkFolder>> TakeEndedWork();
    [[nodiscard]] localization::Localizer &Localizer() const { return *m_localizer; }
    // The queue of background jobs with the product's handlers, running as many at once as the settings allow.
    [[nodiscard]] const std::shared_ptr<jobs::JobQueue> &Jobs() const { return m_jobs; }
    // Where the queue keeps its jobs and their logs; its reads block, so callers run them on the pool.
    [[nodiscard]] std::shared_ptr<jobs::IJobStore> JobStore() const;

    // Re-queues the jobs an earlier run left unfinished. Only the instance that holds the single-instance lock
    // does this: a second instance must never cancel the first one's running jobs. Answers how many it recovered.
    [[nodiscard]] QCoro::Task<int> RecoverJobsAsync(std::stop_token stop);

    // Housekeeping kept off the road to the first frame, on the thread pool: finished jobs older than
    // JobHistoryAge leave the database with their log lines, then the database's full integrity check runs (a
    // damaged file is moved aside at the next start). Only the primary instance does this. Failures are logged.
    [[nodiscard]] QCoro::Task<> MaintainDatabaseAsync();
    static constexpr std::chrono::hours JobHistoryAge {24 * 30};
    // Cancels running jobs (they become interrupted) and stops the queue, at most 5 seconds; awaited at exit,
    // before Dispose.
    [[nodiscard]] QCoro::Task<> ShutdownJobsAsync();

    // The do-nothing service until the main window installs its own; read it when acting, never while
    // being built.
    [[nodiscard]] services::IDialogService &Dialogs() const { return *m_dialogs; }
    void SetDialogs(std::shared_ptr<services::IDialogService> dialogs);
    [[nodiscard]] shell::ShellViewModel *Shell() const { return m_shell; }
    void SetShell(shell::ShellViewModel *shell) { m_shell = shell; }
    // The run's update service, or null when this copy is not updated from here (set once at start-up;
    // the context becomes its parent).
    [[nodiscard]] updates::UpdateService *Updates() const { return m_updates; }
    void SetUpdates(updates::UpdateService *service);
    [[nodiscard]] const std::shared_ptr<core::platform::IFileAssociations> &FileAssociations() const
    {
        return m_fileAssociations;
    }
    void SetFileAssociations(std::shared_ptr<core::platform::IFileAssociations> associations);
    // The one default-app offer of the run, created on first use; read it once the file associations are set.
    [[nodiscard]] pages::DefaultAppViewModel &DefaultApp();

    // Delivers the paths to the listeners, or keeps them until the first listener subscribes.
    void RequestOpenFiles(const QStringList &files);
    // Subscribes handler for as long as receiver lives. Paths that arrived while nobody listened go, merged in
    // arrival order, to this handler alone, once; later listeners get only later requests.
    QMetaObject::Connection SubscribeOpenFiles(QObject *receiver, OpenFilesHandler handler);

    [[nodiscard]] bool DataWipeRequested() const { return m_dataWipeRequested; }
    // The data root is deleted when the context is disposed.
    void RequestDataWipe() { m_dataWipeRequested = true; }

    // The run ends without asking about unsaved changes (the system ends the session): its work folder
    // stays, so that the next start offers back what the records in it describe.
    void KeepWorkForNextStart() { m_keepWork = true; }

    // Ends the crash session (primary only), removes this run's work folder unless it is kept for the next
    // start with records in it, closes the loggers and then wipes the data root when asked.
    // Called once, at exit; later calls do nothing.
    void Dispose();
    // Start-up failed after the context was built: closes the loggers but leaves the crash session open, so
    // that the next start tells the user this one did not end normally, and the work folder as a crash leaves
    // it, for the next start to sweep. Dispose does nothing afterwards.
    void Abandon();

Q_SIGNALS:
    void OpenFilesRequested(const QStringList &paths);
    void UpdatesChanged();

private:
    struct Parts;
    QuorinContext(std::shared_ptr<IProductModule> module, core::AppPaths paths, InstanceRole role, Parts parts);
    // The steps of Create after the crash session began; context is set as soon as it exists.
    static void Assemble(std::unique_ptr<QuorinContext> &context, std::shared_ptr<IProductModule> module,
        core::AppPaths paths, InstanceRole role, Parts &parts);
    static void EndFailedStart(QuorinContext *context, Parts &parts, const std::exception_ptr &failure);

    void OnSettingsSaved(const core::settings::AppSettings &settings);
    void CloseLogs();
    static void WipeDataRoot(const QString &root);

    std::shared_ptr<IProductModule> m_module;
    core::AppPaths m_paths;
    InstanceRole m_role;
    std::shared_ptr<core::diagnostics::RollingFileLoggerProvider> m_logProvider;
    std::unique_ptr<core::LoggerFactory> m_loggerFactory;
    std::unique_ptr<core::QtMessageRouter> m_qtMessages;
    std::unique_ptr<core::diagnostics::CrashMonitor> m_crashMonitor;
    std::shared_ptr<const storage::QuorinDatabase> m_database;
    storage::DatabaseOpenOutcome m_databaseOutcome;
    std::unique_ptr<storage::SettingsService> m_settings;
    std::unique_ptr<storage::StateStore> m_state;
    std::unique_ptr<storage::RecentItemsStore> m_recentItems;
    std::unique_ptr<core::filesystem::TempFileManager> m_temp;
    std::vector<std::unique_ptr<core::filesystem::WorkFolder>> m_endedWork; // claimed before this run's own began
    std::unique_ptr<core::filesystem::WorkFolder> m_work;
    localization::Localizer *m_localizer;
    std::shared_ptr<storage::SqliteJobStore> m_jobStore;
    std::shared_ptr<jobs::JobQueue> m_jobs;
    std::shared_ptr<services::IDialogService> m_dialogs;
    shell::ShellViewModel *m_shell = nullptr;
    updates::UpdateService *m_updates = nullptr; // a child of this object
    std::shared_ptr<core::platform::IFileAssociations> m_fileAssociations;
    pages::DefaultAppViewModel *m_defaultApp = nullptr; // a child of this object
    QStringList m_pendingOpen;
    bool m_dataWipeRequested = false;
    bool m_disposed = false;
    bool m_keepWork = false;
};

} // namespace quorin::ui::hosting
