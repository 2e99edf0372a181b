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

// The pages a search reads: First to Last, zero-based and both included; a negative Last reads to the
// document's last page. The default is the whole document.
struct PdfSearchPages {
    int First = 0;
    int Last = -1;

    [[nodiscard]] static PdfSearchPages One(int page) { return {page, page}; }
    [[nodiscard]] bool operator==(const PdfSearchPages &other) const = default;
};

} // namespace quorin::pdfengine
