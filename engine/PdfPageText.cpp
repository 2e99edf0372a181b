/*
 * Builds one constant empty page text on first use.
 */
#include "engine/PdfPageText.h"

namespace quorin::pdfengine {

const PdfPageText &PdfPageText::Empty()
{
    static const PdfPageText empty;
    return empty;
}

} // namespace quorin::pdfengine
