#pragma once

#include "platform/core/Errors.h"

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <concepts>
#include <functional>
#include <type_traits>

namespace quorin::ui::commands {

namespace detail {

// Awaits task, then ends quietly (a cancellation) unless alive still points at its object.
template <class T>
[[nodiscard]] QCoro::Task<T> AwaitWhileAlive(QPointer<QObject> alive, QCoro::Task<T> task)
{
    if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
        if (!alive) {
            throw core::OperationCanceledException();
        }
    } else {
        T result = co_await std::move(task);
        if (!alive) {
            throw core::OperationCanceledException();
        }
        co_return result;
    }
}

template <class>
inline constexpr bool IsTask = false;
template <class T>
inline constexpr bool IsTask<QCoro::Task<T>> = true;

} // namespace detail

// Awaits task on behalf of owner: gives the task's result while owner still exists, and otherwise ends
// the awaiting coroutine quietly (a cancellation, which commands and StartAndReport do not report), so
// no code after the await touches an object that is gone. Write
//     const Result result = co_await WhileAlive(this, client.RunAsync(…));
// in place of a pointer kept before the await and tested after it.
// A task runs as soon as it is called, up to its first suspension, before owner is guarded here: owner must
// still exist when the task first suspends or ends. A task that may destroy owner before that goes
// through the form below.
template <class T>
[[nodiscard]] QCoro::Task<T> WhileAlive(QObject *owner, QCoro::Task<T> task)
{
    return detail::AwaitWhileAlive(QPointer<QObject>(owner), std::move(task));
}

// The same for a task that may destroy owner before it first suspends: owner is guarded first, then
// startTask is called, at once (so it may capture by reference), to start the task. Write
//     co_await WhileAlive(this, [&] { return CloseAsync(tab); });
template <class StartTask>
    requires std::invocable<StartTask &> && detail::IsTask<std::invoke_result_t<StartTask &>>
[[nodiscard]] std::invoke_result_t<StartTask &> WhileAlive(QObject *owner, StartTask startTask)
{
    QPointer<QObject> alive(owner);
    auto task = std::invoke(startTask);
    return detail::AwaitWhileAlive(std::move(alive), std::move(task));
}

} // namespace quorin::ui::commands
