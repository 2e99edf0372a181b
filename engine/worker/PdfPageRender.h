#pragma once

namespace quorin::pdfengine::worker {

// One page to render: its index, its size in pixels and its turn clockwise in quarter turns.
struct PdfPageRender {
    int Page = 0;
    int Width = 0;
    int Height = 0;
    int QuarterTurns = 0;
};

} // namespace quorin::pdfengine::worker
