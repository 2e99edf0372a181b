#pragma once

#include "ui/ObjectListModel.h"
#include "ui/Tools/ToolField.h"
#include "ui/Tools/ToolRow.h"

#include <memory>
#include <vector>

namespace quorin::ui::tools {

// A list result: rows of name and value with an optional summary line. It has no hint.
class ListField : public ToolField
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Fields are made by their tool page")
    Q_PROPERTY(quorin::ui::ObjectListModelBase *rows READ RowsModel CONSTANT)
    Q_PROPERTY(QString summary READ Summary WRITE SetSummary NOTIFY SummaryChanged)
    Q_PROPERTY(bool hasSummary READ HasSummary NOTIFY SummaryChanged)
    Q_PROPERTY(bool hasRows READ HasRows NOTIFY HasRowsChanged)

public:
    ListField(ToolPageViewModel *page, QString labelKey, std::optional<QString> hintKey);

    [[nodiscard]] QString Kind() const override { return QStringLiteral("list"); }

    // The rows in display order. A caller that edits them directly announces HasRows itself (only Set does).
    [[nodiscard]] ObjectListModel<ToolRow> &Rows() const { return *m_rows; }
    [[nodiscard]] const QString &Summary() const { return m_summary; }
    void SetSummary(const QString &value);
    [[nodiscard]] bool HasSummary() const { return !m_summary.isEmpty(); }
    [[nodiscard]] bool HasRows() const { return m_rows->Count() > 0; }

    // Replaces every row (one reset, then one insertion per row), sets the summary and announces HasRows.
    void Set(std::vector<std::unique_ptr<ToolRow>> rows, const QString &summary = {});
    // A new row of this field's page, not yet listed.
    [[nodiscard]] std::unique_ptr<ToolRow> Row(const QString &name, const QString &value,
        ToolSeverity severity = ToolSeverity::None, bool sensitive = false) const;
    // No rows and no summary.
    void Clear() override;

Q_SIGNALS:
    void SummaryChanged();
    void HasRowsChanged();

private:
    [[nodiscard]] ObjectListModelBase *RowsModel() const { return m_rows; }

    ObjectListModel<ToolRow> *m_rows;
    QString m_summary;
};

} // namespace quorin::ui::tools
