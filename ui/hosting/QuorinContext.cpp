/*
 * Builds and ends the services behind the application: logs, crash session, database, stores, work
 * folders, strings and job queue. Create sets up logging and the session first, so that Assemble,
 * which opens the database and constructs the context over it, can fail with the reason on record.
 * Afterwards settings saves reach the queue and the localizer through OnSettingsSaved, and files
 * to open wait here until someone subscribes. Ending takes two calls in order: ShutdownJobsAsync
 * for the queue, then Dispose for the rest; Abandon replaces Dispose when the crash session must
 * stay open. The instance role decides whether the session, job recovery and database upkeep run
 * at all.
 */
#include "ui/hosting/QuorinContext.h"

#include "platform/core/Errors.h"
#include "platform/core/ProductInfo.h"
#include "platform/core/RunOnPool.h"
#include "platform/core/diagnostics/CrashMonitor.h"
#include "platform/core/diagnostics/StartupTimeline.h"
#include "platform/core/filesystem/TempFileManager.h"
#include "platform/core/filesystem/WorkFolder.h"
#include "platform/core/integration/FileAssociations.h"
#include "platform/core/integration/SingleInstance.h"
#include "platform/core/integration/UnsupportedFileAssociations.h"
#include "platform/core/logging/FileLoggerOptions.h"
#include "platform/core/logging/Logging.h"
#include "platform/core/logging/QtMessageRouter.h"
#include "platform/core/logging/RollingFileLoggerProvider.h"
#include "platform/core/settings/AppSettings.h"
#include "platform/jobs/JobQueue.h"
#include "platform/localization/Localizer.h"
#include "platform/localization/StringTable.h"
#include "platform/storage/RecentItemsStore.h"
#include "platform/storage/SettingsService.h"
#include "platform/storage/SqliteJobStore.h"
#include "platform/storage/StateStore.h"
#include "ui/Pages/DefaultAppViewModel.h"
#include "ui/UiDispatcher.h"
#include "ui/hosting/IProductModule.h"
#include "ui/services/NullDialogService.h"
#include "ui/updates/UpdateService.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaMethod>
#include <QThread>

#include <thread>

namespace quorin::ui::hosting {

namespace {

using core::diagnostics::StartupTimeline;

constexpr auto tempMaxAge = std::chrono::hours(48);
// With wipeRetryDelay this bounds WipeDataRoot: 10 tries with 200 ms after each failure make at
// most about 2 seconds of waiting.
constexpr int wipeAttempts = 10;
constexpr auto wipeRetryDelay = std::chrono::milliseconds(200);

// The empty deleter is what lets a shared_ptr point at the singleton: dropping the last copy must
// not delete it.
std::shared_ptr<services::IDialogService> NullDialogs()
{
    // The null service is a process-wide singleton; the context only refers to it.
    return {&services::NullDialogService::Instance(), [](services::IDialogService *) {}};
}

// Without an application object there is no UI thread to post to, so the answer is true and the
// caller acts directly.
bool OnUiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

} // namespace

// Holds what exists before the context does. The constructor takes everything over except
// SessionBegun, which matters only while there is no context: afterwards the role tells Dispose
// whether a session has to be ended.
struct QuorinContext::Parts {
    std::shared_ptr<core::diagnostics::RollingFileLoggerProvider> LogProvider;
    std::unique_ptr<core::LoggerFactory> LoggerFactory;
    std::unique_ptr<core::QtMessageRouter> QtMessages;
    std::unique_ptr<core::diagnostics::CrashMonitor> CrashMonitor;
    std::shared_ptr<const storage::QuorinDatabase> Database;
    storage::DatabaseOpenOutcome DatabaseOutcome = storage::DatabaseOpenOutcome::Opened;
    bool SessionBegun = false;
};

InstanceRole QuorinContext::CurrentInstanceRole()
{
    return core::platform::SingleInstance::Current() != nullptr ? InstanceRole::Primary : InstanceRole::Secondary;
}

std::unique_ptr<QuorinContext> QuorinContext::Create(
    std::shared_ptr<IProductModule> module, const std::optional<QString> &dataRootOverride, InstanceRole role)
{
    if (!module) {
        throw core::ArgumentNullException(QStringLiteral("module"));
    }
    const core::ProductInfo &product = module->Product();
    core::AppPaths paths(product.Id, dataRootOverride);
    paths.EnsureCreated();

    Parts parts;
    core::diagnostics::FileLoggerOptions options;
    options.Directory = paths.Logs();
    options.FilePrefix = product.Id;
    parts.LogProvider = std::make_shared<core::diagnostics::RollingFileLoggerProvider>(options);
    parts.LoggerFactory = std::make_unique<core::LoggerFactory>();
    parts.LoggerFactory->AddProvider(parts.LogProvider);
    // From here on Qt's own messages (QML warnings, the hand-off listener's) reach the log file too.
    parts.QtMessages = std::make_unique<core::QtMessageRouter>(parts.LoggerFactory->CreateLogger(QStringLiteral("Qt")));
    parts.LoggerFactory->CreateLogger(QStringLiteral("Startup"))
        ->Information(u"Starting {Product} {Version}", product.DisplayName, product.VersionText());

    parts.CrashMonitor = std::make_unique<core::diagnostics::CrashMonitor>(
        paths.Root(), parts.LoggerFactory->CreateLogger(QStringLiteral("CrashMonitor")));
    // Only the primary instance opens a crash session; a secondary one must not touch the marker
    // of the primary that may be running beside it.
    if (role == InstanceRole::Primary) {
        parts.CrashMonitor->BeginSession();
        parts.SessionBegun = true;
    }

    // Declared outside the try block and filled by reference, so the catch block can tell whether
    // the context was already constructed when Assemble threw.
    std::unique_ptr<QuorinContext> context;
    try {
        Assemble(context, std::move(module), std::move(paths), role, parts);
    } catch (...) {
        EndFailedStart(context.get(), parts, std::current_exception());
        throw;
    }
    return context;
}

void QuorinContext::Assemble(std::unique_ptr<QuorinContext> &context, std::shared_ptr<IProductModule> module,
    core::AppPaths paths, InstanceRole role, Parts &parts)
{
    // The database comes first because the settings, state, recent items and job stores are all
    // constructed over it.
    auto database = std::make_shared<storage::QuorinDatabase>(
        paths.DatabaseFile(), module->Migrations(), parts.LoggerFactory->CreateLogger(QStringLiteral("Database")));
    parts.DatabaseOutcome = database->Initialize(paths.Backups());
    parts.Database = std::move(database);
    StartupTimeline::Mark(QStringLiteral("database"));

    localization::Localizer &localizer = localization::Localizer::Current();
    localizer.AddResources(localization::StringResourceFolder(QStringLiteral("quorin_ui")));
    if (const QString strings = module->StringsAssembly(); !strings.isEmpty()) {
        localizer.AddResources(strings);
    }
    StartupTimeline::Mark(QStringLiteral("strings"));

    // The logs, crash monitor and database move into the context here, so parts must not be used
    // below this line.
    context.reset(new QuorinContext(std::move(module), std::move(paths), role, std::move(parts)));
    // Replaces the unsupported placeholder that the constructor put in.
    context->SetFileAssociations(core::platform::FileAssociations::ForCurrentProcess());
    // Loaded before the language and the job queue are set up, since both take their values from
    // it.
    const core::settings::AppSettings settings = context->Settings().Load();
    if (context->Settings().LoadedInvalidDocument()) {
        context->CreateLogger(QStringLiteral("Settings"))
            ->Warning(u"The stored settings could not all be read; what could not be read takes its default and the "
                      u"old document is kept as {Section}",
                QString::fromLatin1(storage::SettingsService::InvalidSection));
    }
    localizer.SetCulture(settings.Language);
    context->m_jobs = jobs::JobQueue::Create(context->m_module->JobHandlers(), context->m_jobStore,
        context->CreateLogger(QStringLiteral("Jobs")), settings.EffectiveMaxConcurrentJobs());
    // Connected only once m_jobs is set, because OnSettingsSaved uses the queue without a check.
    // The direct connection runs the slot on the saving thread, so the new job limit applies
    // before the save's signal returns.
    connect(
        context->m_settings.get(), &storage::SettingsService::Changed, context.get(),
        [self = context.get()](const core::settings::AppSettings &saved) { self->OnSettingsSaved(saved); },
        Qt::DirectConnection);
    context->Temp().Cleanup(tempMaxAge);
}

void QuorinContext::EndFailedStart(QuorinContext *context, Parts &parts, const std::exception_ptr &failure)
{
    // A start that fails for a reason it can name (a database another program holds locked, a folder it
    // may not write) is no crash: the reason goes to the log and the session ends normally, so the next
    // start does not report a crash. The parts belong to the context once it exists.
    const std::shared_ptr<core::ILogger> logger = context != nullptr
        ? context->CreateLogger(QStringLiteral("Startup"))
        : parts.LoggerFactory->CreateLogger(QStringLiteral("Startup"));
    // An exception_ptr can only be inspected by rethrowing it; what is not a std::exception is
    // logged without details.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        logger->Critical(error, u"Start-up failed");
    } catch (...) {
        logger->Log(core::LogLevel::Critical, nullptr, u"Start-up failed");
    }
    // Dispose ends the session itself when the role is primary, and closes the logs, so the
    // critical entry above has to be written first.
    if (context != nullptr) {
        context->Dispose();
    } else if (parts.SessionBegun) {
        parts.CrashMonitor->EndSession();
    }
}

// Members are initialised in the order the class declares them, not in the order of this list.
// m_paths and m_database must therefore be declared before the stores and folders built from them,
// and m_endedWork before m_work, so that ended sessions are claimed before this one begins its own
// folder.
QuorinContext::QuorinContext(
    std::shared_ptr<IProductModule> module, core::AppPaths paths, InstanceRole role, Parts parts)
    : m_module(std::move(module))
    , m_paths(std::move(paths))
    , m_role(role)
    , m_logProvider(std::move(parts.LogProvider))
    , m_loggerFactory(std::move(parts.LoggerFactory))
    , m_qtMessages(std::move(parts.QtMessages))
    , m_crashMonitor(std::move(parts.CrashMonitor))
    , m_database(std::move(parts.Database))
    , m_databaseOutcome(parts.DatabaseOutcome)
    , m_settings(std::make_unique<storage::SettingsService>(m_database))
    , m_state(std::make_unique<storage::StateStore>(m_database))
    , m_recentItems(std::make_unique<storage::RecentItemsStore>(m_database))
    , m_temp(std::make_unique<core::filesystem::TempFileManager>(m_paths.Temp()))
    , m_endedWork(core::filesystem::WorkFolder::ClaimEnded(m_paths.Recovery()))
    , m_work(core::filesystem::WorkFolder::Begin(m_paths.Recovery()))
    , m_localizer(&localization::Localizer::Current())
    , m_jobStore(std::make_shared<storage::SqliteJobStore>(m_database))
    , m_dialogs(NullDialogs())
    , m_fileAssociations(core::platform::UnsupportedFileAssociations::Instance())
{ }

// Does nothing more after an earlier Dispose or Abandon, since both set m_disposed.
QuorinContext::~QuorinContext()
{
    Dispose();
}

const core::ProductInfo &QuorinContext::Product() const
{
    return m_module->Product();
}

std::shared_ptr<core::ILogger> QuorinContext::CreateLogger(const QString &category) const
{
    // Work that was under way when the application ended may still finish before the event loop does; its
    // loggers write nothing once the logs are closed.
    return m_loggerFactory ? m_loggerFactory->CreateLogger(category) : core::NullLogger();
}

void QuorinContext::SetDialogs(std::shared_ptr<services::IDialogService> dialogs)
{
    m_dialogs = dialogs ? std::move(dialogs) : NullDialogs();
}

void QuorinContext::SetUpdates(updates::UpdateService *service)
{
    // Setting the same service again emits nothing. A new one becomes a child of the context and
    // is deleted with it; the one it replaces is not deleted here.
    if (service == m_updates) {
        return;
    }
    if (service != nullptr) {
        service->setParent(this);
    }
    m_updates = service;
    Q_EMIT UpdatesChanged();
}

std::vector<std::unique_ptr<core::filesystem::WorkFolder>> QuorinContext::TakeEndedWork()
{
    // Ownership passes to the caller, so a second call returns an empty list. Folders nobody took
    // are let go in Dispose.
    return std::exchange(m_endedWork, {});
}

std::shared_ptr<jobs::IJobStore> QuorinContext::JobStore() const
{
    return m_jobStore;
}

pages::DefaultAppViewModel &QuorinContext::DefaultApp()
{
    // Created at first use and owned by the context as its child, so the reference is valid as
    // long as the context lives.
    if (m_defaultApp == nullptr) {
        m_defaultApp = new pages::DefaultAppViewModel(*this, this);
    }
    return *m_defaultApp;
}

void QuorinContext::SetFileAssociations(std::shared_ptr<core::platform::IFileAssociations> associations)
{
    if (!associations) {
        throw core::ArgumentNullException(QStringLiteral("associations"));
    }
    m_fileAssociations = std::move(associations);
}

void QuorinContext::OnSettingsSaved(const core::settings::AppSettings &settings)
{
    // Settings may be saved on any thread, but the localizer announces the new language to views, which
    // must hear it on the UI thread.
    m_jobs->SetMaxConcurrency(settings.EffectiveMaxConcurrentJobs());
    // Copied because the posted call may run after the caller's settings object is gone.
    const QString language = settings.Language;
    if (OnUiThread()) {
        m_localizer->SetCulture(language);
        return;
    }
    PostTo(
        this, [this, language] { m_localizer->SetCulture(language); }, QStringLiteral("applying the language"));
}

QCoro::Task<int> QuorinContext::RecoverJobsAsync(std::stop_token stop)
{
    // A secondary instance reports 0 recovered jobs without asking the queue: the unfinished jobs
    // in the store may be running in the primary.
    if (m_role != InstanceRole::Primary) {
        co_return 0;
    }
    co_return co_await m_jobs->RecoverAsync(std::move(stop));
}

QCoro::Task<> QuorinContext::MaintainDatabaseAsync()
{
    if (m_role != InstanceRole::Primary) {
        co_return;
    }
    // The closure holds shared pointers and a logger instead of this, so the work on the pool may
    // outlast the context.
    co_await core::RunOnPool(
        [database = m_database, jobs = m_jobStore, logger = CreateLogger(QStringLiteral("Database"))] {
            // A failure ends as a warning here instead of reaching the awaiting caller; when the
            // purge throws, the verification is skipped for this start.
            try {
                const int purged = jobs->PurgeHistory(JobHistoryAge);
                if (purged > 0) {
                    // The age is spelled out in the text, so it has to be changed together with
                    // JobHistoryAge.
                    logger->Information(u"Removed {Count} finished jobs older than 30 days", purged);
                }
                (void)database->VerifyInBackground();
            } catch (const std::exception &error) {
                logger->Warning(error, u"Database housekeeping failed");
            }
        });
}

// Must be awaited before Dispose, which does not stop the queue and closes the logs that the jobs
// write to.
QCoro::Task<> QuorinContext::ShutdownJobsAsync()
{
    co_await m_jobs->DisposeAsync();
}

void QuorinContext::RequestOpenFiles(const QStringList &files)
{
    // Any connected receiver counts. Without one the files are collected: launches with a.txt and
    // then b.txt leave one list of both, in that order.
    if (isSignalConnected(QMetaMethod::fromSignal(&QuorinContext::OpenFilesRequested))) {
        Q_EMIT OpenFilesRequested(files);
        return;
    }
    m_pendingOpen.append(files);
}

QMetaObject::Connection QuorinContext::SubscribeOpenFiles(QObject *receiver, OpenFilesHandler handler)
{
    if (receiver == nullptr || !handler) {
        throw core::ArgumentNullException(receiver == nullptr ? QStringLiteral("receiver") : QStringLiteral("handler"));
    }
    // Connected before the backlog is handed over, so a request made while the handler runs is
    // signalled to it rather than queued.
    QMetaObject::Connection connection = connect(this, &QuorinContext::OpenFilesRequested, receiver, handler);
    if (!m_pendingOpen.isEmpty()) {
        // The list is emptied before the handler runs, so only the first subscriber gets the
        // backlog. The handler is called directly, before the caller has the returned connection.
        handler(std::exchange(m_pendingOpen, {}));
    }
    return connection;
}

void QuorinContext::Dispose()
{
    if (std::exchange(m_disposed, true)) {
        return;
    }
    if (m_role == InstanceRole::Primary) {
        m_crashMonitor->EndSession();
    }
    m_endedWork.clear();
    // The work folder survives only when keeping was requested and it has records. With the
    // request and two records it stays for the next start; with the request and none, or without
    // the request, it is removed.
    if (!m_keepWork || m_work->Records().isEmpty()) {
        m_work->Remove();
    }
    // The logs close before the wipe, so that nothing is being logged into folders that are being
    // deleted.
    CloseLogs();
    if (m_dataWipeRequested) {
        WipeDataRoot(m_paths.Root());
    }
}

void QuorinContext::Abandon()
{
    // Leaves the crash session open and the work folder in place. Setting m_disposed also keeps
    // the destructor's Dispose from ending the session after all.
    if (!std::exchange(m_disposed, true)) {
        CloseLogs();
    }
}

void QuorinContext::CloseLogs()
{
    // The router goes first because it writes through a logger of the factory. Once the factory is
    // gone, CreateLogger hands out null loggers; the provider is closed last.
    m_qtMessages.reset();
    m_loggerFactory.reset();
    m_logProvider->Dispose();
}

void QuorinContext::WipeDataRoot(const QString &root)
{
    // Open connections would keep the database files in use while the folder is removed.
    storage::QuorinDatabase::ReleaseConnections();
    // Stops as soon as the folder is gone, and does nothing when it never existed. A failed try
    // still deletes what it can, so the next one has less left; the waits block the calling
    // thread.
    for (int attempt = 0; attempt < wipeAttempts && QDir(root).exists(); ++attempt) {
        if (!QDir(root).removeRecursively()) {
            std::this_thread::sleep_for(wipeRetryDelay);
        }
    }
}

} // namespace quorin::ui::hosting
