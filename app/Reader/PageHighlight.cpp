/*
 * Compares two highlights member by member, with NaN equal to NaN, which the built-in == denies,
 * so a highlight always equals its own copy.
 */
#include "app/Reader/PageHighlight.h"

#include <cmath>

namespace lumivelle::reader {

namespace {

bool Same(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

bool PageHighlight::operator==(const PageHighlight &other) const
{
    return Same(Left, other.Left) && Same(Top, other.Top) && Same(Width, other.Width) && Same(Height, other.Height)
        && IsCurrent == other.IsCurrent;
}

} // namespace lumivelle::reader
