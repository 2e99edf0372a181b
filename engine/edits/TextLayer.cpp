// The OCR text layer: a one-page PDF of invisible words laid over a page as it is displayed.

#include "engine/PdfException.h"
#include "engine/edits/PageEditing_p.h"
#include "engine/edits/PdfEditGeometry.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"
#include "engine/native/PdfiumHandles.h"

namespace quorin::pdfengine::edits {

using native::Pdfium;

namespace {

PdfException NotAdded()
{
    return PdfException(PdfError::Unknown, QStringLiteral("The recognized text could not be added."));
}

PdfException NotRead()
{
    return PdfException(PdfError::InvalidFormat, QStringLiteral("The recognized text could not be read."));
}

} // namespace

void AddTextLayer(const EditedPage &page, const QByteArray &layer)
{
    if (layer.isEmpty() || layer.size() > PdfTextLayerEdit::MaxLayerBytes) {
        throw PdfException(PdfError::InvalidFormat, QStringLiteral("The recognized text could not be added."));
    }
    const auto &pdfium = Pdfium::Functions();
    // PDFium reads the layer from our bytes until the document is closed, which happens on every path
    // before this function returns (the handle is declared after the bytes it reads).
    const native::DocumentHandle source(
        pdfium.FPDF_LoadMemDocument64(layer.constData(), static_cast<std::size_t>(layer.size()), nullptr));
    native::FS_SIZEF size{};
    if (!source || pdfium.FPDF_GetPageSizeByIndexF(source.get(), 0, &size) == 0 || !(size.width > 0)
        || !(size.height > 0)) {
        throw NotRead();
    }
    native::OwnedPageObject form;
    {
        const native::XObjectHandle xobject(pdfium.FPDF_NewXObjectFromPage(page.Document, source.get(), 0));
        if (xobject) {
            form.reset(pdfium.FPDF_NewFormObjectFromXObject(xobject.get()));
        }
    }
    if (!form) {
        throw NotAdded();
    }
    const PdfRect box = VisibleBox(page.Page);
    const int turns = QuarterTurns(page.Page);
    const PdfPageSize display = PdfEditGeometry::DisplaySize(box, turns);
    pdfium.FPDFPageObj_Transform(form.get(), display.Width / size.width, 0, 0, display.Height / size.height, 0, 0);
    const PdfMatrix m = PdfEditGeometry::DisplayToPage(box, turns);
    pdfium.FPDFPageObj_Transform(form.get(), m.A, m.B, m.C, m.D, m.E, m.F);
    // Once inserted, the page owns the object.
    pdfium.FPDFPage_InsertObject(page.Page, form.release());
    RegenerateContent(page.Page, QStringLiteral("The recognized text could not be added."));
}

} // namespace quorin::pdfengine::edits
