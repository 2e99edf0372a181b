#pragma once

#include "platform/core/Errors.h"

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <type_traits>

namespace quorin::ui::commands {

// Awaits task on behalf of owner: gives the task's result while owner still exists, and otherwise ends
// the awaiting coroutine quietly (a cancellation, which commands and StartAndReport do not report), so
// no code after the await touches an object that is gone. Write
//     const Result result = co_await WhileAlive(this, client.RunAsync(…));
// in place of a pointer kept before the await and tested after it.
template <class T>
[[nodiscard]] QCoro::Task<T> WhileAlive(QObject *owner, QCoro::Task<T> task)
{
    const QPointer<QObject> alive(owner);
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

} // namespace quorin::ui::commands
