#include "ui/hosting/AppIcon.h"

#include "platform/core/Errors.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>

namespace quorin::ui::hosting {

namespace {

std::optional<QIcon> &Loaded()
{
    static std::optional<QIcon> icon; // UI thread only
    return icon;
}

// Without a size, QIcon decodes every image of the file at once (the 512-pixel one too) on the way to
// the first frame; with the size read from the file's header, each is decoded when a window needs it.
void AddLazily(QIcon &icon, const QString &path)
{
    const QSize size = QImageReader(path).size();
    if (size.isValid()) {
        icon.addFile(path, size);
    } else {
        icon.addFile(path);
    }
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
            AddLazily(icon, sizes.filePath(name));
        }
    } else {
        AddLazily(icon, iconPath);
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
