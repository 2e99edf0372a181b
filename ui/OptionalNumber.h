#pragma once

#include <QVariant>

#include <optional>

namespace quorin::ui::OptionalNumber {

// A numeric box's value as QML reads it: the number, or null when the box is empty.
[[nodiscard]] inline QVariant ToVariant(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// What a numeric box wrote: empty for null, undefined or anything that is not a number.
[[nodiscard]] inline std::optional<double> FromVariant(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return value.isValid() && !value.isNull() && ok ? std::optional(number) : std::nullopt;
}

} // namespace quorin::ui::OptionalNumber
