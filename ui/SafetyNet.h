#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <new>
#include <utility>

namespace quorin::ui {

// The one place where an exception that reached a UI boundary (a slot, a posted lambda, a command, a
// coroutine started from the UI) ends up. Exceptions must never cross into Qt's event loop, which is not
// exception-safe. The shell installs a handler that logs the failure and shows an error notice; until
// then failures are logged through Qt's message handler.
class SafetyNet
{
public:
    using Handler = std::function<void(std::exception_ptr failure, const QString &where)>;

    // Replaces the handler; an empty handler restores the default (a log line). UI thread only.
    static void SetHandler(Handler handler);

    // Hands a caught failure to the handler on the UI thread (posted there when called on another
    // thread). A failure that is not recoverable is not reported: the process terminates with it still
    // current, so that the crash monitor records it.
    static void Report(std::exception_ptr failure, const QString &where);
};

// False for failures the process cannot survive (running out of memory); true for everything else, a null
// failure included.
[[nodiscard]] bool IsRecoverable(const std::exception_ptr &failure);

// Runs action inside the exception boundary. Returns false when it threw (the failure went to the
// safety net).
template<typename Action>
bool Guarded(const QString &where, Action &&action)
{
    try {
        std::forward<Action>(action)();
        return true;
    } catch (...) {
        SafetyNet::Report(std::current_exception(), where);
        return false;
    }
}

// Wraps a slot so that a failure inside it goes to the safety net instead of Qt's event loop:
// connect(sender, &Sender::Changed, this, GuardedSlot(QStringLiteral("reload"), [this] { Reload(); })).
template<typename Slot>
auto GuardedSlot(QString where, Slot slot)
{
    return [where = std::move(where), slot = std::move(slot)](auto &&...arguments) mutable {
        Guarded(where, [&] { slot(std::forward<decltype(arguments)>(arguments)...); });
    };
}

// Starts a task that nobody else awaits and routes its failure to the safety net. Cancellation is not
// a failure and ends quietly. This is the one way to start a task from the UI without awaiting it: a
// dropped task would lose its exception without a trace.
void StartAndReport(QCoro::Task<> task, QString where);

} // namespace quorin::ui
