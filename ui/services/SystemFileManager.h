#pragma once

#include <QString>

#include <QCoro/QCoroTask>

namespace quorin::ui::services {

// Shows files and folders in the desktop's file manager. Only a folder, or for reveal an existing file
// to be selected inside its folder, is ever handed to the system: a path is never passed to the
// launcher in a way that could open (run) a file.
namespace SystemFileManager {

// When a regular file exists at path, asks the file manager over D-Bus
// (org.freedesktop.FileManager1.ShowItems) to show it selected, and opens its folder when no file
// manager answers. When no file is there, opens the parent folder if that is an existing folder;
// otherwise does nothing.
[[nodiscard]] QCoro::Task<> RevealFileAsync(QString path);

// Creates the folder (with missing parents) when it does not exist, then opens it through the desktop
// launcher, whose answer is not looked at. A path that names something other than a folder is not
// opened: IOException. A folder that cannot be created throws IOException or UnauthorizedAccessException.
void OpenFolder(const QString &path);

} // namespace SystemFileManager

} // namespace quorin::ui::services
