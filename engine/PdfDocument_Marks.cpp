// PdfDocument: the marks of a page.

#include "engine/PdfDocument.h"

#include "engine/PdfDocument_p.h"
#include "engine/marks/MarkAnnotations.h"
#include "engine/native/Pdfium.h"

#include <mutex>

namespace quorin::pdfengine {

using native::Pdfium;

std::vector<PdfMark> PdfDocument::GetMarks(int pageIndex) const
{
    // Taken first because LoadPage and StoredAnnotations both expect the caller to hold it.
    // StoredAnnotations gives nothing once the document was edited in memory.
    const std::scoped_lock lock(Pdfium::Sync());
    const native::PageHandle page = m_impl->LoadPage(pageIndex);
    return marks::ReadMarks(page.get(), pageIndex, m_impl->StoredAnnotations(pageIndex));
}

} // namespace quorin::pdfengine
