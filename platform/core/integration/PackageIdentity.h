#pragma once

#include <QString>

#include <optional>

namespace quorin::core::platform {

// The identity under which the desktop knows this application: the id of its installed .desktop file.
// A run straight from a build folder, with no desktop file installed, has none, and then default-app
// queries are not offered.
namespace PackageIdentity {

inline constexpr const char *DesktopFileName = "vellix.desktop";

// The installed desktop file id, looked up once per process (later calls return the first answer).
[[nodiscard]] std::optional<QString> DesktopFileId();

// The id when a desktop file of that name is installed in the applications folders of the data
// folders ($XDG_DATA_HOME, $XDG_DATA_DIRS) now, else nothing.
[[nodiscard]] std::optional<QString> FindInstalled(const QString &desktopFileId);

} // namespace PackageIdentity

} // namespace quorin::core::platform
