#include "ui/hosting/AppIcon.h"

#include "platform/core/Errors.h"
#include "ui/hosting/FirstScreen.h"
#include "ui/hosting/PictureFilesIconEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>

#include <algorithm>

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

// The X window protocol hands every size of a window's icon to the window manager with the window, and
// Qt decodes each of them when the first window is created, before anything is shown: a 512-pixel
// picture alone costs a decode and a megabyte sent to the X server. Title bars, task bars and window
// switchers use small sizes; the desktop's larger views take the icon of the desktop entry. So the
// windows get the pictures up to this size (the smallest one when none is that small).
constexpr int windowIconLimit = 128;

void KeepWindowSizes(std::vector<PictureFilesIconEngine::Picture> &pictures)
{
    const auto tooLarge = [](const PictureFilesIconEngine::Picture &picture) {
        return std::max(picture.Size.width(), picture.Size.height()) > windowIconLimit;
    };
    if (std::all_of(pictures.begin(), pictures.end(), tooLarge)) {
        const auto smallest = std::min_element(pictures.begin(), pictures.end(), [](const auto &a, const auto &b) {
            return a.Size.width() * a.Size.height() < b.Size.width() * b.Size.height();
        });
        pictures = {*smallest};
        return;
    }
    std::erase_if(pictures, tooLarge);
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
    KeepWindowSizes(pictures);
    // Each picture is decoded when a window first asks for a size near it.
    const QIcon icon(new PictureFilesIconEngine(std::move(pictures)));
    Loaded() = icon;
    // Decoding the pictures for the first window costs tens of milliseconds of image-format plugin
    // lookups; a start lets its first screen come first.
    FirstScreen::AfterShown(QStringLiteral("setting the window icon"), [icon] { QGuiApplication::setWindowIcon(icon); });
}

const std::optional<QIcon> &AppIcon::Current()
{
    return Loaded();
}

} // namespace quorin::ui::hosting
