#include "ui/hosting/AppIcon.h"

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

    const QString icon = dir.filePath(QStringLiteral("app.png"));
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(icon));
    AppIcon::Apply(app, icon, QStringLiteral("vellix"));

    ASSERT_TRUE(AppIcon::Current().has_value());
    EXPECT_FALSE(QGuiApplication::windowIcon().isNull());
}

} // namespace
