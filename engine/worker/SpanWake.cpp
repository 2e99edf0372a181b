#include "engine/worker/SpanWake.h"

#include <QCoro/QCoroFuture>

#include <utility>

namespace quorin::pdfengine::worker {

namespace {

std::shared_ptr<QPromise<void>> NewChange()
{
    auto change = std::make_shared<QPromise<void>>();
    change->start();
    return change;
}

} // namespace

SpanWake::SpanWake()
    : m_change(NewChange())
{ }

QCoro::Task<> SpanWake::NextAsync(std::stop_token stop)
{
    const std::shared_ptr<QPromise<void>> change = m_change; // kept: Notify replaces it
    QFuture<void> changed = change->future();
    // A stop may come on any thread; finishing the promise there wakes the wait on this one.
    const std::stop_callback onStop(stop, [change] { change->finish(); });
    co_await changed;
}

void SpanWake::Notify()
{
    std::exchange(m_change, NewChange())->finish();
}

} // namespace quorin::pdfengine::worker
