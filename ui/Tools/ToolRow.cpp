/*
 * Holds one result line and produces its display forms. The on-screen value and the text form both
 * go through ShownValue, so masking is decided in one place, while the copy command hands the page
 * the real value together with the sensitive flag.
 */
#include "ui/Tools/ToolRow.h"

#include "platform/localization/Localizer.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/Tools/ToolPageViewModel.h"

namespace quorin::ui::tools {

ToolRow::ToolRow(ToolPageViewModel *page, QString name, QString value, ToolSeverity severity, bool isSensitive)
    : m_page(page)
    , m_name(std::move(name))
    , m_value(std::move(value))
    , m_severity(severity)
    , m_isSensitive(isSensitive)
    , m_copyCommand(
          new AsyncRelayCommand([this](std::stop_token) { return m_page->CopyAsync(m_value, m_isSensitive); }, this))
{ }

// The mask does not depend on the value: a sensitive row with an empty value still shows three
// bullets, although CanCopy is false for it.
QString ToolRow::ShownValue() const
{
    return m_isSensitive ? Mask.toString() : m_value;
}

QString ToolRow::SeverityText() const
{
    switch (m_severity) {
    case ToolSeverity::Info:
        return localization::Text("severity.info");
    case ToolSeverity::Success:
        return localization::Text("severity.success");
    case ToolSeverity::Warning:
        return localization::Text("severity.warning");
    case ToolSeverity::Error:
        return localization::Text("severity.error");
    case ToolSeverity::None:
        // No severity leaves the switch and yields the empty string below.
        break;
    }
    return QString();
}

QString ToolRow::ToString() const
{
    // For example, name "Key" and value "abc" give "Key: abc", or "Key: •••" when sensitive.
    QString text = m_name + QStringLiteral(": ") + ShownValue();
    if (HasStatus()) {
        text += QStringLiteral(" (") + SeverityText() + QLatin1Char(')');
    }
    return text;
}

} // namespace quorin::ui::tools
