#include "ui/SafetyNet.h"

#include "platform/core/Errors.h"
#include "ui/UiDispatcher.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>

namespace quorin::ui {

namespace {

Q_LOGGING_CATEGORY(safetyNetLog, "quorin.ui.safetynet")

SafetyNet::Handler &CurrentHandler()
{
    static SafetyNet::Handler handler;
    return handler;
}

// Rethrowing from a function that may not throw reaches std::terminate with the failure still current,
// which is what the crash monitor's hook reads.
[[noreturn]] void EndProcess(const std::exception_ptr &failure) noexcept
{
    std::rethrow_exception(failure);
}

void LogFailure(const std::exception_ptr &failure, const QString &where)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        qCCritical(safetyNetLog).noquote() << "Unhandled exception in a UI action (the app kept running):" << where
                                           << core::ExceptionTypeName(e) << core::ExceptionMessage(e);
    } catch (...) {
        qCCritical(safetyNetLog).noquote() << "Unhandled exception in a UI action (the app kept running):" << where;
    }
}

void Deliver(const std::exception_ptr &failure, const QString &where)
{
    const SafetyNet::Handler &handler = CurrentHandler();
    if (!handler) {
        LogFailure(failure, where);
        return;
    }
    try {
        handler(failure, where);
    } catch (...) {
        // The handler itself failed (for example while showing the notice): log both rather than let
        // the second failure escape into the event loop.
        LogFailure(failure, where);
        LogFailure(std::current_exception(), QStringLiteral("safety net handler"));
    }
}

} // namespace

void SafetyNet::SetHandler(Handler handler)
{
    CurrentHandler() = std::move(handler);
}

void SafetyNet::Report(std::exception_ptr failure, const QString &where)
{
    if (!failure) {
        return;
    }
    if (!IsRecoverable(failure)) {
        EndProcess(failure);
    }
    const QCoreApplication *app = QCoreApplication::instance();
    if (app != nullptr && QThread::currentThread() != app->thread()) {
        PostToUiThread([failure, where] { Deliver(failure, where); });
        return;
    }
    Deliver(failure, where);
}

bool IsRecoverable(const std::exception_ptr &failure)
{
    if (!failure) {
        return true;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc &) {
        return false;
    } catch (...) {
        return true;
    }
}

void StartAndReport(QCoro::Task<> task, QString where)
{
    // The wrapper's frame outlives this call: QCoro destroys it after it finishes.
    [[maybe_unused]] auto running = [](QCoro::Task<> task, QString where) -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (const core::OperationCanceledException &) {
            // The user or the owner cancelled; nothing to report.
        } catch (...) {
            SafetyNet::Report(std::current_exception(), where);
        }
    }(std::move(task), std::move(where));
}

} // namespace quorin::ui
