/*
 * Adds a page holding one picture to a document. The page is created first, then, under the PDFium
 * lock, an image object is made, filled from the JPEG bytes or the pixels, given its matrix and
 * inserted. Each of the failures checked here throws before the insert, while the image object
 * still belongs to this function.
 */
#include "engine/PdfDocument_p.h"
#include "engine/creation/PdfCreator.h"
#include "engine/creation/PdfPagePicture.h"
#include "engine/imaging/PdfBitmapPixels.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"

#include <mutex>

namespace quorin::pdfengine {

using native::Pdfium;

int PdfDocument::AddPicturePage(double width, double height, const creation::PdfPagePicture &picture)
{
    const int index = AddPage(width, height);
    const std::scoped_lock lock(Pdfium::Sync());
    const auto &pdfium = Pdfium::Functions();
    const native::PageHandle page = m_impl->LoadPage(index);
    native::OwnedPageObject image(pdfium.FPDFPageObj_NewImageObj(m_impl->Handle()));
    if (!image) {
        throw PdfException(PdfError::Unknown, QStringLiteral("%1: the image could not be added.").arg(picture.Name));
    }
    if (!picture.Jpeg.isEmpty()) {
        creation::PdfCreator::LoadJpeg(page.get(), image.get(), picture.Jpeg, picture.Name);
    } else {
        // The copy shares its data with picture until the non-const bits() detaches it, so the
        // caller's image stays untouched.
        QImage pixels = picture.Pixels; // PDFium copies the pixels but wants a writable buffer
        if (pixels.isNull()
            || !imaging::SetBgra(page.get(), image.get(), pixels.bits(), pixels.width(), pixels.height(),
                static_cast<int>(pixels.bytesPerLine()))) {
            throw PdfException(
                PdfError::Unknown, QStringLiteral("%1: the image could not be added.").arg(picture.Name));
        }
    }
    const auto &m = picture.Matrix;
    // A matrix of {200, 0, 0, 100, 50, 30} draws the picture 200 x 100 points with its lower left
    // corner at (50, 30).
    if (pdfium.FPDFImageObj_SetMatrix(image.get(), m[0], m[1], m[2], m[3], m[4], m[5]) == 0) {
        throw PdfException(PdfError::Unknown, QStringLiteral("%1: the image could not be added.").arg(picture.Name));
    }
    // The insert has to precede GenerateContent, which writes the page's objects into its content
    // stream; without that step a saved file would lack the picture.
    pdfium.FPDFPage_InsertObject(page.get(), image.release()); // the page owns it now
    (void)pdfium.FPDFPage_GenerateContent(page.get());
    return index;
}

} // namespace quorin::pdfengine
