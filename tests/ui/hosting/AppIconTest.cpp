#include "ui/hosting/AppIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using quorin::ui::hosting::AppIcon;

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

    // A folder of the icon's sizes gives one icon with every size.
    const QString sizes = dir.filePath(QStringLiteral("AppIcon"));
    ASSERT_TRUE(QDir().mkpath(sizes));
    for (const int side : {16, 32}) {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(QDir(sizes).filePath(QStringLiteral("app-%1.png").arg(side))));
    }
    AppIcon::Apply(app, sizes, QStringLiteral("vellix"));

    ASSERT_TRUE(AppIcon::Current().has_value());
    EXPECT_EQ(AppIcon::Current()->availableSizes(), (QList<QSize> {QSize(16, 16), QSize(32, 32)}));
    EXPECT_FALSE(QGuiApplication::windowIcon().isNull());
}

} // namespace
