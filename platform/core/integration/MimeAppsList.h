#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quorin::core::platform {

// Reads the user's and the system's default applications the way the freedesktop "MIME applications
// associations" rules do, for systems without xdg-mime: the mimeapps.list files (desktop-specific
// ones first) of the config folders, then of the applications folders of the data folders.
namespace MimeAppsList {

// The files consulted, most important first, for the desktops named in XDG_CURRENT_DESKTOP.
[[nodiscard]] QStringList SearchFiles();

// The ids listed for the MIME type under [Default Applications] in one file's text, in order.
[[nodiscard]] QStringList DefaultsIn(const QString &fileText, const QString &mimeType);

// The first listed default for the MIME type whose desktop file is installed, or nothing.
[[nodiscard]] std::optional<QString> DefaultFor(const QString &mimeType);

} // namespace MimeAppsList

} // namespace quorin::core::platform
