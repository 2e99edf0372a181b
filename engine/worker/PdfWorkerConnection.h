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

// A worker that could not be started or that stopped during a request.
class PdfWorkerException : public core::IOException
{
public:
    using core::IOException::IOException;
    [[nodiscard]] static PdfWorkerException NotStarted()
    {
        return PdfWorkerException(QStringLiteral("The PDF worker could not be started."));
    }
    [[nodiscard]] static PdfWorkerException Stopped()
    {
        return PdfWorkerException(QStringLiteral("The PDF worker stopped unexpectedly."));
    }
    // The worker passed a request's deadline and was ended; callers treat it as a lost worker.
    [[nodiscard]] static PdfWorkerException TimedOut()
    {
        return PdfWorkerException(QStringLiteral("The PDF worker took too long and was stopped."));
    }
};

} // namespace quorin::pdfengine::worker
