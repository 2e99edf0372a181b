#pragma once

#include "engine/PdfRect.h"

#include <QtGlobal>

#include <optional>
#include <vector>

namespace quorin::pdfengine::writing {
class PdfFile;
}

namespace quorin::pdfengine::marks {

// PDFium withholds the colour of an annotation that has an appearance; our own reader reads it from the
// file the document was opened from.
struct StoredAnnotation {
    PdfRect Rect; // corners ordered
    std::optional<quint32> Color; // ARGB from "C" and the opacity "CA"; nothing without a usable "C"
};

// The annotations of one page in "Annots" order; empty when the page is not there.
[[nodiscard]] std::vector<StoredAnnotation> StoredAnnotations(const writing::PdfFile &file, int pageIndex);

} // namespace quorin::pdfengine::marks
