#include "platform/core/diagnostics/UnobservedTaskFailures.h"

#include "platform/core/diagnostics/FatalSignalHandler.h"

#include <QThreadPool>

#include <mutex>

namespace quorin::core::diagnostics {

namespace {

std::mutex handlerLock; // guards handler: failures are reported from any pool thread
UnobservedFailureHandler handler;

UnobservedFailureHandler CurrentHandler()
{
    const std::lock_guard lock(handlerLock);
    return handler;
}

} // namespace

void SetUnobservedFailureHandler(UnobservedFailureHandler newHandler)
{
    const std::lock_guard lock(handlerLock);
    handler = std::move(newHandler);
}

void ReportUnobservedFailure(const std::exception_ptr &failure)
{
    const UnobservedFailureHandler receiver = CurrentHandler();
    if (!failure || !receiver) {
        return;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        try {
            receiver(error);
        } catch (...) {
            // The receiver is the last resort; a failure inside it has nowhere left to go.
        }
    } catch (...) {
        // Not an exception object: nothing can be said about it.
    }
}

void RunDetachedOnPool(std::function<void()> work)
{
    QThreadPool::globalInstance()->start([work = std::move(work)] {
        FatalSignalHandler::PrepareThread();
        try {
            work();
        } catch (...) {
            ReportUnobservedFailure(std::current_exception());
        }
    });
}

} // namespace quorin::core::diagnostics
