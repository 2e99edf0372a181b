#pragma once

#include "ui/Tools/ToolField.h"

namespace quorin::ui::tools {

// An on/off input, shown as a check box with the field's label.
class ToggleField : public ToolField
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Fields are made by their tool page")
    Q_PROPERTY(bool isOn READ IsOn WRITE SetIsOn NOTIFY IsOnChanged)

public:
    ToggleField(ToolPageViewModel *page, QString labelKey, std::optional<QString> hintKey, bool isOn = false);

    [[nodiscard]] QString Kind() const override { return QStringLiteral("toggle"); }
    [[nodiscard]] bool IsOn() const { return m_isOn; }
    void SetIsOn(bool value);

Q_SIGNALS:
    // After the new state is stored, before IsOnChanged.
    void Changed();
    void IsOnChanged();

private:
    bool m_isOn;
};

} // namespace quorin::ui::tools
