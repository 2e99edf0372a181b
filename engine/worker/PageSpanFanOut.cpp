/*
 * Works out, as plain arithmetic, how many workers a run takes and how its pages are cut into
 * spans.
 */
#include "engine/worker/PageSpanFanOut.h"

#include <QThread>

#include <algorithm>

namespace quorin::pdfengine::worker {

int PageSpanFanOut::WorkerCount(int pageCount, int cores)
{
    return std::clamp(std::min(pageCount / MinWorkerPages, cores / 2), 1, MaxWorkers);
}

std::vector<PdfSearchPages> PageSpanFanOut::Spans(int pageCount, int count)
{
    std::vector<PdfSearchPages> spans;
    const int parts = std::clamp(count, 1, std::max(pageCount, 1));
    int first = 0;
    for (int i = 0; i < parts && first < pageCount; ++i) {
        // The first pageCount % parts spans take one page more: 10 pages in 4 parts give sizes 3,
        // 3, 2 and 2.
        const int size = pageCount / parts + (i < pageCount % parts ? 1 : 0);
        spans.push_back(PdfSearchPages {first, first + size - 1});
        first += size;
    }
    return spans;
}

std::vector<PdfSearchPages> PageSpanFanOut::SpansFor(int pageCount, int workers)
{
    if (workers <= 1) {
        return Spans(pageCount, 1);
    }
    // For 100 pages on 2 workers, 10 is held to 2..8, so 8 spans.
    return Spans(pageCount, std::clamp(pageCount / MinSpanPages, workers, workers * SpansPerWorker));
}

int PageSpanFanOut::WorkersFor(const Plan &plan)
{
    return plan.WorkerCount > 0 ? plan.WorkerCount : WorkerCount(plan.PageCount, QThread::idealThreadCount());
}

} // namespace quorin::pdfengine::worker
