/*
 * Spreads a page list over several coroutines that share one next index and one failure. Each
 * RunAsync loops until the list ends or a failure is recorded; Rethrow reports it afterwards.
 */
#include "engine/worker/PageRenderFanOut.h"

#include "engine/worker/IRemotePdfDocument.h"
#include "platform/core/Errors.h"

#include <QImage>

#include <algorithm>
#include <utility>

namespace quorin::pdfengine::worker {

PageRenderFanOut::PageRenderFanOut(std::vector<PdfPageRender> pages, Take take, std::stop_token stop)
    : m_pages(std::move(pages))
    , m_take(std::move(take))
    , m_stop(std::move(stop))
{ }

int PageRenderFanOut::HelpersFor(std::size_t pageCount, int cores)
{
    // 20 pages give 2 helpers, but 1 on two cores; 7 pages give none. The minimum is taken before
    // the cast, so a huge count cannot overflow int.
    const auto byPages = static_cast<int>(std::min<std::size_t>(pageCount / PagesPerHelper, MaxHelpers));
    return std::max(0, std::min({byPages, MaxHelpers, cores - 1}));
}

QCoro::Task<> PageRenderFanOut::RunAsync(std::shared_ptr<IRemotePdfDocument> copy)
{
    while (!m_failure && m_next < m_pages.size()) {
        // Claimed before the await, so no other copy renders this page.
        const std::size_t index = m_next++;
        const PdfPageRender page = m_pages[index];
        try {
            QImage image
                = co_await copy->RenderImageAsync(page.Page, page.Width, page.Height, page.QuarterTurns, m_stop);
            if (m_stop.stop_requested()) {
                throw core::OperationCanceledException(); // no page is handed over after a stop
            }
            // Another copy may have failed during the await; this page is then dropped.
            if (!m_failure) {
                m_take(index, std::move(image));
            }
        } catch (...) {
            if (!m_failure) {
                m_failure = std::current_exception();
            }
        }
    }
}

void PageRenderFanOut::Rethrow() const
{
    if (m_failure) {
        std::rethrow_exception(m_failure);
    }
}

} // namespace quorin::pdfengine::worker
