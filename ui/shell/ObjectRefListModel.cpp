/*
 * Keeps an ordered list of unowned objects and reports changes to views through Qt's model
 * signals. Each listed object is watched for destruction by one connection, made when it first
 * enters and dropped when its last row goes. Each change to the list is bracketed by the matching
 * begin and end calls, and CountChanged follows once the model is consistent again.
 */
#include "ui/shell/ObjectRefListModel.h"

#include "platform/core/Errors.h"

namespace quorin::ui::shell {

ObjectRefListModel::ObjectRefListModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

int ObjectRefListModel::IndexOf(const QObject *item) const
{
    return static_cast<int>(m_items.indexOf(item));
}

void ObjectRefListModel::Insert(int row, QObject *item)
{
    if (item == nullptr) {
        throw core::ArgumentNullException(QStringLiteral("item"));
    }
    // A row equal to Count() is valid and appends.
    if (row < 0 || row > Count()) {
        throw core::ArgumentOutOfRangeException(QStringLiteral("row"));
    }
    // Must be read before the insertion, after which the item would always be found.
    const bool listed = m_items.contains(item);
    beginInsertRows({}, row, row);
    m_items.insert(row, item);
    endInsertRows();
    // A listed object that dies must not leave a dangling row behind. One watch per object, however
    // often it is listed (a functor connection cannot be made unique by Qt).
    if (!listed) {
        connect(item, &QObject::destroyed, this, [this, item] { Forget(item); });
    }
    Q_EMIT CountChanged();
}

void ObjectRefListModel::RemoveAt(int row)
{
    if (row < 0 || row >= Count()) {
        throw core::ArgumentOutOfRangeException(QStringLiteral("row"));
    }
    beginRemoveRows({}, row, row);
    QObject *item = m_items.takeAt(row);
    endRemoveRows();
    // The same object may occupy other rows, which still need the watch; it ends only with the
    // last one.
    if (!m_items.contains(item)) {
        disconnect(item, &QObject::destroyed, this, nullptr);
    }
    Q_EMIT CountChanged();
}

void ObjectRefListModel::Move(int from, int to)
{
    if (from < 0 || from >= Count()) {
        throw core::ArgumentOutOfRangeException(QStringLiteral("from"));
    }
    if (to < 0 || to >= Count()) {
        throw core::ArgumentOutOfRangeException(QStringLiteral("to"));
    }
    if (from == to) {
        return;
    }
    // Qt's destination row is counted before the move: moving down names the row after the target.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    // QList::move takes the final position, unlike the call above: moving row 1 to 3 announces
    // destination 4 but passes 3 here. The count is unchanged, so CountChanged is not sent.
    m_items.move(from, to);
    endMoveRows();
}

bool ObjectRefListModel::Remove(const QObject *item)
{
    const int row = IndexOf(item);
    if (row < 0) {
        return false;
    }
    RemoveAt(row);
    return true;
}

void ObjectRefListModel::Clear()
{
    if (m_items.isEmpty()) {
        return;
    }
    beginResetModel();
    // An object listed twice is visited twice; the second disconnect finds nothing left to remove.
    for (QObject *item : std::as_const(m_items)) {
        disconnect(item, &QObject::destroyed, this, nullptr);
    }
    m_items.clear();
    endResetModel();
    Q_EMIT CountChanged();
}

void ObjectRefListModel::Forget(QObject *item)
{
    // Searches afresh after each removal, because rows shift and handlers may change the list. The
    // item is already being destroyed, so its pointer is only compared, not used to reach the
    // object.
    for (int row = IndexOf(item); row >= 0; row = IndexOf(item)) {
        beginRemoveRows({}, row, row);
        m_items.removeAt(row);
        endRemoveRows();
        Q_EMIT CountChanged();
    }
}

int ObjectRefListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent reports none.
    return parent.isValid() ? 0 : Count();
}

QVariant ObjectRefListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= Count() || role != ItemRole) {
        return {};
    }
    return QVariant::fromValue(m_items.at(index.row()));
}

QHash<int, QByteArray> ObjectRefListModel::roleNames() const
{
    return {{ItemRole, QByteArrayLiteral("item")}};
}

} // namespace quorin::ui::shell
