/*
 * Runs the editor that writes a text to a file of its own and hands the file's URL to a callback.
 * The callback is a lambda here, so no program starts and the tests can compare or count the URLs.
 * One test follows a text to disk and checks bytes, permissions and folder layout; the other
 * checks which file names are taken.
 */
#include "ui/Tools/DesktopTextEditor.h"
#include "platform/core/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using quorin::ui::tools::DesktopTextEditor;

namespace {

mode_t ModeOf(const QString &path)
{
    // Starts zeroed because the check below doesn't stop the test: after a failed lstat the mode
    // reads as 0.
    struct stat info {
    };
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    // The mask drops the file type bits, so a regular file with st_mode 0100600 gives 0600.
    return info.st_mode & 07777;
}

TEST(DesktopTextEditorTest, WritesAPrivateFileInANewPrivateFolderAndOpensIt)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    QList<QUrl> opened;
    const DesktopTextEditor editor(
        temp.filePath(QStringLiteral("tmp")), [&opened](const QUrl &file) { opened.append(file); });

    const QString first = editor.Open(QStringLiteral("{\"a\": \"é\"}"), QStringLiteral("report.json"));
    const QString second = editor.Open(QStringLiteral("[]"), QStringLiteral("report.json"));
    EXPECT_NE(first, second) << "every result gets a folder of its own";
    for (const QString &path : {first, second}) {
        EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("report.json"));
        EXPECT_EQ(ModeOf(path), 0600u);
        EXPECT_EQ(ModeOf(QFileInfo(path).absolutePath()), 0700u);
        EXPECT_EQ(QFileInfo(QFileInfo(path).absolutePath()).absolutePath(),
            QDir(temp.filePath(QStringLiteral("tmp"))).absolutePath());
    }
    QFile file(first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("{\"a\": \"é\"}"));
    EXPECT_EQ(opened, (QList<QUrl> {QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)}));
}

TEST(DesktopTextEditorTest, KeepsOnlyTheLastComponentOfTheNameAndRefusesEmptyOnes)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    int launches = 0;
    const DesktopTextEditor editor(temp.path(), [&launches](const QUrl &) { ++launches; });
    const QString path = editor.Open(QStringLiteral("x"), QStringLiteral("../../escape.json"));
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("escape.json"));
    EXPECT_TRUE(path.startsWith(QDir(temp.path()).absolutePath() + QLatin1Char('/')));
    for (const QString &name : {QString(), QStringLiteral(".."), QStringLiteral("folder/")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_THROW(editor.Open(QStringLiteral("x"), name), quorin::core::ArgumentException);
    }
    // Only the accepted name reached the callback; the three refused ones threw without a launch.
    EXPECT_EQ(launches, 1);
}

} // namespace
