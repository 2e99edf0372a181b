#pragma once

// Text placed on pages by edit lists. Runs with Pdfium::Sync() held by the caller.

#include "engine/edits/PageEditing_p.h"
#include "engine/edits/PdfPageEdit.h"

namespace quorin::pdfengine::stamps {

// Lines of text in a standard font at a point of the page as displayed. Blank text adds nothing.
void AddText(const edits::EditedPage &page, const PdfAddTextEdit &add);

} // namespace quorin::pdfengine::stamps
