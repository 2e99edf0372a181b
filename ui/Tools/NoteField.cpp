/*
 * Holds a message and its severity, each announced only when it really changes.
 */
#include "ui/Tools/NoteField.h"

namespace quorin::ui::tools {

NoteField::NoteField(ToolPageViewModel *page, QString labelKey, ToolSeverity severity)
    : ToolField(page, std::move(labelKey), std::nullopt)
    , m_severity(severity)
{
    m_text = Label();
}

void NoteField::SetSeverity(ToolSeverity value)
{
    if (m_severity == value) {
        return;
    }
    m_severity = value;
    Q_EMIT SeverityChanged();
}

void NoteField::SetText(const QString &value)
{
    if (m_text == value) {
        return;
    }
    m_text = value;
    Q_EMIT TextChanged();
}

void NoteField::Set(ToolSeverity severity, const QString &text)
{
    // Visibility comes last, so a hidden note already has its new severity and text when it
    // appears.
    SetSeverity(severity);
    SetText(text);
    SetIsVisible(!text.isEmpty());
}

} // namespace quorin::ui::tools
