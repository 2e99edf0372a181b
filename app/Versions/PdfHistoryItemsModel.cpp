/*
 * Offers a list of rows to Qt views, which read them by role, and to the dialog's model, which
 * reads them by position or value. Rows are set at construction and afterwards only removed, one
 * at a time.
 */
#include "app/Versions/PdfHistoryItemsModel.h"

#include <algorithm>

namespace lumivelle::versions {

PdfHistoryItemsModel::PdfHistoryItemsModel(std::vector<PdfHistoryItemViewModel> rows, QObject *parent)
    : QAbstractListModel(parent)
    , m_rows(std::move(rows))
{ }

int PdfHistoryItemsModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent asks for the children of a row, and a flat list has none.
    return parent.isValid() ? 0 : Count();
}

QVariant PdfHistoryItemsModel::data(const QModelIndex &index, int role) const
{
    const std::optional<PdfHistoryItemViewModel> row = index.isValid() ? At(index.row()) : std::nullopt;
    if (!row) {
        return {};
    }
    switch (role) {
    case TimeTextRole:
        return row->TimeText;
    case ReasonTextRole:
        return row->ReasonText;
    case SizeTextRole:
        return row->SizeText;
    case IsCurrentRole:
        return row->IsCurrent;
    default:
        return {};
    }
}

QHash<int, QByteArray> PdfHistoryItemsModel::roleNames() const
{
    return {
        {TimeTextRole, "timeText"},
        {ReasonTextRole, "reasonText"},
        {SizeTextRole, "sizeText"},
        {IsCurrentRole, "isCurrent"},
    };
}

std::optional<PdfHistoryItemViewModel> PdfHistoryItemsModel::At(int index) const
{
    if (index < 0 || index >= Count()) {
        return std::nullopt;
    }
    return m_rows[static_cast<std::size_t>(index)];
}

int PdfHistoryItemsModel::IndexOf(const PdfHistoryItemViewModel &row) const
{
    // Equality covers all fields of a row, so of two identical rows the first is found.
    const auto found = std::find(m_rows.cbegin(), m_rows.cend(), row);
    return found == m_rows.cend() ? -1 : static_cast<int>(found - m_rows.cbegin());
}

void PdfHistoryItemsModel::RemoveAt(int index)
{
    if (index < 0 || index >= Count()) {
        return;
    }
    // Views must hear of the removal before the rows change. Both bounds are inclusive, so index
    // twice means one row.
    beginRemoveRows({}, index, index);
    m_rows.erase(m_rows.begin() + index);
    endRemoveRows();
}

} // namespace lumivelle::versions
