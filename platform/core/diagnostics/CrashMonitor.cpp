/*
 * Detects an unclean end of the previous run through a marker file and writes reports for failures
 * that nothing caught. BeginSession publishes the monitor's recorder in activeRecorder, where the
 * terminate and detached-work hooks fetch it under hookLock. Fatal signals take a separate path
 * through FatalSignalHandler, which is given only the root folder. EndSession removes the marker
 * but leaves the hooks and the recorder in place, so the recorder outlives the monitor.
 */
#include "platform/core/diagnostics/CrashMonitor.h"

#include "platform/core/AppPaths.h"
#include "platform/core/Errors.h"
#include "platform/core/Formatting.h"
#include "platform/core/diagnostics/FatalSignalHandler.h"
#include "platform/core/diagnostics/RoundTripTime_p.h"
#include "platform/core/diagnostics/SensitiveDataRedactor.h"
#include "platform/core/diagnostics/UnobservedTaskFailures.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <unistd.h>

#include <cerrno>
#include <exception>
#include <mutex>

namespace quorin::core::diagnostics {

// Writes one crash report per failure. Shared by the monitor and the process-wide hooks; immutable,
// so concurrent reports need no lock (file names differ by a fresh GUID).
class CrashRecorder
{
public:
    CrashRecorder(QString crashFolder, std::shared_ptr<ILogger> logger, CrashMonitor::Clock utcNow)
        : m_crashFolder(std::move(crashFolder))
        , m_logger(std::move(logger))
        , m_utcNow(std::move(utcNow))
    {
    }

    [[nodiscard]] QDateTime UtcNow() const { return m_utcNow(); }

    // I/O failures are swallowed: the failure being recorded matters more than its report.
    void Record(const std::exception &error, const QString &source) const
    {
        try {
            // Logging comes first, so the failure is already passed to the logger if creating the
            // folder or the file then fails.
            m_logger->Critical(error, u"Unhandled exception from {Source}", source);
            CreatePrivateFolder(m_crashFolder);
            const QString name = QStringLiteral("crash-%1-%2.txt")
                                     .arg(Format::DateTime(UtcNow(), u"yyyyMMdd-HHmmss"),
                                          QUuid::createUuid().toString(QUuid::Id128));
            const QString content = QStringLiteral("Source: ") + source + QStringLiteral("\r\n") + ExceptionText(error);
            QFile file(QDir(m_crashFolder).filePath(name));
            // NewOnly refuses to open a name that already exists, so an earlier report is never
            // overwritten. If opening fails, no report is written and nothing is thrown.
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                file.write(SensitiveDataRedactor::Redact(content).toUtf8());
            }
        } catch (const IOException &) {
        } catch (const UnauthorizedAccessException &) {
        }
    }

private:
    const QString m_crashFolder;
    const std::shared_ptr<ILogger> m_logger;
    const CrashMonitor::Clock m_utcNow;
};

namespace {

std::mutex hookLock; // guards activeRecorder: the hooks run on whatever thread failed
std::shared_ptr<const CrashRecorder> activeRecorder;

std::shared_ptr<const CrashRecorder> ActiveRecorder()
{
    // The returned copy keeps the recorder alive while a report is written, even if another
    // session replaces it meanwhile, and the lock is not held during file access.
    const std::lock_guard lock(hookLock);
    return activeRecorder;
}

[[noreturn]] void OnTerminate()
{
    // This is null when std::terminate was called with no exception in flight, for example by
    // destroying a joinable thread; then only the abort below runs.
    if (const std::exception_ptr failure = std::current_exception()) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            if (const auto recorder = ActiveRecorder()) {
                recorder->Record(error, QStringLiteral("AppDomain"));
                // The abort below raises SIGABRT, which the signal handler also catches. The mark
                // is set first, and only after a recorder has dealt with the error, so that one
                // failure does not get two reports.
                FatalSignalHandler::MarkReported();
            }
        } catch (...) {
            // Not an exception object: the abort below is reported by the signal handler instead.
        }
    }
    std::abort();
}

void OnUnobservedFailure(const std::exception &error)
{
    if (const auto recorder = ActiveRecorder()) {
        recorder->Record(error, QStringLiteral("UnobservedTask"));
    }
}

void InstallHooks(std::shared_ptr<const CrashRecorder> recorder, const QString &rootFolder)
{
    {
        // The recorder is published before the hooks are set, so a hook that fires at once already
        // finds it.
        const std::lock_guard lock(hookLock);
        activeRecorder = std::move(recorder);
    }
    std::set_terminate(&OnTerminate);
    SetUnobservedFailureHandler(&OnUnobservedFailure);
    FatalSignalHandler::Install(rootFolder);
}

} // namespace

CrashMonitor::CrashMonitor(const QString &rootFolder, std::shared_ptr<ILogger> logger, Clock utcNow)
    : m_rootFolder(rootFolder)
{
    if (rootFolder.isEmpty()) {
        throw ArgumentNullException(QStringLiteral("rootFolder"));
    }
    const QDir root(rootFolder);
    m_markerPath = root.filePath(QStringLiteral("session.marker"));
    m_crashFolder = root.filePath(QStringLiteral("crashes"));
    // A null logger and an empty clock are replaced here, which is why the recorder can use both
    // without checking.
    m_recorder = std::make_shared<const CrashRecorder>(
        m_crashFolder, logger ? std::move(logger) : NullLogger(),
        utcNow ? std::move(utcNow) : Clock([] { return QDateTime::currentDateTimeUtc(); }));
}

CrashMonitor::~CrashMonitor() = default;

void CrashMonitor::BeginSession()
{
    // This has to come before the marker is opened for writing; afterwards the file would exist on
    // every run.
    m_previousSessionCrashed = QFile::exists(m_markerPath);
    CreatePrivateFolder(m_rootFolder);
    QFile marker(m_markerPath);
    const QByteArray content = RoundTripUtc(m_recorder->UtcNow()).toUtf8();
    // QFile buffers what it is given, so a full disk may show only at the flush. Without it the
    // error would go unnoticed when the file closes.
    if (!marker.open(QIODevice::WriteOnly | QIODevice::Truncate) || marker.write(content) != content.size() ||
        !marker.flush()) {
        const QString message = QStringLiteral("Could not write the session marker %1.").arg(m_markerPath);
        if (marker.error() == QFileDevice::PermissionsError) {
            throw UnauthorizedAccessException(message);
        }
        throw IOException(message);
    }
    // Installed last: if the marker cannot be written, the exception leaves the hooks as they
    // were.
    InstallHooks(m_recorder, m_rootFolder);
}

void CrashMonitor::EndSession()
{
    if (::unlink(QFile::encodeName(m_markerPath).constData()) == 0) {
        return;
    }
    // Saved at once, because building the message could change errno. A marker that is already
    // gone gives ENOENT, which passes silently.
    const int error = errno;
    if (error == EACCES || error == EPERM) {
        ThrowForErrno(error, QStringLiteral("Could not delete the session marker %1:").arg(m_markerPath));
    }
}

} // namespace quorin::core::diagnostics
