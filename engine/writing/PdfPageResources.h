#pragma once

#include "engine/writing/PdfObject.h"

#include <memory>

namespace quorin::pdfengine::writing {

class PdfFile;

// The resources a page paints with: its own, else the nearest ancestor's in the page tree (resources are
// inherited down the tree). Null when neither the page nor an ancestor has any; a hostile tree cannot make
// the walk run away.
[[nodiscard]] std::shared_ptr<PdfDictionary> PageResources(const PdfFile &file, const PdfObjectPtr &page);

} // namespace quorin::pdfengine::writing
