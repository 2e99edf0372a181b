#pragma once

#include "platform/updates/InstallChannel.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stop_token>

namespace quorin::core::updates::UpdateInstaller {

// The five arguments the downloaded Windows setup program receives.
[[nodiscard]] QStringList SetupArguments();

using FileExists = std::function<bool(const QString &path)>;

// The privileged command that installs a package of the channel: apt-get (or dpkg) for deb; dnf, zypper
// (or rpm) for rpm, whichever exists first; empty for other channels.
[[nodiscard]] QStringList PackageCommand(InstallChannel channel, const QString &file, const FileExists &exists);

// The channel's work before the program exits, blocking (run it on the pool): packages are installed
// through pkexec, after the file's SHA-256 has been checked against expectedSha256 once more right before
// (BadDownload when it no longer matches, and the file is deleted); an AppImage replaces the running one. Nothing for the Windows
// installer and None. Throws UpdateException (InstallFailed, InstallCancelled, NotWritable, BadDownload);
// a stop request passes through as OperationCanceledException and leaves a started pkexec running.
void Prepare(InstallChannel channel, const QString &file, const QString &expectedSha256, std::stop_token stop = {});

// Runs "pkexec" (from PATH) with command as its arguments, reading its output while it runs. Exit 0
// returns; 126 and 127 (the password prompt was dismissed) throw InstallCancelled; any other status
// throws InstallFailed with the program, the status and the trimmed error output.
void RunPrivileged(const QStringList &command, std::stop_token stop = {});

// Copies newFile beside appImagePath (".update"), gives it the old file's permissions (at least
// executable by its owner) and moves it over the old file. Throws UpdateException NotWritable ("Could
// not replace …") when the copy or the move fails; the ".update" file is then removed.
void ReplaceAppImage(const QString &newFile, const QString &appImagePath);

// The program that starts the application again after a Linux update: /usr/bin/<productCommand> for
// packages, the AppImage itself (APPIMAGE) for an AppImage, none otherwise.
[[nodiscard]] std::optional<QString> RelaunchPath(InstallChannel channel, const QString &productCommand);

// At exit: the Windows installer starts the setup program file with SetupArguments(); other channels
// start relaunch (no arguments) when it names an existing file. Nothing waits for the started program.
// Throws IOException when a program cannot be started.
void CompleteAfterExit(InstallChannel channel, const QString &file, const std::optional<QString> &relaunch);

} // namespace quorin::core::updates::UpdateInstaller
