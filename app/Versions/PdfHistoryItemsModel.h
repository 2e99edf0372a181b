#pragma once

#include "app/Versions/PdfHistoryItemViewModel.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace lumivelle::versions {

// The rows of the version-history dialog, newest first, as the dialog's list shows them.
class PdfHistoryItemsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the version-history dialog's model")

public:
    enum Role {
        TimeTextRole = Qt::UserRole + 1,
        ReasonTextRole,
        SizeTextRole,
        IsCurrentRole,
    };
    Q_ENUM(Role)

    explicit PdfHistoryItemsModel(std::vector<PdfHistoryItemViewModel> rows, QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] const std::vector<PdfHistoryItemViewModel> &Rows() const { return m_rows; }
    [[nodiscard]] int Count() const { return static_cast<int>(m_rows.size()); }
    // The row at index, or nothing outside the list.
    [[nodiscard]] std::optional<PdfHistoryItemViewModel> At(int index) const;
    // The position of an equal row, or -1.
    [[nodiscard]] int IndexOf(const PdfHistoryItemViewModel &row) const;
    void RemoveAt(int index);

private:
    std::vector<PdfHistoryItemViewModel> m_rows;
};

} // namespace lumivelle::versions
