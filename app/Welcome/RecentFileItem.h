#pragma once

#include "platform/storage/RecentItemsStore.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace lumivelle {

// One row of the welcome page's recent list: a recent entry as it was last read. A row keeps its path;
// a refresh updates the rest in place, so the row's view (and its keyboard focus) survives.
class RecentFileItem : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the welcome page")
    Q_PROPERTY(QString path READ Path CONSTANT)
    Q_PROPERTY(QString displayName READ DisplayName NOTIFY Changed)
    Q_PROPERTY(bool isFavorite READ IsFavorite NOTIFY Changed)

public:
    explicit RecentFileItem(quorin::storage::RecentItem item, QObject *parent = nullptr)
        : QObject(parent)
        , m_item(std::move(item))
    { }

    [[nodiscard]] const quorin::storage::RecentItem &Item() const { return m_item; }
    [[nodiscard]] const QString &Path() const { return m_item.Path; }
    [[nodiscard]] const QString &DisplayName() const { return m_item.DisplayName; }
    [[nodiscard]] bool IsFavorite() const { return m_item.IsFavorite; }

    // Takes the newer reading of the same entry.
    void Update(quorin::storage::RecentItem item)
    {
        Q_ASSERT(item.Path == m_item.Path);
        const bool changed = item.DisplayName != m_item.DisplayName || item.IsFavorite != m_item.IsFavorite;
        m_item = std::move(item);
        if (changed) {
            Q_EMIT Changed();
        }
    }

Q_SIGNALS:
    void Changed();

private:
    quorin::storage::RecentItem m_item;
};

} // namespace lumivelle
