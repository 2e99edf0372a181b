#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QPointer>

#include <optional>

class QDBusPendingCallWatcher;

namespace quorin::ui::theming {

class ThemeResources;

// Keeps the desktop's light or dark preference of resources current, which the "System" theme follows:
// the freedesktop appearance setting ("org.freedesktop.appearance" "color-scheme") of the settings portal
// over D-Bus, read at start and followed as it changes; when no portal answers, or it states no
// preference, the platform palette's lightness, followed through its changes too. UI thread only.
class DesktopColorScheme : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *SettingsInterface = "org.freedesktop.portal.Settings";

    // Starts asking bus (the session bus in the application); the answer arrives later.
    DesktopColorScheme(ThemeResources &resources, const QDBusConnection &bus, QObject *parent = nullptr);
    ~DesktopColorScheme() override;

    // The portal's preference: dark (true), light (false), or none (no portal, no preference).
    [[nodiscard]] std::optional<bool> PortalPrefersDark() const { return m_portalPrefersDark; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    // The portal's SettingChanged(group, key, value), of which only the colour scheme matters.
    void OnSettingChanged(const QDBusMessage &change);

private:
    void OnReadFinished(QDBusPendingCallWatcher *call);
    void TakePortalValue(const QVariant &value);
    void Apply();

    QPointer<ThemeResources> m_resources;
    QDBusConnection m_bus;
    std::optional<bool> m_portalPrefersDark;
};

} // namespace quorin::ui::theming
