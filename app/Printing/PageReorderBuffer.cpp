/*
 * Turns pages that arrive in any order into a strict sequence. PutAsync files an image under its
 * index and NextAsync takes the one at m_next; whichever has to wait does so on a shared promise,
 * which Changed finishes and replaces. Being woken proves nothing by itself, so both loops test
 * their condition again.
 */
#include "app/Printing/PageReorderBuffer.h"

#include "platform/core/Errors.h"

#include <QCoro/QCoroFuture>

#include <algorithm>

namespace lumivelle::printing {

namespace {

std::shared_ptr<QPromise<void>> NewChange()
{
    auto change = std::make_shared<QPromise<void>>();
    change->start();
    return change;
}

} // namespace

PageReorderBuffer::PageReorderBuffer(std::size_t maxAhead)
    : m_maxAhead(maxAhead)
    , m_change(NewChange())
{ }

QCoro::Task<> PageReorderBuffer::PutAsync(std::size_t index, QImage image, std::stop_token cancel)
{
    ThrowIfFailed();
    // With room for 2 and page 0 due, pages 1 and 2 are kept and page 3 waits; page 0 still gets
    // in, making 3 held.
    while (index != m_next && m_ready.size() >= m_maxAhead) {
        co_await ChangedAsync(cancel);
        ThrowIfFailed();
    }
    m_ready.emplace(index, std::move(image));
    m_peak = std::max(m_peak, m_ready.size());
    Changed();
}

QCoro::Task<QImage> PageReorderBuffer::NextAsync()
{
    for (;;) {
        ThrowIfFailed();
        if (const auto due = m_ready.find(m_next); due != m_ready.end()) {
            QImage page = std::move(due->second);
            m_ready.erase(due);
            ++m_next;
            Changed(); // room for a page that waits
            co_return page;
        }
        // Tested after the lookup, so a due page that came before Close is still given out.
        if (m_closed) {
            throw quorin::core::IOException(QStringLiteral("The page could not be sent to the printer."));
        }
        co_await ChangedAsync({});
    }
}

void PageReorderBuffer::Close()
{
    m_closed = true;
    Changed();
}

void PageReorderBuffer::Fail(std::exception_ptr failure)
{
    if (!m_failure) {
        m_failure = std::move(failure);
    }
    m_ready.clear();
    Changed();
}

QCoro::Task<> PageReorderBuffer::ChangedAsync(std::stop_token cancel)
{
    const std::shared_ptr<QPromise<void>> change = m_change; // kept: Changed replaces it
    QFuture<void> changed = change->future();
    // A stop may come on any thread; finishing the promise there wakes the wait on this one.
    const std::stop_callback onCancel(cancel, [change] { change->finish(); });
    co_await changed;
    if (cancel.stop_requested()) {
        throw quorin::core::OperationCanceledException();
    }
}

void PageReorderBuffer::Changed()
{
    // The new promise is in place before the old one finishes, so a woken waiter that waits again
    // never gets the finished one.
    const std::shared_ptr<QPromise<void>> change = std::exchange(m_change, NewChange());
    change->finish();
}

void PageReorderBuffer::ThrowIfFailed() const
{
    if (m_failure) {
        std::rethrow_exception(m_failure);
    }
}

} // namespace lumivelle::printing
