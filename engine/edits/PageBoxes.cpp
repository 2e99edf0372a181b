// The page's shown box and rotation, apart from the page edits: opening and rendering a document read
// them too, and the worker's render path links nothing of the editing code.
#include "engine/edits/PageEditing_p.h"

#include "engine/PdfException.h"
#include "engine/edits/PdfEditGeometry.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"

namespace quorin::pdfengine::edits {

PdfRect VisibleBox(native::FPDF_PAGE page)
{
    // PDFium's getters of the single boxes read only the page's own keys, so a box the page inherits from
    // the page tree would be missed, and the page size they fall back to is the rotated one. The bounding
    // box is what PDFium renders: the crop box (own or inherited) within the media box (own, inherited, or
    // US Letter when none is given).
    native::FS_RECTF rect {};
    if (native::Pdfium::Functions().FPDF_GetPageBoundingBox(page, &rect) == 0) {
        throw PdfException(PdfError::InvalidFormat, QStringLiteral("A page object cannot be measured."));
    }
    return PdfRect {rect.left, rect.bottom, rect.right, rect.top}.Normalized();
}

int QuarterTurns(native::FPDF_PAGE page)
{
    return PdfEditGeometry::NormalizeTurns(native::Pdfium::Functions().FPDFPage_GetRotation(page));
}

} // namespace quorin::pdfengine::edits
