#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <QFuture>
#include <QPromise>

#include <memory>
#include <stop_token>

namespace vellix::testing {

// Completes once token is stopped (at once when it is already), on the awaiting thread.
inline QCoro::Task<> UntilStopped(std::stop_token token)
{
    const auto stopped = std::make_shared<QPromise<void>>();
    stopped->start();
    QFuture<void> done = stopped->future();
    const std::stop_callback onStop(token, [stopped] { stopped->finish(); });
    co_await done;
}

} // namespace vellix::testing
