/*
 * Fills and empties a result list: Row builds an entry bound to the field's page, Set moves such
 * entries into the model, and Clear is a Set with nothing.
 */
#include "ui/Tools/ListField.h"

namespace quorin::ui::tools {

ListField::ListField(ToolPageViewModel *page, QString labelKey, std::optional<QString> hintKey)
    : ToolField(page, std::move(labelKey), std::move(hintKey))
    , m_rows(new ObjectListModel<ToolRow>(this))
{ }

void ListField::SetSummary(const QString &value)
{
    if (m_summary == value) {
        return;
    }
    m_summary = value;
    Q_EMIT SummaryChanged();
}

void ListField::Set(std::vector<std::unique_ptr<ToolRow>> rows, const QString &summary)
{
    m_rows->Reset({});
    for (auto &row : rows) {
        m_rows->Append(std::move(row));
    }
    SetSummary(summary);
    // Sent last, when rows and summary are final, and even if HasRows keeps its value.
    Q_EMIT HasRowsChanged();
}

std::unique_ptr<ToolRow> ListField::Row(
    const QString &name, const QString &value, ToolSeverity severity, bool sensitive) const
{
    return std::make_unique<ToolRow>(Page(), name, value, severity, sensitive);
}

void ListField::Clear()
{
    Set({});
}

} // namespace quorin::ui::tools
