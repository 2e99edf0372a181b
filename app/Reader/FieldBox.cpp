#include "app/Reader/FieldBox.h"

#include <algorithm>

namespace lumivelle::reader {

double FieldBox::LabelSize() const
{
    return LabelInside() ? std::clamp(Height * 0.55, 8.0, 12.0) : 11.0;
}

double FieldBox::LabelTop() const
{
    return std::max(0.0, (Height - LabelSize() * 1.35) * 0.5);
}

double FieldBox::LabelWidth() const
{
    return LabelInside() ? std::max(0.0, Width - 8) : 160.0;
}

} // namespace lumivelle::reader
