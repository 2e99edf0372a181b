#pragma once

#include "platform/core/Errors.h"

#include <functional>
#include <memory>

namespace quorin::pdfengine::worker {

// What ends one started worker. Destroying it ends the worker in order (its
// input is closed so that it can release its documents), forcibly after a short
// grace period, and closes the pipe ends.
class IPdfWorkerLifetime
{
public:
    virtual ~IPdfWorkerLifetime() = default;
    // Ends a worker that no longer answers, from any thread, so that a request
    // blocked on it fails.
    virtual void Kill() noexcept = 0;
    // The worker's process id, 0 for a worker inside this process (for
    // diagnostics and tests).
    [[nodiscard]] virtual qint64 ProcessId() const { return 0; }
};

// The pipes of one started worker. The descriptors belong to Lifetime and stay
// valid until it is destroyed.
struct PdfWorkerConnection {
    int ToWorker = -1;
    int FromWorker = -1;
    std::shared_ptr<IPdfWorkerLifetime> Lifetime;
};

// Starts one worker; called once per worker start.
using PdfWorkerStarter = std::function<PdfWorkerConnection()>;

// A worker that could not be started or that stopped during a request. Its reason tells a worker that was
// ended for passing a deadline or its memory limit, which a hostile document causes, from one that failed.
class PdfWorkerException : public core::IOException
{
public:
    enum class Reason {
        NotStarted,
        Stopped,
        TimedOut,
        OutOfMemory,
    };

    explicit PdfWorkerException(QString message, Reason reason = Reason::Stopped)
        : core::IOException(std::move(message))
        , m_reason(reason)
    {
    }
    [[nodiscard]] Reason Why() const { return m_reason; }
    // A deadline or the memory limit ended the worker: the request asked for more than a sound file needs.
    [[nodiscard]] bool IsTooMuchWork() const { return m_reason == Reason::TimedOut || m_reason == Reason::OutOfMemory; }

    [[nodiscard]] static PdfWorkerException NotStarted()
    {
        return PdfWorkerException(QStringLiteral("The PDF worker could not be started."), Reason::NotStarted);
    }
    [[nodiscard]] static PdfWorkerException Stopped()
    {
        return PdfWorkerException(QStringLiteral("The PDF worker stopped unexpectedly."), Reason::Stopped);
    }
    // The worker passed a request's deadline and was ended; callers treat it as a lost worker.
    [[nodiscard]] static PdfWorkerException TimedOut()
    {
        return PdfWorkerException(QStringLiteral("The PDF worker took too long and was stopped."), Reason::TimedOut);
    }
    // The worker reached the memory limit it runs under and ended; callers treat it as a lost worker.
    [[nodiscard]] static PdfWorkerException OutOfMemory()
    {
        return PdfWorkerException(
            QStringLiteral("The PDF worker ran out of memory and was stopped."), Reason::OutOfMemory);
    }

private:
    Reason m_reason;
};

} // namespace quorin::pdfengine::worker
