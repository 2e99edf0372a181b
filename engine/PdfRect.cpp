/*
 * Compares, normalizes and prints page rectangles. Equality looks at the corners as stored, so a
 * rectangle with swapped corners differs from its normalized form.
 */
#include "engine/PdfRect.h"

#include "engine/PdfRecordText_p.h"

#include <algorithm>

namespace quorin::pdfengine {

using detail::NumberText;
using detail::RecordText;
using detail::SameValue;

bool PdfRect::operator==(const PdfRect &other) const noexcept
{
    return SameValue(Left, other.Left) && SameValue(Bottom, other.Bottom) && SameValue(Right, other.Right)
        && SameValue(Top, other.Top);
}

PdfRect PdfRect::Normalized() const noexcept
{
    // Left 5 and Right 2 become 2 and 5, turning a width of -3 into 3.
    return PdfRect{std::min(Left, Right), std::min(Bottom, Top), std::max(Left, Right), std::max(Bottom, Top)};
}

QString PdfRect::ToString() const
{
    // Width and Height are derived from the corners and print negative when these are swapped.
    return RecordText("PdfRect", {{"Left", NumberText(Left)},
                                  {"Bottom", NumberText(Bottom)},
                                  {"Right", NumberText(Right)},
                                  {"Top", NumberText(Top)},
                                  {"Width", NumberText(Width())},
                                  {"Height", NumberText(Height())}});
}

} // namespace quorin::pdfengine
