/*
 * Holds what all kinds of field share: the page, the text keys and the visibility. Label and Hint
 * cache nothing, so Refresh only has to raise TextsChanged for bound views to fetch both again.
 */
#include "ui/Tools/ToolField.h"

#include "platform/localization/Localizer.h"

namespace quorin::ui::tools {

ToolField::ToolField(ToolPageViewModel *page, QString labelKey, std::optional<QString> hintKey)
    : m_page(page)
    , m_labelKey(std::move(labelKey))
    , m_hintKey(std::move(hintKey))
{ }

QString ToolField::Label() const
{
    return localization::Localizer::Current().Get(m_labelKey);
}

QString ToolField::Hint() const
{
    return m_hintKey ? localization::Localizer::Current().Get(*m_hintKey) : QString();
}

void ToolField::SetIsVisible(bool value)
{
    if (m_isVisible == value) {
        return;
    }
    m_isVisible = value;
    Q_EMIT IsVisibleChanged();
}

void ToolField::Refresh()
{
    Q_EMIT TextsChanged();
}

} // namespace quorin::ui::tools
