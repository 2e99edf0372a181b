#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quorin::core::platform {

// Opens the place where the user picks default applications: the running desktop's own settings page
// when we know it and its program is installed, else the folder of the user's mimeapps.list.
namespace DefaultAppSettings {

struct LaunchCommand {
    QString Program;
    QStringList Arguments;

    friend bool operator==(const LaunchCommand &, const LaunchCommand &) = default;
};

// The command for the desktops named (as in XDG_CURRENT_DESKTOP, any letter case), looking for
// programs in searchPath (PATH when empty). Nothing when not even xdg-open is there.
[[nodiscard]] std::optional<LaunchCommand> CommandFor(const QStringList &desktops, const QStringList &searchPath = {});

// Starts the command for the running desktop, detached; true when it started.
bool Open();

} // namespace DefaultAppSettings

} // namespace quorin::core::platform
