/*
 * Keeps an on/off state and announces real changes with two signals in a fixed order; the state
 * given at construction raises neither.
 */
#include "ui/Tools/ToggleField.h"

namespace quorin::ui::tools {

ToggleField::ToggleField(ToolPageViewModel *page, QString labelKey, std::optional<QString> hintKey, bool isOn)
    : ToolField(page, std::move(labelKey), std::move(hintKey))
    , m_isOn(isOn)
{ }

void ToggleField::SetIsOn(bool value)
{
    if (m_isOn == value) {
        return;
    }
    m_isOn = value;
    Q_EMIT Changed();
    Q_EMIT IsOnChanged();
}

} // namespace quorin::ui::tools
