#pragma once

#include <QStringList>

namespace quorin::core::platform {

// The names of the running desktop from XDG_CURRENT_DESKTOP ("ubuntu:GNOME" gives "ubuntu", "GNOME"),
// most specific first; empty outside a desktop session.
[[nodiscard]] QStringList CurrentDesktops();

} // namespace quorin::core::platform
