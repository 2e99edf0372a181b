#pragma once

#include <QString>

#include <optional>

namespace quorin::core::updates {

// How the running copy was installed, and so which file of a release it can install.
enum class InstallChannel : qint32 { None = 0, WindowsInstaller = 1, LinuxDeb = 2, LinuxRpm = 3, LinuxAppImage = 4 };

namespace InstallChannels {

// The file beside the executable that names the channel; the package or image that installs the program
// writes it.
inline constexpr const char *MarkerFileName = "install-channel";

// The channel's name in a feed's file maps and in the marker; the empty string for None and unknown values.
[[nodiscard]] QString Key(InstallChannel channel);

// Reads the marker in appDirectory: "linux-deb" and "linux-rpm" name their channels, "linux-appimage"
// names the AppImage channel only while the program runs from an AppImage (appImagePath given). A leading
// byte-order mark and white space around the key are ignored; the key compares exactly. A missing or
// unreadable marker, or any other text (the Windows installer's key included), gives None.
[[nodiscard]] InstallChannel Detect(const QString &appDirectory, const std::optional<QString> &appImagePath);

// Detect for the executable's folder and the APPIMAGE variable, read afresh on every call.
[[nodiscard]] InstallChannel Current();

// The value of APPIMAGE, or none when it is unset or empty.
[[nodiscard]] std::optional<QString> AppImagePath();

} // namespace InstallChannels

} // namespace quorin::core::updates
