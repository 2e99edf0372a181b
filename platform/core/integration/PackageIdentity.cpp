/*
 * Looks up desktop files in the applications folders and keeps the answer for this application's
 * own id.
 */
#include "platform/core/integration/PackageIdentity.h"

#include <QStandardPaths>

namespace quorin::core::platform::PackageIdentity {

std::optional<QString> DesktopFileId()
{
    // An empty result is kept too, so a desktop file installed while the process runs goes
    // unnoticed here.
    static const std::optional<QString> id = FindInstalled(QString::fromLatin1(DesktopFileName));
    return id;
}

std::optional<QString> FindInstalled(const QString &desktopFileId)
{
    if (QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopFileId).isEmpty()) {
        return std::nullopt;
    }
    return desktopFileId;
}

} // namespace quorin::core::platform::PackageIdentity
