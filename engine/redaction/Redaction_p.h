#pragma once

// The page operations of redaction behind PdfDocument::Apply. Every function here runs with
// Pdfium::Sync() held by its caller and borrows the handles it is given.

#include "engine/PdfRect.h"
#include "engine/edits/PageEditing_p.h"
#include "engine/edits/PdfEditGeometry.h"
#include "engine/native/PdfiumTypes.h"
#include "engine/redaction/RedactionGeometry.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <vector>

namespace quorin::pdfengine::redaction {

// Removes the program's redaction marks from the page (with their pop-ups) and redacts the areas they
// covered; returns the texts the marks were made for (their text, when marking a text found them). A page
// without such marks is left unchanged.
[[nodiscard]] QSet<QString> ApplyRedactionMarks(const edits::EditedPage &page, quint32 fill);

// Removes for good whatever the areas (page space) cover: annotations over them, page objects touching
// them (pictures are painted over in their own pixels instead where possible), and fills them with the
// opaque fill colour above everything. What removed objects showed outside the areas stays visible as
// pictures cut from a rendering of the page. Areas are clipped to the visible box; when none is left
// more than 0.01 points wide and tall, the page is unchanged. Failures are PdfException; the page may
// be half changed by then, so the caller must not save the document.
void Redact(const edits::EditedPage &page, const std::vector<PdfRect> &requested, quint32 fill);

// Removes, with its pop-up, every annotation whose rectangle meets an area; annotations without a
// readable rectangle stay.
void RemoveAnnotationsOver(native::FPDF_PAGE page, const std::vector<PdfRect> &areas);

// Paints the pixels of a picture object that lie under any area (one pixel more on every side) with the
// fill colour and stores them as the picture's new bitmap; returns whether PDFium took it. A picture
// whose matrix cannot be inverted fails with PdfException (InvalidFormat).
[[nodiscard]] bool TryPaintImage(
    native::FPDF_PAGE page, native::FPDF_PAGEOBJECT image, const std::vector<PdfRect> &areas, quint32 fill);

// Adds a picture of the box of a BGRA rendering (rows width x 4 bytes, scale pixels per point, of a
// page displayed displayHeight points tall) at the end of the page, placed over the same part of the
// page. PdfException (Unknown) when PDFium refuses the picture.
void InsertPicture(const edits::EditedPage &page, const QByteArray &pixels, int width,
    const RedactionGeometry::PixelBox &box, double scale, double displayHeight, const PdfMatrix &toPage);

} // namespace quorin::pdfengine::redaction
