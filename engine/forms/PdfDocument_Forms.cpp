// PdfDocument: the form fields of a page or of the whole document.

#include "engine/PdfDocument.h"

#include "engine/PdfDocument_p.h"
#include "engine/PdfException.h"
#include "engine/forms/FormFields.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"

#include <mutex>

namespace quorin::pdfengine {

using native::Pdfium;

std::vector<PdfFormField> PdfDocument::GetFormFields(std::optional<int> pageIndex) const
{
    const std::scoped_lock lock(Pdfium::Sync());
    const native::FPDF_FORMHANDLE form = m_impl->FormHandle();
    if (form == nullptr && m_impl->FormUnreadable) {
        throw PdfException(PdfError::InvalidFormat, QStringLiteral("The form of this document could not be read."));
    }
    if (form == nullptr) {
        return {}; // whatever page was asked for: a document without a form has no fields anywhere
    }
    const int count = Pdfium::Functions().FPDF_GetPageCount(m_impl->Handle());
    const int first = pageIndex.value_or(0);
    const int last = pageIndex.value_or(count - 1);
    std::vector<PdfFormField> fields;
    for (int index = first; index <= last; ++index) {
        const native::PageHandle page = m_impl->LoadPage(index);
        std::vector<PdfFormField> found = forms::ReadPageFields(form, page.get(), index);
        fields.insert(fields.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
    return fields;
}

} // namespace quorin::pdfengine
