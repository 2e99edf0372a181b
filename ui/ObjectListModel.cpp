/*
 * Builds a role table from an item type's meta-object once, at construction, and serves a flat
 * list of such objects through it. Both ways in, InsertObject and ResetObjects, check the type
 * first and then pass the item through Adopt, which parents it to the model and attaches a change
 * relay. From then on a notify signal of the item reaches OnItemPropertyChanged, which finds the
 * row and the roles and emits dataChanged. Objects that leave the list are deleted only after
 * views have been told that their rows are gone.
 */
#include "ui/ObjectListModel.h"

#include "platform/core/Errors.h"
#include "ui/ObjectChangeRelay.h"

#include <QMetaProperty>
#include <QPointer>

namespace quorin::ui {

ObjectListModelBase::ObjectListModelBase(const QMetaObject &itemType, QObject *parent)
    : QAbstractListModel(parent)
    , m_itemType(itemType)
{
    m_roleNames.insert(ItemRole, QByteArrayLiteral("item"));
    // Property 0 is QObject's objectName; it is a role like any other.
    for (int i = 0; i < itemType.propertyCount(); ++i) {
        const QMetaProperty property = itemType.property(i);
        // data() inverts this numbering, so both must change together: with ItemRole at 256,
        // property 0 gets role 257 and property 1 gets 258.
        const int role = ItemRole + 1 + i;
        m_roleNames.insert(role, property.name());
        if (property.hasNotifySignal()) {
            m_rolesOfSignal[property.notifySignalIndex()].append(role);
        }
    }
}

int ObjectListModelBase::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Count();
}

QVariant ObjectListModelBase::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= Count()) {
        return {};
    }
    QObject *item = m_items.at(index.row());
    if (role == ItemRole) {
        return QVariant::fromValue(item);
    }
    // Role 258 gives 258 - 256 - 1 = 1. Built-in roles such as Qt::DisplayRole lie below ItemRole,
    // come out negative and yield an empty value.
    const int propertyIndex = role - ItemRole - 1;
    if (propertyIndex < 0 || propertyIndex >= m_itemType.propertyCount()) {
        return {};
    }
    return m_itemType.property(propertyIndex).read(item);
}

QHash<int, QByteArray> ObjectListModelBase::roleNames() const
{
    return m_roleNames;
}

QObject *ObjectListModelBase::ObjectAt(int row) const
{
    CheckRow(row, Count() - 1);
    return m_items.at(row);
}

int ObjectListModelBase::IndexOfObject(const QObject *item) const
{
    return static_cast<int>(m_items.indexOf(item));
}

void ObjectListModelBase::InsertObject(int row, std::unique_ptr<QObject> item)
{
    if (!item) {
        throw core::ArgumentNullException(QStringLiteral("item"));
    }
    // A row equal to Count() is allowed and appends. The checks come before beginInsertRows, so a
    // refused item leaves the model untouched and dies with its unique_ptr.
    CheckRow(row, Count());
    CheckType(*item);
    beginInsertRows({}, row, row);
    Adopt(item.get());
    m_items.insert(row, item.release());
    endInsertRows();
    Q_EMIT CountChanged();
}

void ObjectListModelBase::RemoveAt(int row)
{
    CheckRow(row, Count() - 1);
    beginRemoveRows({}, row, row);
    // Holds the object until the function returns, so it still exists while views react to
    // endRemoveRows and CountChanged.
    std::unique_ptr<QObject> removed(m_items.takeAt(row));
    endRemoveRows();
    Q_EMIT CountChanged();
}

void ObjectListModelBase::Move(int from, int to)
{
    CheckRow(from, Count() - 1);
    CheckRow(to, Count() - 1);
    if (from == to) {
        return;
    }
    // Qt names the destination as the row before which the item lands, counted before the move.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    // QList::move takes the final position, unlike beginMoveRows: moving row 1 to 3 announces
    // destination 4 but passes 3 here.
    m_items.move(from, to);
    endMoveRows();
}

void ObjectListModelBase::Clear()
{
    ResetObjects({});
}

void ObjectListModelBase::ResetObjects(std::vector<std::unique_ptr<QObject>> items)
{
    // The whole batch is checked before the reset begins, so one bad item throws with the old list
    // still in place.
    for (const auto &item : items) {
        if (!item) {
            throw core::ArgumentNullException(QStringLiteral("items"));
        }
        CheckType(*item);
    }
    const int before = Count();
    beginResetModel();
    const QList<QObject *> old = std::exchange(m_items, {});
    for (auto &item : items) {
        Adopt(item.get());
        m_items.append(item.release());
    }
    endResetModel();
    // Deleted only now because views may hold pointers to the old objects until the reset has
    // ended.
    qDeleteAll(old);
    if (before != Count()) {
        Q_EMIT CountChanged();
    }
}

void ObjectListModelBase::OnItemPropertyChanged(const QObject *item, int signalIndex)
{
    const int row = IndexOfObject(item);
    const auto roles = m_rolesOfSignal.constFind(signalIndex);
    if (row < 0 || roles == m_rolesOfSignal.cend()) {
        return;
    }
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed, *roles);
}

void ObjectListModelBase::CheckType(const QObject &item) const
{
    // Subclasses pass too; they inherit the item type's property and signal indexes, so the role
    // table fits them.
    if (!item.metaObject()->inherits(&m_itemType)) {
        throw core::ArgumentException(
            QStringLiteral("The item is not of the model's item type."), QStringLiteral("item"));
    }
}

void ObjectListModelBase::Adopt(QObject *item)
{
    item->setParent(this);
    // An item belongs to one model at a time: a relay to a model that held it before goes (until then
    // that model finds no row for the item and reports nothing).
    for (ObjectChangeRelay *old : item->findChildren<ObjectChangeRelay *>(QString(), Qt::FindDirectChildrenOnly)) {
        old->deleteLater();
    }
    // Created after the search above, which would otherwise pick up the new relay as well. Only
    // signals that announce at least one role are watched, and the QPointer turns a call that
    // outlives the model into a no-op.
    new ObjectChangeRelay(*item, m_rolesOfSignal.keys(), [model = QPointer(this)](QObject *changed, int signal) {
        if (model) {
            model->OnItemPropertyChanged(changed, signal);
        }
    });
}

void ObjectListModelBase::CheckRow(int row, int upper) const
{
    // The upper bound is inclusive. For an existing row it is Count() - 1, which is -1 on an empty
    // list and so refuses every row.
    if (row < 0 || row > upper) {
        throw core::ArgumentOutOfRangeException(QStringLiteral("row"));
    }
}

} // namespace quorin::ui
