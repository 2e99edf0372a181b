#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace quorin::core {

// Runs blocking or CPU-heavy work on the global thread pool and resumes the awaiting coroutine on its
// own thread. Unlike a bare QtConcurrent::run, the work's exception is rethrown as it was thrown
// (Qt wraps foreign exceptions in QUnhandledException). The work must capture values and shared
// pointers only: it may outlive the object that started it.
template<typename Work>
[[nodiscard]] auto RunOnPool(Work work) -> QCoro::Task<std::invoke_result_t<Work>>
{
    using Result = std::invoke_result_t<Work>;
    if constexpr (std::is_void_v<Result>) {
        const std::exception_ptr failure = co_await QtConcurrent::run([work = std::move(work)]() mutable {
            try {
                work();
                return std::exception_ptr();
            } catch (...) {
                return std::current_exception();
            }
        });
        if (failure) {
            std::rethrow_exception(failure);
        }
    } else {
        using Outcome = std::pair<std::optional<Result>, std::exception_ptr>;
        Outcome outcome = co_await QtConcurrent::run([work = std::move(work)]() mutable {
            try {
                return Outcome(std::optional<Result>(work()), nullptr);
            } catch (...) {
                return Outcome(std::nullopt, std::current_exception());
            }
        });
        if (outcome.second) {
            std::rethrow_exception(outcome.second);
        }
        co_return std::move(*outcome.first);
    }
}

} // namespace quorin::core
