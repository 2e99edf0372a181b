/*
 * Holds the mode and size of a split and hands both to PagePlans::SplitGroups when the page groups
 * are wanted. The flag setters pass through Choose and the number setter through its range check,
 * so they all end in SetMode, which signals only a real change.
 */
#include "app/Reader/PageOperations/SplitChoice.h"

#include <cmath>

namespace lumivelle::reader {

SplitChoice::SplitChoice(QObject *parent)
    : QObject(parent)
{
}

void SplitChoice::SetMode(SplitMode value)
{
    if (m_mode != value) {
        m_mode = value;
        Q_EMIT ModeChanged();
    }
}

void SplitChoice::SetSize(std::optional<double> value)
{
    if (m_size != value) {
        m_size = value;
        Q_EMIT SizeChanged();
    }
}

void SplitChoice::SetModeValue(int value)
{
    // Relies on the modes being numbered 0 to 2 without gaps: 2 is taken, while -1 and 3 leave the
    // mode alone.
    if (value >= static_cast<int>(SplitMode::EveryN) && value <= static_cast<int>(SplitMode::BeforeSelected)) {
        SetMode(static_cast<SplitMode>(value));
    }
}

void SplitChoice::Choose(bool chosen, SplitMode value)
{
    if (chosen) {
        SetMode(value);
    }
}

void SplitChoice::SetEveryN(bool value)
{
    Choose(value, SplitMode::EveryN);
}

void SplitChoice::SetEachPage(bool value)
{
    Choose(value, SplitMode::EachPage);
}

void SplitChoice::SetBeforeSelected(bool value)
{
    Choose(value, SplitMode::BeforeSelected);
}

QVariant SplitChoice::SizeValue() const
{
    return m_size ? QVariant(*m_size) : QVariant();
}

void SplitChoice::SetSizeValue(const QVariant &value)
{
    bool number = false;
    const double size = value.toDouble(&number);
    // NaN must not be stored: it differs from itself, so SetSize would signal on each repeat.
    SetSize(value.isValid() && !value.isNull() && number && std::isfinite(size) ? std::optional(size) : std::nullopt);
}

std::vector<std::vector<int>> SplitChoice::Groups(int pageCount, const std::vector<int> &selected) const
{
    return PagePlans::SplitGroups(pageCount, m_mode, m_size, selected);
}

} // namespace lumivelle::reader
