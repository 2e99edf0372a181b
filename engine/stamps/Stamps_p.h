#pragma once

// Text placed on pages by edit lists. Runs with Pdfium::Sync() held by the caller.

#include "engine/edits/PageEditing_p.h"
#include "engine/edits/PdfPageEdit.h"

namespace quorin::pdfengine::stamps {

// Lines of text in a standard font at a point of the page as displayed. Blank text adds nothing.
void AddText(const edits::EditedPage &page, const PdfAddTextEdit &add);

} // namespace quorin::pdfengine::stamps

namespace quorin::pdfengine::stamps {

// The stamp's template with "{n}", "{total}", "{file}" and "{date}" replaced, in that order.
[[nodiscard]] QString Resolve(const PdfTextStampEdit &stamp, int number, int total);
// Places one line of resolved text; text the standard fonts cannot show is typeset instead.
void Stamp(const edits::EditedPage &page, const PdfTextStampEdit &stamp, const QString &text);

} // namespace quorin::pdfengine::stamps
