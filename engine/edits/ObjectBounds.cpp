/*
 * Asks PDFium for a page object's bounds and turns its failure into an empty result, which callers
 * can tell from a box of zeros.
 */
#include "engine/edits/PageEditing_p.h"

#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"

namespace quorin::pdfengine::edits {

std::optional<PdfRect> ObjectBounds(native::FPDF_PAGEOBJECT object)
{
    float left = 0;
    float bottom = 0;
    float right = 0;
    float top = 0;
    if (native::Pdfium::Functions().FPDFPageObj_GetBounds(object, &left, &bottom, &right, &top) == 0) {
        return std::nullopt;
    }
    return PdfRect{left, bottom, right, top};
}

} // namespace quorin::pdfengine::edits
