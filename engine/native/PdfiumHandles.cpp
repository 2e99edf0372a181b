/*
 * Gives each owning handle its way to let go of a PDFium object: the handle's unique_ptr calls the
 * closer when it is destroyed or reset, and overload resolution on the pointer type picks the
 * matching close function from the loaded table. No overload checks for null, because unique_ptr
 * skips its deleter for an empty handle.
 */
#include "engine/native/PdfiumHandles.h"

#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"

namespace quorin::pdfengine::native {

// A handle only exists once the library has been loaded, so Functions() cannot fail here.

void PdfiumCloser::operator()(FpdfDocumentObject *document) const noexcept
{
    Pdfium::Functions().FPDF_CloseDocument(document);
}

void PdfiumCloser::operator()(FpdfPageObject *page) const noexcept
{
    Pdfium::Functions().FPDF_ClosePage(page);
}

void PdfiumCloser::operator()(FpdfTextPageObject *textPage) const noexcept
{
    Pdfium::Functions().FPDFText_ClosePage(textPage);
}

void PdfiumCloser::operator()(FpdfBitmapObject *bitmap) const noexcept
{
    Pdfium::Functions().FPDFBitmap_Destroy(bitmap);
}

void PdfiumCloser::operator()(FpdfSearchObject *search) const noexcept
{
    Pdfium::Functions().FPDFText_FindClose(search);
}

void PdfiumCloser::operator()(FpdfAnnotationObject *annotation) const noexcept
{
    Pdfium::Functions().FPDFPage_CloseAnnot(annotation);
}

void PdfiumCloser::operator()(FpdfXObjectObject *xobject) const noexcept
{
    Pdfium::Functions().FPDF_CloseXObject(xobject);
}

void PdfiumCloser::operator()(FpdfFontObject *font) const noexcept
{
    Pdfium::Functions().FPDFFont_Close(font);
}

// Once a page has taken the object over, the handle must have been released, or both would free
// it.
void PdfiumCloser::operator()(FpdfPageObjectObject *object) const noexcept
{
    Pdfium::Functions().FPDFPageObj_Destroy(object);
}

} // namespace quorin::pdfengine::native
