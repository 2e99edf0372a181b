#pragma once

// Adding and removing Link annotations. Runs with Pdfium::Sync() held by the caller. Annotations are
// not page content, so neither function regenerates the page's content stream.

#include "engine/edits/PdfPageEdit.h"
#include "engine/native/PdfiumTypes.h"

namespace quorin::pdfengine::links {

// Adds a borderless link over edit.Box (page space) to the web or mail address edit.Uri; only http,
// https and mailto addresses are accepted, so a document never gains a link that runs or opens
// something else. A refused link may leave an empty Link annotation behind.
void AddLink(native::FPDF_PAGE page, const PdfContentEdit &edit);

// Removes the Link annotation at index; anything else at that index (the page changed since the link
// was picked) is refused.
void DeleteLink(native::FPDF_PAGE page, int index);

} // namespace quorin::pdfengine::links
