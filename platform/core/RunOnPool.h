#pragma once

#include "platform/core/diagnostics/FatalSignalHandler.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace quorin::core {

namespace detail {

// Runs the work and keeps what it threw instead of letting Qt wrap it.
template<typename Result>
struct PoolOutcome {
    std::optional<Result> Value;
    std::exception_ptr Failure;
};

template<>
struct PoolOutcome<void> {
    std::exception_ptr Failure;
};

template<typename Work>
struct GuardedWork {
    Work work;
    auto operator()() -> PoolOutcome<std::invoke_result_t<Work>>
    {
        using Result = std::invoke_result_t<Work>;
        diagnostics::FatalSignalHandler::PrepareThread();
        try {
            if constexpr (std::is_void_v<Result>) {
                work();
                return {};
            } else {
                return {std::optional<Result>(work()), nullptr};
            }
        } catch (...) {
            if constexpr (std::is_void_v<Result>) {
                return {std::current_exception()};
            } else {
                return {std::nullopt, std::current_exception()};
            }
        }
    }
};

// Awaits a future and moves its result out of it. Awaiting a QFuture directly copies the result and
// leaves the original in the future, which QCoro's watcher keeps alive until its deferred deletion, so a
// large buffer would arrive shared and its first write would copy it whole.
template<typename Result>
struct TakenResult {
    QFuture<Result> Future;

    [[nodiscard]] bool await_ready() const { return Future.isFinished(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        auto *watcher = new QFutureWatcher<Result>();
        QObject::connect(watcher, &QFutureWatcherBase::finished, [watcher, waiting] {
            watcher->deleteLater();
            waiting.resume();
        });
        watcher->setFuture(Future);
    }
    [[nodiscard]] Result await_resume() { return Future.takeResult(); }
};

template<typename Result>
[[nodiscard]] QCoro::Task<Result> AwaitPoolOutcome(QFuture<PoolOutcome<Result>> future)
{
    PoolOutcome<Result> outcome = co_await TakenResult<PoolOutcome<Result>> {std::move(future)};
    if (outcome.Failure) {
        std::rethrow_exception(outcome.Failure);
    }
    if constexpr (!std::is_void_v<Result>) {
        co_return std::move(*outcome.Value);
    }
}

} // namespace detail

// Runs blocking or CPU-heavy work on the global thread pool and resumes the awaiting coroutine on its
// own thread. Unlike a bare QtConcurrent::run, the work's exception is rethrown as it was thrown
// (Qt wraps foreign exceptions in QUnhandledException). The work must capture values and shared
// pointers only: it may outlive the object that started it.
//
// RunOnPool is deliberately not a coroutine itself. g++ 12 destroys an aggregate or lambda passed as
// a temporary to a coroutine's by-value parameter twice; here the work arrives through an ordinary
// parameter, starts at once, and only the QFuture (a class with real constructors) crosses into the
// coroutine. The same trap applies to any coroutine of ours: name such an argument first and
// std::move it, or give the struct a constructor.
template<typename Work>
[[nodiscard]] auto RunOnPool(Work work) -> QCoro::Task<std::invoke_result_t<Work>>
{
    using Result = std::invoke_result_t<Work>;
    return detail::AwaitPoolOutcome<Result>(QtConcurrent::run(detail::GuardedWork<Work> {std::move(work)}));
}

// The same on a pool of the caller's own, for work that holds its thread for long (a job's whole run) and
// must not starve the global pool that short work relies on.
template<typename Work>
[[nodiscard]] auto RunOnPool(QThreadPool &pool, Work work) -> QCoro::Task<std::invoke_result_t<Work>>
{
    using Result = std::invoke_result_t<Work>;
    return detail::AwaitPoolOutcome<Result>(QtConcurrent::run(&pool, detail::GuardedWork<Work> {std::move(work)}));
}

} // namespace quorin::core
