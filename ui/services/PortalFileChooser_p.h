#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtGlobal>

#include <optional>

namespace quorin::ui::services {

// The portal's handle of an X11 window: "x11:" and the window id in lower-case hexadecimal.
[[nodiscard]] inline QString X11ParentHandle(quintptr windowId)
{
    return QStringLiteral("x11:") + QString::number(windowId, 16);
}

// Waits for the outcome of one portal request: the Response signal of its request object, or the end of
// the portal (its name lost or passed to another owner) or of the bus, which leave the request
// unanswered for good. Ended() is emitted once, when the outcome is known; an outcome that arrives before
// anyone waits is kept, so the watch may be set up before the call whose answer it catches.
class PortalRequestWatch : public QObject
{
    Q_OBJECT
public:
    explicit PortalRequestWatch(const QDBusConnection &bus);
    ~PortalRequestWatch() override;
    PortalRequestWatch(const PortalRequestWatch &) = delete;
    PortalRequestWatch &operator=(const PortalRequestWatch &) = delete;

    // Listens for the Response signal of the request object at path too; false when the bus refused.
    bool Follow(const QString &path);

    [[nodiscard]] bool HasEnded() const { return m_outcome.has_value(); }
    // The local paths chosen, an empty list for a cancelled chooser, nothing when the portal or the bus
    // went away. Meaningful once HasEnded().
    [[nodiscard]] std::optional<QStringList> Outcome() const { return m_outcome.value_or(std::nullopt); }

Q_SIGNALS:
    void Ended();

private Q_SLOTS:
    void OnResponse(uint response, const QVariantMap &results);
    void OnPortalOwnerChanged(const QString &service, const QString &oldOwner, const QString &newOwner);
    void OnBusDisconnected();

private:
    void End(std::optional<QStringList> outcome);

    QDBusConnection m_bus;
    QDBusServiceWatcher m_portalWatch;
    QStringList m_followed;
    // Unset while waiting; then the outcome as Outcome() gives it.
    std::optional<std::optional<QStringList>> m_outcome;
};

} // namespace quorin::ui::services
