#pragma once

#include <QImage>

#include <QCoro/QCoroTask>

#include <QPromise>

#include <cstddef>
#include <exception>
#include <map>
#include <memory>
#include <stop_token>

namespace lumivelle::printing {

// Pages that arrive in any order, given out strictly in order. At most MaxAhead pages that cannot be
// given out yet are kept: a further one waits in PutAsync until earlier pages have gone, except the page
// that is due next, which is always taken (so a sender that hands pages over in order, or from renders
// that run at once, never waits for ever). Used from one thread with an event loop.
class PageReorderBuffer
{
public:
    explicit PageReorderBuffer(std::size_t maxAhead);
    PageReorderBuffer(const PageReorderBuffer &) = delete;
    PageReorderBuffer &operator=(const PageReorderBuffer &) = delete;

    // Keeps the page at index (each index once). Throws the failure once Fail was called, also while it
    // waits; throws OperationCanceledException when cancel is stopped while it waits.
    [[nodiscard]] QCoro::Task<> PutAsync(std::size_t index, QImage image, std::stop_token cancel);

    // The next page in order once it has arrived. Throws the failure once Fail was called, and
    // IOException "The page could not be sent to the printer." when the page is missing after Close.
    [[nodiscard]] QCoro::Task<QImage> NextAsync();

    // No page comes any more.
    void Close();
    // Ends every wait with failure (the first one given stays); the pages kept are dropped.
    void Fail(std::exception_ptr failure);

    // The pages kept now and the most kept at once (for tests).
    [[nodiscard]] std::size_t Held() const { return m_ready.size(); }
    [[nodiscard]] std::size_t PeakHeld() const { return m_peak; }

private:
    // Completes at the next change of the buffer's state.
    [[nodiscard]] QCoro::Task<> ChangedAsync(std::stop_token cancel);
    void Changed();
    void ThrowIfFailed() const;

    std::size_t m_maxAhead;
    std::map<std::size_t, QImage> m_ready;
    std::size_t m_next = 0;
    std::size_t m_peak = 0;
    bool m_closed = false;
    std::exception_ptr m_failure;
    std::shared_ptr<QPromise<void>> m_change; // finished at the next change, then replaced
};

} // namespace lumivelle::printing
