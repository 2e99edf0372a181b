#pragma once

#include <QAbstractListModel>
#include <QList>

namespace quorin::ui::shell {

// A list model over QObjects that somebody else owns: the same command, page or notification can sit in
// several lists at once (the palette's results, the notification list and a toast list). Views read the
// object through the role "item". An item that is destroyed while listed drops out of the list.
class ObjectRefListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ Count NOTIFY CountChanged)

public:
    static constexpr int ItemRole = Qt::UserRole;

    explicit ObjectRefListModel(QObject *parent = nullptr);

    [[nodiscard]] int Count() const { return static_cast<int>(m_items.size()); }
    [[nodiscard]] QObject *ObjectAt(int row) const { return m_items.at(row); }
    [[nodiscard]] int IndexOf(const QObject *item) const;
    [[nodiscard]] bool Contains(const QObject *item) const { return IndexOf(item) >= 0; }
    [[nodiscard]] const QList<QObject *> &Objects() const { return m_items; }

    void Insert(int row, QObject *item);
    void Append(QObject *item) { Insert(Count(), item); }
    void RemoveAt(int row);
    // Moves the item at from so that it ends up at row to; both must be rows of the list.
    void Move(int from, int to);
    // Removes the item when it is listed; returns whether it was.
    bool Remove(const QObject *item);
    void Clear();

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void CountChanged();

private:
    void Forget(QObject *item);

    QList<QObject *> m_items;
};

// The typed face: T is a QObject type.
template<typename T>
class RefList : public ObjectRefListModel
{
public:
    using ObjectRefListModel::ObjectRefListModel;

    [[nodiscard]] T *At(int row) const { return static_cast<T *>(ObjectAt(row)); }
    [[nodiscard]] QList<T *> Items() const
    {
        QList<T *> items;
        items.reserve(Count());
        for (QObject *item : Objects()) {
            items.append(static_cast<T *>(item));
        }
        return items;
    }
};

} // namespace quorin::ui::shell
