/*
 * Lists the bounding boxes of a page's image objects, in the order PDFium holds the objects.
 */
#include "engine/PdfDocument.h"

#include "engine/PdfDocument_p.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"

#include <mutex>

namespace quorin::pdfengine {

using native::Pdfium;

std::vector<PdfRect> PdfDocument::GetPictureBounds(int pageIndex) const
{
    // Declared before the page handle, so the page is also closed under the lock.
    const std::scoped_lock lock(Pdfium::Sync());
    const auto &pdfium = Pdfium::Functions();
    const native::PageHandle page = m_impl->LoadPage(pageIndex);
    std::vector<PdfRect> pictures;
    const int objects = pdfium.FPDFPage_CountObjects(page.get());
    for (int index = 0; index < objects; ++index) {
        const native::FPDF_PAGEOBJECT object = pdfium.FPDFPage_GetObject(page.get(), index);
        // Only the page's own object list is walked: an image nested in a form object is not
        // reported.
        if (object == nullptr || pdfium.FPDFPageObj_GetType(object) != Pdfium::ObjectImage) {
            continue;
        }
        float left = 0;
        float bottom = 0;
        float right = 0;
        float top = 0;
        // An image whose bounds PDFium cannot give is left out, so positions in the result are not
        // object indexes.
        if (pdfium.FPDFPageObj_GetBounds(object, &left, &bottom, &right, &top)) {
            pictures.push_back({.Left = left, .Bottom = bottom, .Right = right, .Top = top});
        }
    }
    return pictures;
}

} // namespace quorin::pdfengine
