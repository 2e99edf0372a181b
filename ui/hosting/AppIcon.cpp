#include "ui/hosting/AppIcon.h"

#include "platform/core/Errors.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace quorin::ui::hosting {

namespace {

std::optional<QIcon> &Loaded()
{
    static std::optional<QIcon> icon; // UI thread only
    return icon;
}

} // namespace

void AppIcon::Apply(QGuiApplication *app, const QString &iconPath, const QString &desktopFileName)
{
    if (!app) {
        throw core::ArgumentNullException(QStringLiteral("app"));
    }
    QGuiApplication::setDesktopFileName(desktopFileName);
    if (Loaded() || !QFileInfo::exists(iconPath)) {
        return;
    }
    QIcon icon;
    const QFileInfo source(iconPath);
    if (source.isDir()) {
        const QDir sizes(iconPath);
        for (const QString &name : sizes.entryList(QDir::Files, QDir::Name)) {
            icon.addFile(sizes.filePath(name));
        }
    } else {
        icon.addFile(iconPath);
    }
    if (icon.availableSizes().isEmpty()) {
        return;
    }
    Loaded() = icon;
    QGuiApplication::setWindowIcon(icon);
}

const std::optional<QIcon> &AppIcon::Current()
{
    return Loaded();
}

} // namespace quorin::ui::hosting
