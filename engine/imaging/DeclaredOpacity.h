#pragma once

#include "engine/writing/PdfObject.h"

namespace quorin::pdfengine::writing {
class PdfFile;
}

namespace quorin::pdfengine::imaging {

// Whether a page's pictures are opaque by what their dictionaries say, so that no picture has to be
// decoded or drawn to find out.
namespace DeclaredOpacity {

// True when the page's content paints no inline picture and no picture among the page's resources has a
// soft mask ("SMask"), a mask ("Mask"), transparency inside its JPEG 2000 data ("SMaskInData") or is a
// stencil ("ImageMask"). False whenever that cannot be read for certain (content in a filter our reader
// does not decode, a damaged object, the bytes "BI" anywhere in the content): the caller then looks at the
// pixels instead.
[[nodiscard]] bool PagePicturesOpaque(const writing::PdfFile &file, const writing::PdfObjectPtr &page);

} // namespace DeclaredOpacity

} // namespace quorin::pdfengine::imaging
