#pragma once

#include <QCoro/QCoroTask>

#include <cstddef>
#include <functional>
#include <stop_token>

class QImage; // the declarations need no more; their callers include it

namespace quorin::pdfengine::worker {

// One page to render: its index, its size in pixels and its turn clockwise in quarter turns.
struct PdfPageRender {
    int Page = 0;
    int Width = 0;
    int Height = 0;
    int QuarterTurns = 0;
};

// Takes one rendered page of a list: its index in the list and its image. Pages come in the list's order,
// one at a time: the next is handed over once the task has completed, and the renders stop a few pages
// ahead of the page being taken. failed is stopped at the render's first failure or stop, which a take
// that waits for something else should wait for too.
using PdfPageTake = std::function<QCoro::Task<>(std::size_t index, QImage image, std::stop_token failed)>;

} // namespace quorin::pdfengine::worker
