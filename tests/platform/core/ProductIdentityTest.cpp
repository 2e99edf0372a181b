#include "platform/core/AppPaths.h"
#include "platform/core/Errors.h"
#include "platform/core/OperationError.h"
#include "platform/core/ProductInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace quorin::core;

namespace {

ProductInfo Vellix()
{
    ProductInfo info {QStringLiteral("lumi-velle"), QStringLiteral("Vellix"), {2, 5, -1, -1}, QStringLiteral("#D63B3B"),
        QUrl(QStringLiteral("https://vellix.example/products/pdf?x=1")), QStringLiteral("Icon.FileDocument"),
        QStringLiteral("pdf.windowTagline"), QStringLiteral(".pdf"), QStringLiteral("vellix")};
    return info;
}

} // namespace

TEST(ProductInfoTest, DerivesVersionTextAndAddresses)
{
    ProductInfo info = Vellix();
    EXPECT_EQ(info.VersionText(), QStringLiteral("2.5.0"));
    info.Version = {2, 5, 7, 9};
    EXPECT_EQ(info.VersionText(), QStringLiteral("2.5.7"));
    EXPECT_EQ(info.DownloadPage()->toString(), QStringLiteral("https://vellix.example/app/download"));
    EXPECT_EQ(info.DownloadArea()->path(), QStringLiteral("/vellix/download/"));
    EXPECT_EQ(info.DownloadArea()->scheme(), QStringLiteral("https"));
    EXPECT_EQ(info.UpdateFeed()->toString(), info.DownloadArea()->toString() + QStringLiteral("updates.json"));

    info.Website.reset();
    info.AppName.reset();
    EXPECT_FALSE(info.DownloadPage().has_value());
    EXPECT_FALSE(info.DownloadArea().has_value());
    EXPECT_FALSE(info.UpdateFeed().has_value());
}

TEST(ProductInfoTest, EqualityAndHashCoverTheStoredValues)
{
    EXPECT_EQ(Vellix(), Vellix());
    EXPECT_EQ(qHash(Vellix()), qHash(Vellix()));
    ProductInfo other = Vellix();
    other.AppName = QStringLiteral("other");
    EXPECT_NE(other, Vellix());
    EXPECT_TRUE(Vellix().ToString().startsWith(QStringLiteral("ProductInfo { Id = lumi-velle, DisplayName = Vellix")));
}

TEST(AppPathsTest, PlacesEveryFolderUnderTheRoot)
{
    const AppPaths defaults(QStringLiteral("lumi-velle"));
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    EXPECT_EQ(defaults.Root(), base + QStringLiteral("/Brennix/lumi-velle"));
    EXPECT_TRUE(defaults.DatabaseFile().endsWith(QStringLiteral("/data/quorin.db")));

    const AppPaths relative(QStringLiteral("lumi-velle"), QStringLiteral("rel"));
    EXPECT_EQ(relative.Root(), QStringLiteral("rel/lumi-velle"));
    EXPECT_EQ(relative.Logs(), QStringLiteral("rel/lumi-velle/logs"));

    EXPECT_THROW(AppPaths(QStringLiteral("  ")), ArgumentException);
}

TEST(AppPathsTest, EnsureCreatedMakesPrivateFolders)
{
    QTemporaryDir dir;
    const AppPaths paths(QStringLiteral("lumi-velle"), dir.filePath(QStringLiteral("override")));
    paths.EnsureCreated();
    paths.EnsureCreated(); // existing folders are no error
    for (const QString &folder :
        {paths.Root(), paths.Data(), paths.Logs(), paths.Temp(), paths.Backups(), paths.Recovery(), paths.History()}) {
        SCOPED_TRACE(folder.toStdString());
        struct stat info {
        };
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    const AppPaths blocked(QStringLiteral("x"), paths.DatabaseFile());
    QFile file(paths.DatabaseFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_THROW(blocked.EnsureCreated(), IOException);
}

TEST(OperationErrorTest, IsBuiltFromACaughtError)
{
    const UnauthorizedAccessException denied(QStringLiteral("Access to the path is denied."));
    const OperationError error = OperationError::FromException(QStringLiteral("save"), &denied, true);
    EXPECT_EQ(error,
        (OperationError {QStringLiteral("save"), QStringLiteral("Access to the path is denied."),
            QStringLiteral("UnauthorizedAccessException"), std::nullopt, true, std::nullopt}));
    OperationError changed = error;
    changed.Remedy = QStringLiteral("Choose another folder.");
    EXPECT_NE(changed, error);
    EXPECT_THROW((void)OperationError::FromException(QStringLiteral("save"), nullptr, false), ArgumentNullException);
}
