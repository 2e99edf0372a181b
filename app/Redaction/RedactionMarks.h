#pragma once

#include "engine/PdfSearchResult.h"
#include "engine/edits/PdfPageEdit.h"
#include "engine/marks/PdfMark.h"

#include <vector>

namespace lumivelle::redaction::RedactionMarks {

// The redaction marks for the hits of a search, one per hit rectangle in hit order.
struct TextMarking {
    std::vector<quorin::pdfengine::PdfMark> Marks;
    // The search or the mark limit stopped the marking, so the text occurs in places that have no mark.
    bool Partial = false;
};

// Each mark covers its hit rectangle grown by 1 point on every side. Applying redactions turns the rest
// of a line that loses a part into a picture, so an occurrence left unmarked on such a line would stay
// readable there while no later search could find it: a marking that cannot cover everything covers
// whole pages only. A search that stopped at its limit may have stopped halfway through its last page,
// which is left for a later marking; and the marks stop before the page that would take them past
// maxMarks. A page that alone holds more than maxMarks (or is all that was found) gives what fits.
[[nodiscard]] TextMarking FromHits(const quorin::pdfengine::PdfSearchResult &result, int maxMarks);

// What applying the redaction marks of a document concerns.
struct ApplyPlan {
    std::vector<int> Pages; // the pages with at least one redaction mark, in page order
    int Count = 0; // the redaction marks on them
    bool HasTexts = false; // some were made for a text, which applying replaces outside the pages too

    // Counts the redaction marks among the marks of page; pages are added in page order.
    void Add(int page, const std::vector<quorin::pdfengine::PdfMark> &marks);
    // The edit that removes the content under every counted mark and paints it opaque black.
    [[nodiscard]] quorin::pdfengine::PdfApplyRedactionsEdit Edit() const;
};

} // namespace lumivelle::redaction::RedactionMarks
