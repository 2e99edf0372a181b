#pragma once

#include "ui/services/FileChooserRequest.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QWindow;

namespace quorin::core {
class ILogger;
}

namespace quorin::ui::services {

// The desktop's own file chooser (GNOME's, KDE's…) through the freedesktop desktop portal's FileChooser
// interface on a D-Bus bus: the session bus in the application, a private one in tests. Callers ask
// IsAvailableAsync first and use their own chooser when it says no, or when PickAsync gives nothing.
// UI thread only. Nothing a chooser is asked or answers is logged beyond the portal's error.
class PortalFileChooser : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *FileChooserInterface = "org.freedesktop.portal.FileChooser";
    static constexpr const char *RequestInterface = "org.freedesktop.portal.Request";

    // logger may be null (nothing is logged).
    explicit PortalFileChooser(
        QDBusConnection bus, std::shared_ptr<core::ILogger> logger = nullptr, QObject *parent = nullptr);
    ~PortalFileChooser() override;

    // Whether the portal's FileChooser interface answers on the bus (its "version" property is read,
    // waiting a few seconds at most). No bus, no portal, an error or no answer in time give false. The
    // first answer is kept for the chooser's lifetime.
    [[nodiscard]] QCoro::Task<bool> IsAvailableAsync();

    // Shows the desktop's chooser for request, modal over the window whose handle parentWindow is (see
    // ParentHandle; the empty text for none), and waits for as long as the user takes. Gives the local
    // paths chosen (picked items without a local path are dropped), an empty list when the user cancelled,
    // and nothing when the portal could not be used: the call failed, the portal or the bus went away
    // before answering, or a folder was asked of a portal known to be too old to choose one; the caller
    // then falls back to its own chooser. The task does not use the chooser object once the call is
    // made, so the object may go before the task ends.
    [[nodiscard]] QCoro::Task<std::optional<QStringList>> PickAsync(FileChooserRequest request, QString parentWindow);

    // The portal's handle of window: "x11:" and its window id in lower-case hexadecimal on X11; the empty
    // text for no window and on every other platform (a Wayland handle would need xdg-foreign).
    [[nodiscard]] static QString ParentHandle(const QWindow *window);

private:
    QDBusConnection m_bus;
    std::shared_ptr<core::ILogger> m_logger;
    std::optional<bool> m_available;
    // The FileChooser interface's version, once m_available holds true.
    uint m_version = 0;
};

} // namespace quorin::ui::services
