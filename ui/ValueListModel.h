#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QVariant>

#include <vector>

namespace quorin::ui {

// A list model over value records (Q_GADGET types) for view-model collections of plain values such as
// rectangles drawn over a page. Every property of the record type becomes a role of the same name.
// Values are replaced, never changed in place.
class ValueListModelBase : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ Count NOTIFY CountChanged)
public:
    [[nodiscard]] int Count() const { return static_cast<int>(m_items.size()); }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    void Clear();

Q_SIGNALS:
    void CountChanged();

protected:
    ValueListModelBase(const QMetaObject &itemType, QObject *parent);

    [[nodiscard]] const QList<QVariant> &Values() const { return m_items; }
    void AppendValue(QVariant value);
    void ResetValues(QList<QVariant> values);

private:
    const QMetaObject &m_itemType;
    QHash<int, QByteArray> m_roleNames;
    QList<QVariant> m_items;
};

// The typed face: T is a Q_GADGET value type that QVariant can hold.
template<typename T>
class ValueListModel : public ValueListModelBase
{
public:
    explicit ValueListModel(QObject *parent = nullptr)
        : ValueListModelBase(T::staticMetaObject, parent)
    { }

    [[nodiscard]] T At(int row) const { return Values().at(row).template value<T>(); }
    [[nodiscard]] std::vector<T> Items() const
    {
        std::vector<T> items;
        items.reserve(Values().size());
        for (const QVariant &value : Values()) {
            items.push_back(value.value<T>());
        }
        return items;
    }
    void Append(T item) { AppendValue(QVariant::fromValue(std::move(item))); }
    // Replaces the whole list at once (a reset), for a list that is rebuilt whole.
    void Reset(const std::vector<T> &items)
    {
        QList<QVariant> values;
        values.reserve(static_cast<qsizetype>(items.size()));
        for (const T &item : items) {
            values.append(QVariant::fromValue(item));
        }
        ResetValues(std::move(values));
    }
};

} // namespace quorin::ui
