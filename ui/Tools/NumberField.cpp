/*
 * Stores an optional number as entered and derives other forms from it on demand. The QML property
 * passes through the variant accessors, which convert and then use the same stored value and
 * change test as C++ callers. Bounds matter only in IntValue, so a value outside them stays
 * visible to other readers.
 */
#include "ui/Tools/NumberField.h"

#include "ui/OptionalNumber.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorin::ui::tools {

NumberField::NumberField(ToolPageViewModel *page, QString labelKey, std::optional<QString> hintKey,
    std::optional<double> value, double minimum, double maximum, double increment)
    : ToolField(page, std::move(labelKey), std::move(hintKey))
    , m_value(value)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_increment(increment)
{ }

void NumberField::SetValue(std::optional<double> value)
{
    if (m_value == value) {
        return;
    }
    m_value = value;
    Q_EMIT ValueChanged();
}

int NumberField::Decimals() const
{
    const qsizetype point = m_formatString.indexOf(QLatin1Char('.'));
    // "0.00" has size 4 and its point at 1, which gives 4 - 1 - 1 = 2.
    return point < 0 ? 0 : static_cast<int>(m_formatString.size() - point - 1);
}

qint32 NumberField::IntValue() const
{
    // Needs minimum <= maximum, as std::clamp does. With bounds 1 to 10, 12.7 gives 10 and 7.9
    // gives 7.
    const double clamped = std::clamp(m_value.value_or(m_minimum), m_minimum, m_maximum);
    // Bounds beyond the 32-bit range would make the conversion undefined; they are cut to it first.
    constexpr double low = std::numeric_limits<qint32>::min();
    constexpr double high = std::numeric_limits<qint32>::max();
    return static_cast<qint32>(std::clamp(std::trunc(clamped), low, high));
}

QVariant NumberField::ValueVariant() const
{
    return OptionalNumber::ToVariant(m_value);
}

void NumberField::SetValueVariant(const QVariant &value)
{
    SetValue(OptionalNumber::FromVariant(value));
}

} // namespace quorin::ui::tools
