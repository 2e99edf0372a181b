#pragma once

#include "ui/Tools/ToolField.h"

#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace quorin::ui::tools {

class ToolChoice;

// One option a choice field offers, as a tool page declares it.
struct ChoiceSpec {
    QVariant Value;
    QString LabelKey;
    bool IsLiteral = false;
};

// A choice among fixed options, shown as a drop-down. The first option is selected when the field is
// made (none for an empty list). The view binds to the selection by index; the page reads Selected().
class ChoiceField : public ToolField
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Fields are made by their tool page")
    Q_PROPERTY(QStringList choiceLabels READ ChoiceLabels NOTIFY TextsChanged)
    Q_PROPERTY(int selectedIndex READ SelectedIndex WRITE SetSelectedIndex NOTIFY SelectedChanged)

public:
    ChoiceField(ToolPageViewModel *page, QString labelKey, std::optional<QString> hintKey,
        const std::vector<ChoiceSpec> &choices);

    [[nodiscard]] QString Kind() const override { return QStringLiteral("choice"); }

    [[nodiscard]] const std::vector<ToolChoice *> &Choices() const { return m_choices; }
    [[nodiscard]] QStringList ChoiceLabels() const;
    [[nodiscard]] ToolChoice *Selected() const { return m_selected; }
    // Compared by identity: assigning the option already selected announces nothing.
    void SetSelected(ToolChoice *choice);
    [[nodiscard]] int SelectedIndex() const;
    // An index outside the options is ignored.
    void SetSelectedIndex(int index);

    // Selects the first option whose value equals value (two nulls are equal, a null equals nothing
    // else); the selection stays when none matches.
    void Select(const QVariant &value);
    // The selected option's value when it holds a T, else T's default.
    template<typename T>
    [[nodiscard]] T Value() const
    {
        if (m_selected == nullptr) {
            return T {};
        }
        const QVariant &value = SelectedValue();
        return value.metaType() == QMetaType::fromType<T>() ? value.value<T>() : T {};
    }

Q_SIGNALS:
    // After the new selection is stored, before SelectedChanged.
    void Changed();
    void SelectedChanged();

private:
    [[nodiscard]] const QVariant &SelectedValue() const;

    std::vector<ToolChoice *> m_choices; // children of this field
    ToolChoice *m_selected = nullptr;
};

} // namespace quorin::ui::tools
