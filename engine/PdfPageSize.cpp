/*
 * Compares page sizes and prints them through the shared record helpers; two NaN sides count as
 * equal, unlike with plain ==.
 */
#include "engine/PdfPageSize.h"

#include "engine/PdfRecordText_p.h"

namespace quorin::pdfengine {

using detail::NumberText;
using detail::RecordText;
using detail::SameValue;

bool PdfPageSize::operator==(const PdfPageSize &other) const noexcept
{
    return SameValue(Width, other.Width) && SameValue(Height, other.Height);
}

QString PdfPageSize::ToString() const
{
    return RecordText("PdfPageSize", {{"Width", NumberText(Width)}, {"Height", NumberText(Height)}});
}

} // namespace quorin::pdfengine
