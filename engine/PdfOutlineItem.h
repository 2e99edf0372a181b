#pragma once

#include <QString>

#include <vector>

namespace quorin::pdfengine {

// One bookmark with its children. PageIndex is the zero-based target page, -1 when the bookmark has
// no target inside the document.
struct PdfOutlineItem {
    QString Title;
    int PageIndex = -1;
    std::vector<PdfOutlineItem> Children;

    [[nodiscard]] bool operator==(const PdfOutlineItem &other) const = default;
};

} // namespace quorin::pdfengine
