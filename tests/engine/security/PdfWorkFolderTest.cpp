/*
 * Checks that a work folder is unique, readable by its owner alone and gone once its object is
 * destroyed, and that an existing folder with the bare shared name is not used. The second test
 * points TMPDIR at a folder of its own, because QDir::tempPath reads that variable on Unix.
 */
#include "engine/security/PdfWorkFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using quorin::pdfengine::PdfWorkFolder;

TEST(PdfWorkFolderTest, EachRunGetsItsOwnPrivateFolderThatIsRemovedAfterwards)
{
    QString firstPath;
    {
        const PdfWorkFolder first(PdfWorkFolder::QpdfPrefix);
        const PdfWorkFolder second(PdfWorkFolder::QpdfPrefix);
        firstPath = first.Path();
        EXPECT_NE(first.Path(), second.Path());
        EXPECT_EQ(QFileInfo(first.Path()).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        EXPECT_TRUE(QFileInfo(first.Path()).fileName().startsWith(QStringLiteral("quorin-qpdf-")));

        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(first.Path()).constData(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // The mask keeps the nine permission bits: all for the owner, none for group or others.
        EXPECT_EQ(info.st_mode & 0777, 0700u);

        // Declared after the folders, so the file is closed before they are removed; removal must
        // cope with a folder that is not empty.
        QFile file(first.FilePath(QStringLiteral("in.pdf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.7");
    }
    EXPECT_FALSE(QFileInfo::exists(firstPath));
}

TEST(PdfWorkFolderTest, APlantedFolderWithTheSharedNameIsNeverUsed)
{
    // Another user could create the plain shared name (or a link by that name) in the temporary folder.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // An unset variable and an empty one read alike through qgetenv, so this flag decides how to
    // restore it.
    const bool wasSet = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    ASSERT_TRUE(QDir(temp.path()).mkdir(QStringLiteral("quorin-qpdf")));
    {
        const PdfWorkFolder folder(PdfWorkFolder::QpdfPrefix);
        EXPECT_TRUE(folder.Path().startsWith(temp.path()));
        EXPECT_NE(QFileInfo(folder.Path()).fileName(), QStringLiteral("quorin-qpdf"));
        EXPECT_FALSE(folder.Path().startsWith(temp.path() + QStringLiteral("/quorin-qpdf/")));
    }
    if (wasSet) {
        qputenv("TMPDIR", previous);
    } else {
        qunsetenv("TMPDIR");
    }
}
