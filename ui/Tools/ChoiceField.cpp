/*
 * Keeps the selected option as a pointer into the list of ToolChoice objects built from the page's
 * specs. Selection by index and by value both end in SetSelected, which alone sends the signals.
 * The index is worked out from the pointer on each read, so the two cannot drift apart.
 */
#include "ui/Tools/ChoiceField.h"

#include "ui/Tools/ToolChoice.h"

#include <algorithm>

namespace quorin::ui::tools {

namespace {

bool SameValue(const QVariant &a, const QVariant &b)
{
    // An invalid variant and a typed null count as the same absent value; plain == would tell them
    // apart by type.
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull) {
        return aNull && bNull;
    }
    return a == b;
}

} // namespace

ChoiceField::ChoiceField(
    ToolPageViewModel *page, QString labelKey, std::optional<QString> hintKey, const std::vector<ChoiceSpec> &choices)
    : ToolField(page, std::move(labelKey), std::move(hintKey))
{
    m_choices.reserve(choices.size());
    for (const ChoiceSpec &choice : choices) {
        m_choices.push_back(new ToolChoice(choice.Value, choice.LabelKey, choice.IsLiteral, this));
    }
    m_selected = m_choices.empty() ? nullptr : m_choices.front();
}

QStringList ChoiceField::ChoiceLabels() const
{
    QStringList labels;
    for (const ToolChoice *choice : m_choices) {
        labels.append(choice->Label());
    }
    return labels;
}

void ChoiceField::SetSelected(ToolChoice *choice)
{
    if (m_selected == choice) {
        return;
    }
    m_selected = choice;
    Q_EMIT Changed();
    Q_EMIT SelectedChanged();
}

int ChoiceField::SelectedIndex() const
{
    const auto found = std::find(m_choices.begin(), m_choices.end(), m_selected);
    // -1 stands for no selection and for a pointer that is not in the list.
    return found == m_choices.end() ? -1 : static_cast<int>(found - m_choices.begin());
}

void ChoiceField::SetSelectedIndex(int index)
{
    // The range is tested while index is still signed, since a negative one would become huge in
    // the cast.
    if (index >= 0 && index < static_cast<int>(m_choices.size())) {
        SetSelected(m_choices[static_cast<std::size_t>(index)]);
    }
}

void ChoiceField::Select(const QVariant &value)
{
    const auto found = std::find_if(m_choices.begin(), m_choices.end(),
        [&](const ToolChoice *choice) { return SameValue(choice->Value(), value); });
    if (found != m_choices.end()) {
        SetSelected(*found);
    }
}

const QVariant &ChoiceField::SelectedValue() const
{
    // Needs a selection; Value() tests for null before it calls this.
    return m_selected->Value();
}

} // namespace quorin::ui::tools
