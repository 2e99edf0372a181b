#include "ui/hosting/AppIcon.h"
#include "ui/hosting/FirstScreen.h"
#include "ui/hosting/PictureFilesIconEngine.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using quorin::ui::hosting::AppIcon;
using quorin::ui::hosting::FirstScreen;
using quorin::ui::hosting::PictureFilesIconEngine;

namespace {

// One test: the icon is set at most once per process.
TEST(AppIconTest, MissingIconIsNoErrorAndAPresentOneReachesEveryWindow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());

    AppIcon::Apply(app, dir.filePath(QStringLiteral("missing.ico")), QStringLiteral("vellix"));
    EXPECT_FALSE(AppIcon::Current().has_value());
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("vellix"));

    // A folder of the icon's sizes gives one icon with every size a window shows (the large ones are the
    // desktop entry's).
    const QString sizes = dir.filePath(QStringLiteral("AppIcon"));
    ASSERT_TRUE(QDir().mkpath(sizes));
    for (const int side : {16, 32, 256}) {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(QDir(sizes).filePath(QStringLiteral("app-%1.png").arg(side))));
    }
    // Within a start the windows get it once the first screen is shown.
    FirstScreen::Begin(false);
    AppIcon::Apply(app, sizes, QStringLiteral("vellix"));
    ASSERT_TRUE(AppIcon::Current().has_value());
    EXPECT_EQ(AppIcon::Current()->availableSizes(), (QList<QSize> {QSize(16, 16), QSize(32, 32)}));
    EXPECT_TRUE(QGuiApplication::windowIcon().isNull()) << "decoded before the first screen";
    FirstScreen::Shown();
    FirstScreen::End();
    EXPECT_FALSE(QGuiApplication::windowIcon().isNull());
}

// The pictures are decoded only when asked for, so each request must still get the picture an icon
// built with every file would pick: the smallest at least as large, else the largest, never enlarged.
TEST(AppIconTest, EachRequestedSizeComesFromTheNearestPictureAtOrAboveIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<PictureFilesIconEngine::Picture> pictures;
    for (const auto &[side, colour] : {std::pair {16, Qt::red}, std::pair {32, Qt::blue}}) {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(colour);
        const QString path = dir.filePath(QStringLiteral("app-%1.png").arg(side));
        ASSERT_TRUE(image.save(path));
        EXPECT_EQ(PictureFilesIconEngine::PngSize(path), QSize(side, side));
        pictures.push_back({path, QSize(side, side)});
    }
    const QIcon icon(new PictureFilesIconEngine(pictures));

    struct Case {
        const char *Name;
        int Requested;
        int Side;
        QColor Colour;
    };
    const Case cases[] = {
        {"Exact", 16, 16, Qt::red},
        {"Between", 24, 24, Qt::blue},
        {"ExactLarger", 32, 32, Qt::blue},
        {"AboveAll", 64, 32, Qt::blue},
        {"Below", 8, 8, Qt::red},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QImage image = icon.pixmap(QSize(c.Requested, c.Requested)).toImage();
        EXPECT_EQ(image.size(), QSize(c.Side, c.Side));
        EXPECT_EQ(image.pixelColor(c.Side / 2, c.Side / 2), c.Colour);
    }
    EXPECT_EQ(icon.availableSizes(), (QList<QSize> {QSize(16, 16), QSize(32, 32)}));

    // A file that is no PNG has no header size.
    QFile text(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture at all, but long enough");
    text.close();
    EXPECT_FALSE(PictureFilesIconEngine::PngSize(text.fileName()).isValid());
}

} // namespace
