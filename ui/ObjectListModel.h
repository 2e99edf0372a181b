#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>

#include <memory>
#include <vector>

namespace quorin::ui {

// A list model over QObject items for view-model collections. Every readable property of the item type
// becomes a role of the same name, plus the role "item" for the object itself; when an item notifies a
// property change, exactly that row and role are reported changed. The model owns its items.
class ObjectListModelBase : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ Count NOTIFY CountChanged)
public:
    static constexpr int ItemRole = Qt::UserRole;

    [[nodiscard]] int Count() const { return static_cast<int>(m_items.size()); }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    void RemoveAt(int row);
    void Move(int from, int to);
    void Clear();

Q_SIGNALS:
    void CountChanged();

protected:
    ObjectListModelBase(const QMetaObject &itemType, QObject *parent);

    [[nodiscard]] QObject *ObjectAt(int row) const;
    [[nodiscard]] int IndexOfObject(const QObject *item) const;
    void InsertObject(int row, std::unique_ptr<QObject> item);
    void ResetObjects(std::vector<std::unique_ptr<QObject>> items);

private:
    // Reports the roles that the item's signal announces as changed in the item's row.
    void OnItemPropertyChanged(const QObject *item, int signalIndex);
    void CheckType(const QObject &item) const;
    void Adopt(QObject *item);
    void CheckRow(int row, int upper) const;

    const QMetaObject &m_itemType;
    QHash<int, QByteArray> m_roleNames;
    // Notify signal index of the item type -> the roles of every property it announces (derived
    // properties share their source's signal).
    QHash<int, QList<int>> m_rolesOfSignal;
    QList<QObject *> m_items; // children of this model
};

// The typed face of the model: T must derive from QObject and carry Q_OBJECT.
template<typename T>
class ObjectListModel : public ObjectListModelBase
{
public:
    explicit ObjectListModel(QObject *parent = nullptr)
        : ObjectListModelBase(T::staticMetaObject, parent)
    { }

    [[nodiscard]] T *At(int row) const { return static_cast<T *>(ObjectAt(row)); }
    [[nodiscard]] int IndexOf(const T *item) const { return IndexOfObject(item); }
    void Append(std::unique_ptr<T> item) { InsertObject(Count(), std::move(item)); }
    void Insert(int row, std::unique_ptr<T> item) { InsertObject(row, std::move(item)); }

    // Replaces every item at once (a reset), for a list that is reloaded whole.
    void Reset(std::vector<std::unique_ptr<T>> items)
    {
        std::vector<std::unique_ptr<QObject>> objects;
        objects.reserve(items.size());
        for (auto &item : items) {
            objects.push_back(std::move(item));
        }
        ResetObjects(std::move(objects));
    }
};

} // namespace quorin::ui
