#pragma once

#include <QString>

namespace quorin::core::diagnostics::FatalSignalHandler {

// Installs handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT that write a short crash report
// ("Source: AppDomain", then the signal, fault address and thread) as
// <rootFolder>/crashes/crash-yyyyMMdd-HHmmss-<32 hex digits>.txt and then let the signal end the
// process as it would have without them. After the first line come the stack's frame addresses and
// the executable modules (address range, file offset and file name without its folder), enough to
// resolve the frames offline. Inside a signal handler only async-signal-safe calls are allowed (no
// allocation, no locks, no Qt), so everything the handler needs is prepared here: an open descriptor
// of rootFolder, a fresh GUID for the file name, the unwinder loaded and an alternate stack for this
// thread. The report holds no user text, so it needs no redaction. A later call replaces the folder.
// Throws IOException when rootFolder cannot be opened.
void Install(const QString &rootFolder);

// Gives the calling thread its own alternate signal stack (once; freed when the thread ends), so that a
// stack overflow on it can still be reported: an overflowing thread has no stack left for the handler.
// Every thread the application starts calls this first (pool work through RunOnPool and the job queue,
// the log writer, the hand-off listener); cheap after the first call on a thread.
void PrepareThread();

// Tells the handlers that the failure ending the process was already reported in full (the terminate
// handler does so before it calls abort), so the signal that follows writes no second report.
void MarkReported();

} // namespace quorin::core::diagnostics::FatalSignalHandler
