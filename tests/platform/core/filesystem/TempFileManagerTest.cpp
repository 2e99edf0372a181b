/*
 * Checks the naming of temporary files and the removal of old ones. Touch creates files with a
 * chosen modification time, and the fixed Now is passed in as the clock, so their age does not
 * depend on when the test runs. A folder outside the temporary root is linked into it to show that
 * cleanup stays within the root.
 */
#include "platform/core/filesystem/TempFileManager.h"
#include "platform/core/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::core;
using namespace quorin::core::filesystem;

namespace {

const QDateTime Now(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);

void Touch(const QString &path, const QDateTime &written)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Qt sets the time on an open file; nothing is written afterwards that would move it again.
    ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
}

} // namespace

TEST(TempFileManagerTest, CreatesDistinctPathsOfOneForm)
{
    QTemporaryDir dir;
    const TempFileManager temp(dir.filePath(QStringLiteral("temp/deep")));
    // The constructor has already made the root, including its missing parent folder.
    EXPECT_TRUE(QFileInfo(temp.Root()).isDir());
    const QString withDot = temp.CreateTempFilePath(QStringLiteral(".pdf"));
    const QString withoutDot = temp.CreateTempFilePath(QStringLiteral("pdf"));
    EXPECT_NE(withDot, withoutDot);
    for (const QString &path : {withDot, withoutDot}) {
        EXPECT_EQ(QFileInfo(path).absolutePath(), temp.Root());
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^[0-9a-f]{32}\\.pdf$")).match(QFileInfo(path).fileName()).hasMatch());
        // The caller gets just a path and has to create the file.
        EXPECT_FALSE(QFileInfo::exists(path));
    }
    EXPECT_THROW((void)temp.CreateTempFilePath(QString()), ArgumentNullException);
}

TEST(TempFileManagerTest, CleanupDeletesOnlyOldFilesAndNeverFollowsLinks)
{
    QTemporaryDir dir;
    const TempFileManager temp(dir.filePath(QStringLiteral("temp")), [] { return Now; });
    // Two days before Now is 14 December at 12:00, the same point as the 48 hours given to
    // Cleanup. The files lie one second to either side of it.
    const QDateTime cutOff = Now.addDays(-2);
    Touch(temp.Root() + QStringLiteral("/old.pdf"), cutOff.addSecs(-1));
    Touch(temp.Root() + QStringLiteral("/sub/.hidden-old"), cutOff.addSecs(-60));
    Touch(temp.Root() + QStringLiteral("/young.pdf"), cutOff.addSecs(1));
    const QString outside = dir.filePath(QStringLiteral("outside/keep.pdf"));
    // Well past the cut-off, so following either link would delete it.
    Touch(outside, cutOff.addDays(-10));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("outside")), temp.Root() + QStringLiteral("/link-to-outside")));
    ASSERT_TRUE(QFile::link(outside, temp.Root() + QStringLiteral("/file-link.pdf")));

    // Counts old.pdf and the hidden file in sub; neither link adds to it.
    EXPECT_EQ(temp.Cleanup(std::chrono::hours(48)), 2);

    EXPECT_FALSE(QFileInfo::exists(temp.Root() + QStringLiteral("/old.pdf")));
    EXPECT_FALSE(QFileInfo::exists(temp.Root() + QStringLiteral("/sub/.hidden-old")));
    EXPECT_TRUE(QFileInfo::exists(temp.Root() + QStringLiteral("/young.pdf")));
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo(temp.Root() + QStringLiteral("/file-link.pdf")).isSymLink());
}
