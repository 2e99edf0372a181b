/*
 * Turns a loosely typed command parameter into a tool, reading it as a number first and as an
 * enumeration name only when that fails.
 */
#include "app/Reader/Marks/MarkTool.h"

#include <QMetaEnum>

namespace lumivelle::reader {

std::optional<MarkTool> MarkToolFrom(const QVariant &value)
{
    bool isNumber = false;
    const int number = value.toString().trimmed().toInt(&isNumber);
    if (isNumber) {
        // The cast would accept any integer, so the range is checked first: "19" gives Link, "20"
        // and "-1" give nothing.
        return number >= 0 && number <= LastMarkTool ? std::optional(static_cast<MarkTool>(number)) : std::nullopt;
    }
    // Names match case-sensitively, as the ribbon's toggles spell them.
    const QByteArray name = value.toString().toLatin1();
    bool known = false;
    const int named = QMetaEnum::fromType<MarkTool>().keyToValue(name.constData(), &known);
    return known ? std::optional(static_cast<MarkTool>(named)) : std::nullopt;
}

} // namespace lumivelle::reader
