#pragma once

// The page operations behind PdfDocument::Apply. Every function here runs with Pdfium::Sync() held by
// its caller and borrows the handles it is given.

#include "engine/PdfRect.h"
#include "engine/edits/PdfPageEdit.h"
#include "engine/native/PdfiumTypes.h"

#include <QByteArray>

#include <functional>
#include <optional>
#include <vector>

namespace quorin::pdfengine::edits {

// A loaded page of the document being edited.
struct EditedPage {
    native::FPDF_DOCUMENT Document = nullptr;
    native::FPDF_PAGE Page = nullptr;
    int Index = 0; // zero-based; messages name it one-based
};

// Loads each distinct index of pages in order of first occurrence and calls action with it; the page
// is closed again whether or not the action failed. An index outside the document fails with
// PageNotFound when it is reached, so the pages before it stay changed.
void ForPages(native::FPDF_DOCUMENT document, const std::vector<int> &pages,
              const std::function<void(const EditedPage &)> &action);

// The part of the page that is shown, in page space: the crop box within the media box, either of them
// inherited from the page tree; normalised.
[[nodiscard]] PdfRect VisibleBox(native::FPDF_PAGE page);
// The page's rotation as 0 to 3 clockwise quarter turns.
[[nodiscard]] int QuarterTurns(native::FPDF_PAGE page);

// Writes all of the page's objects back into its content (every stream anew, so that no kept stream names
// a resource the page lost); failureMessage is the PdfException(Unknown) sentence when PDFium refuses.
void RegenerateContent(native::FPDF_PAGE page, const QString &failureMessage);

// A page object's bounds in page space; nothing when PDFium cannot measure it.
[[nodiscard]] std::optional<PdfRect> ObjectBounds(native::FPDF_PAGEOBJECT object);

void Crop(const EditedPage &page, const PdfCropEdit &crop);
// The content of the page as displayed (left, bottom, right, top in display points), found by
// rendering it at one pixel per point; nothing for a page that shows nothing.
[[nodiscard]] std::optional<PdfRect> ContentBounds(native::FPDF_PAGE page, double displayWidth,
                                                   double displayHeight);
void Resize(const EditedPage &page, const PdfResizeEdit &resize);

// Lays the first page of a one-page PDF of invisible text over the page as displayed.
void AddTextLayer(const EditedPage &page, const QByteArray &layer);

} // namespace quorin::pdfengine::edits
