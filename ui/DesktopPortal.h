#pragma once

// Where the freedesktop desktop portal answers on the session bus: every portal interface (Settings,
// FileChooser…) lives on this one object under this one name.
namespace quorin::ui::DesktopPortal {

inline constexpr const char *Service = "org.freedesktop.portal.Desktop";
inline constexpr const char *Path = "/org/freedesktop/portal/desktop";

} // namespace quorin::ui::DesktopPortal
