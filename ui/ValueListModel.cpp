/*
 * Exposes a list of gadget values to QML by turning the record's meta-properties into roles. The
 * constructor fixes the role numbers, and data reverses that numbering to read a property. Changes
 * go through AppendValue or ResetValues, which keep the model signals and the count in step.
 */
#include "ui/ValueListModel.h"

#include <QMetaProperty>

namespace quorin::ui {

ValueListModelBase::ValueListModelBase(const QMetaObject &itemType, QObject *parent)
    : QAbstractListModel(parent)
    , m_itemType(itemType)
{
    for (int i = 0; i < itemType.propertyCount(); ++i) {
        // Property 0 gets role Qt::UserRole, property 1 the next number, and so on.
        m_roleNames.insert(Qt::UserRole + i, itemType.property(i).name());
    }
}

int ValueListModelBase::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Count();
}

QVariant ValueListModelBase::data(const QModelIndex &index, int role) const
{
    // Built-in roles such as Qt::DisplayRole lie below Qt::UserRole, so they come out negative
    // here and yield an empty variant.
    const int propertyIndex = role - Qt::UserRole;
    if (!index.isValid() || index.row() >= Count() || propertyIndex < 0
        || propertyIndex >= m_itemType.propertyCount()) {
        return {};
    }
    return m_itemType.property(propertyIndex).readOnGadget(m_items.at(index.row()).constData());
}

QHash<int, QByteArray> ValueListModelBase::roleNames() const
{
    return m_roleNames;
}

void ValueListModelBase::Clear()
{
    ResetValues({});
}

void ValueListModelBase::AppendValue(QVariant value)
{
    // With three items, the new row is first and last at 3; the range must be announced before the
    // list grows.
    beginInsertRows({}, Count(), Count());
    m_items.append(std::move(value));
    endInsertRows();
    Q_EMIT CountChanged();
}

void ValueListModelBase::ResetValues(QList<QVariant> values)
{
    if (values.isEmpty() && m_items.isEmpty()) {
        return;
    }
    // Compared before the move, which replaces the old size. Swapping three values for three
    // others resets the model without announcing a count change.
    const bool countChanges = values.size() != m_items.size();
    beginResetModel();
    m_items = std::move(values);
    endResetModel();
    if (countChanges) {
        Q_EMIT CountChanged();
    }
}

} // namespace quorin::ui
