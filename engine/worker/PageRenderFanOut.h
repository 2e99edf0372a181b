#pragma once

#include "engine/worker/PdfPageRender.h"

#include <QCoro/QCoroTask>

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

class QImage; // the declarations need no more; their callers and definition include it

namespace quorin::pdfengine::worker {

class IRemotePdfDocument;

// The pages of one document rendered by several copies of it at once, each copy open in a worker of its
// own. Each copy takes the next page that none has taken as soon as it is free, so that a copy that comes
// late (a worker still starting) or runs slow takes fewer pages, and each page is handed over as it
// arrives, drawn into a render slot of its copy's worker as RenderImageAsync draws it.
//
// The first failure (a render's, or take's) stops every copy from taking further pages; pages already
// handed over stay so. A stop is such a failure (OperationCanceledException): no page is handed over
// after it. Shared by the coroutines that run the copies; used from one thread with an event
// loop, on which take runs too.
class PageRenderFanOut
{
public:
    // Called with the index of the page in the list given and its image, once per page, in the order
    // the pages arrive.
    using Take = std::function<void(std::size_t index, QImage image)>;

    // The most copies a render spreads over besides the document's own, and the pages that make one more
    // copy worth its worker's start: a short document renders on its own worker alone.
    static constexpr int MaxHelpers = 2;
    static constexpr int PagesPerHelper = 8;

    PageRenderFanOut(std::vector<PdfPageRender> pages, Take take, std::stop_token stop);

    // The copies worth starting besides the document's own for pageCount pages, on a machine with cores
    // processors.
    [[nodiscard]] static int HelpersFor(std::size_t pageCount, int cores);

    // Renders pages on copy until none is left or a copy has failed; never throws (the failure is kept
    // for Rethrow).
    [[nodiscard]] QCoro::Task<> RunAsync(std::shared_ptr<IRemotePdfDocument> copy);

    // Once every RunAsync has ended: throws the first failure, if any.
    void Rethrow() const;

private:
    std::vector<PdfPageRender> m_pages;
    Take m_take;
    std::stop_token m_stop;
    std::size_t m_next = 0;
    std::exception_ptr m_failure;
};

} // namespace quorin::pdfengine::worker
