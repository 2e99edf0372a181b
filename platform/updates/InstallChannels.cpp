/*
 * Works out the install channel from a marker file beside the executable and maps channels to
 * their text keys. Current gathers the folder and the APPIMAGE value and passes them to Detect,
 * which compares the marker's text with the results of Key.
 */
#include "platform/updates/InstallChannel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace quorin::core::updates::InstallChannels {

namespace {

struct Named {
    InstallChannel Channel;
    const char *Key;
};

// UpdateChecker looks up a release's files by these same keys, so changing one affects both the
// marker and the feed.
constexpr Named channelKeys[] = {{InstallChannel::WindowsInstaller, "windows-installer"},
    {InstallChannel::LinuxDeb, "linux-deb"}, {InstallChannel::LinuxRpm, "linux-rpm"},
    {InstallChannel::LinuxAppImage, "linux-appimage"}};

} // namespace

QString Key(InstallChannel channel)
{
    for (const Named &named : channelKeys) {
        if (named.Channel == channel) {
            return QString::fromLatin1(named.Key);
        }
    }
    return {};
}

InstallChannel Detect(const QString &appDirectory, const std::optional<QString> &appImagePath)
{
    QFile marker(QDir(appDirectory).filePath(QString::fromLatin1(MarkerFileName)));
    if (!marker.open(QIODevice::ReadOnly)) {
        return InstallChannel::None; // missing, or not ours to read
    }
    QByteArray bytes = marker.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    const QString key = QString::fromUtf8(bytes).trimmed();
    if (key == Key(InstallChannel::LinuxDeb)) {
        return InstallChannel::LinuxDeb;
    }
    if (key == Key(InstallChannel::LinuxRpm)) {
        return InstallChannel::LinuxRpm;
    }
    // The marker alone is not enough here: without a non-empty AppImage path the result falls
    // through to None.
    if (key == Key(InstallChannel::LinuxAppImage) && appImagePath && !appImagePath->isEmpty()) {
        return InstallChannel::LinuxAppImage;
    }
    return InstallChannel::None;
}

std::optional<QString> AppImagePath()
{
    const QString value = qEnvironmentVariable("APPIMAGE");
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

// Needs an existing QCoreApplication, which supplies the executable's folder.
InstallChannel Current()
{
    return Detect(QCoreApplication::applicationDirPath(), AppImagePath());
}

} // namespace quorin::core::updates::InstallChannels
