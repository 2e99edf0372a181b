#include "ui/hosting/AppIcon.h"

#include "platform/core/Errors.h"
#include "ui/hosting/PictureFilesIconEngine.h"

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

// A picture's size from its header: a PNG header is read directly, since asking QImageReader loads every
// image-format plugin on the way to the first frame. Unreadable files are left out.
void AddPicture(std::vector<PictureFilesIconEngine::Picture> &pictures, const QString &path)
{
    QSize size = PictureFilesIconEngine::PngSize(path);
    if (!size.isValid()) {
        size = QImageReader(path).size();
    }
    if (size.isValid()) {
        pictures.push_back({path, size});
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
    std::vector<PictureFilesIconEngine::Picture> pictures;
    const QFileInfo source(iconPath);
    if (source.isDir()) {
        const QDir sizes(iconPath);
        for (const QString &name : sizes.entryList(QDir::Files, QDir::Name)) {
            AddPicture(pictures, sizes.filePath(name));
        }
    } else {
        AddPicture(pictures, iconPath);
    }
    if (pictures.empty()) {
        return;
    }
    // Each picture is decoded when a window first asks for a size near it.
    const QIcon icon(new PictureFilesIconEngine(std::move(pictures)));
    Loaded() = icon;
    QGuiApplication::setWindowIcon(icon);
}

const std::optional<QIcon> &AppIcon::Current()
{
    return Loaded();
}

} // namespace quorin::ui::hosting
