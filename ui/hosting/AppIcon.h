#pragma once

#include <QIcon>
#include <QString>

#include <optional>

class QGuiApplication;

namespace quorin::ui::hosting {

// The product's icon on every window of the application, and the name of its desktop entry
// ("vellix" for vellix.desktop), which lets the desktop match the windows to the entry's icon and name.
class AppIcon
{
public:
    // Where a product keeps its icon among its resources: a folder of the icon's sizes as PNG files.
    static constexpr const char *ResourcePath = ":/Assets/AppIcon";

    AppIcon() = delete;

    // Loads the icon at iconPath (one picture, or a folder whose pictures are the icon's sizes) and makes it
    // every window's icon once the first screen of a start is shown, with the sizes up to 128 pixels (the
    // smallest when none is that small); a missing or unreadable icon is no
    // error: Current stays empty and the windows keep the default icon. Sets the desktop file name in
    // any case. Throws ArgumentNullException naming "app" for a null application.
    static void Apply(QGuiApplication *app, const QString &iconPath, const QString &desktopFileName);

    // The icon Apply loaded; set at most once.
    [[nodiscard]] static const std::optional<QIcon> &Current();
};

} // namespace quorin::ui::hosting
