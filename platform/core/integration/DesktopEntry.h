#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace quorin::core::platform {

// Registers the application with the user's desktop the freedesktop way: its .desktop file in the
// user's applications folder and its icon in the hicolor theme, so that file managers offer it for the
// types it declares and default-app queries can name it. It never makes itself the default: that is the
// user's choice (IFileAssociations::MakeDefault).
namespace DesktopEntry {

// One icon file of the hicolor theme: its size folder ("48x48", "scalable") and its content.
struct IconFile {
    QString SizeFolder;
    QString FileName;
    QByteArray Content;
};

// The template's text with its Exec and TryExec keys naming program, quoted as the Desktop Entry
// specification asks (the file arguments "%F" kept). Nothing when program cannot be written as an Exec
// value (a line break, or a path that is not absolute).
[[nodiscard]] std::optional<QByteArray> ForProgram(const QByteArray &templateText, const QString &program);

// $XDG_DATA_HOME, or ~/.local/share when it is unset or not absolute.
[[nodiscard]] QString UserDataHome();

// True when a desktop file of that id lies in the system's data folders ($XDG_DATA_DIRS): a package
// installed the application, and the user's copy is not needed.
[[nodiscard]] bool IsInstalledSystemWide(const QString &desktopFileId);

// Writes the desktop file and the icons under dataHome, each atomically and only when its bytes
// differ. Writes no MIME cache, so the answer to "which program opens this type" stays what it was.
// Returns whether anything changed. Blocking (file writes): call it off the UI thread. I/O failures
// throw the platform errors of core/Errors.h.
bool InstallForUser(const QString &dataHome, const QString &desktopFileId, const QByteArray &desktopFile,
    const std::vector<IconFile> &icons);

} // namespace DesktopEntry

} // namespace quorin::core::platform
