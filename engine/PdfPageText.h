#pragma once

#include "engine/PdfRect.h"

#include <QString>

#include <vector>

namespace quorin::pdfengine {

// The characters of a page with one box per character: Boxes[i] belongs to Text[i]. A character
// without a usable box (a generated space or line break) has the zero rectangle.
struct PdfPageText {
    QString Text;
    std::vector<PdfRect> Boxes;

    // The shared page text of a page without characters.
    [[nodiscard]] static const PdfPageText &Empty();

    [[nodiscard]] bool operator==(const PdfPageText &other) const = default;
};

} // namespace quorin::pdfengine
