#pragma once

#include "engine/PdfRect.h"

#include <vector>

namespace quorin::pdfengine {

// One occurrence of a search: its zero-based page and one highlight rectangle per line it touches.
struct PdfSearchHit {
    int Page = 0;
    std::vector<PdfRect> Rects;

    [[nodiscard]] bool operator==(const PdfSearchHit &other) const = default;
};

// The hits of a whole-document search in page order; Truncated when the search stopped at the limit.
struct PdfSearchResult {
    std::vector<PdfSearchHit> Hits;
    bool Truncated = false;

    [[nodiscard]] bool operator==(const PdfSearchResult &other) const = default;
};

} // namespace quorin::pdfengine
