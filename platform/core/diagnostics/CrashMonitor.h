#pragma once

#include "platform/core/logging/Logging.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace quorin::core::diagnostics {

class CrashRecorder;

// Notices that the previous run ended without an orderly shutdown, through a marker file
// (<root>/session.marker) that exists only while the application runs, and writes a crash report
// into <root>/crashes for every failure that nothing handled:
// - an exception that reaches std::terminate on any thread (source "AppDomain"), logged at Critical
//   and written in full, redacted;
// - a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), written by an async-signal-safe handler;
// - a failure of detached pool work (source "UnobservedTask"), which does not end the process.
// The hooks are process-wide and stay installed for the life of the process; the latest monitor whose
// session began receives them.
class CrashMonitor
{
public:
    // UTC time; tests pass a fixed time.
    using Clock = std::function<QDateTime()>;

    // Computes the two paths only; touches no file. Throws ArgumentNullException for an empty rootFolder.
    CrashMonitor(const QString &rootFolder, std::shared_ptr<ILogger> logger, Clock utcNow = {});
    ~CrashMonitor();
    CrashMonitor(const CrashMonitor &) = delete;
    CrashMonitor &operator=(const CrashMonitor &) = delete;

    // Notes whether the marker of an earlier run is still there, (over)writes the marker with the
    // current UTC time and installs the hooks. A marker that cannot be written throws IOException or
    // UnauthorizedAccessException: start-up should not go on without crash detection.
    void BeginSession();

    // Deletes the marker. Any I/O failure is ignored (the next run then reports a crash); a refused
    // access throws UnauthorizedAccessException.
    void EndSession();

    [[nodiscard]] bool PreviousSessionCrashed() const { return m_previousSessionCrashed; }
    [[nodiscard]] const QString &CrashFolder() const { return m_crashFolder; }

private:
    QString m_rootFolder;
    QString m_markerPath;
    QString m_crashFolder;
    std::shared_ptr<const CrashRecorder> m_recorder; // shared with the process-wide hooks
    bool m_previousSessionCrashed = false;
};

} // namespace quorin::core::diagnostics
