/*
 * Checks how PdfImageExport::WriteAtomic puts a file in place: the caller's function writes to a
 * device, and the target changes only once that function has returned normally. The tests cover a
 * replacement, a writer that throws halfway and a folder that cannot be made. After the first two
 * the folder is listed as well, so that a forgotten temporary file shows up.
 */
#include "engine/creation/PdfImageExport.h"

#include "platform/core/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::pdfengine::creation;

namespace {

// A file that cannot be opened reads as empty, so a missing target fails the comparisons below,
// which expect some content.
QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Everything in the folder but the target: temporary files must never stay behind.
QStringList Others(const QString &folder, const QString &target)
{
    // Hidden and system entries are listed too; otherwise a temporary file with a leading dot
    // would go unnoticed.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeAll(QFileInfo(target).fileName());
    return names;
}

TEST(PdfImageExportTest, WriteAtomicReplacesTheTargetOnlyWhenComplete)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("picture.png"));
    PdfImageExport::WriteAtomic(target, [](QIODevice &out) { PdfImageExport::WriteAll(out, "old"); });
    PdfImageExport::WriteAtomic(target, [&](QIODevice &out) {
        EXPECT_EQ(Read(target), QByteArray("old")); // the content goes elsewhere until it is complete
        PdfImageExport::WriteAll(out, "new content");
    });
    EXPECT_EQ(Read(target), QByteArray("new content"));
    EXPECT_TRUE(Others(dir.path(), target).isEmpty());
}

TEST(PdfImageExportTest, AFailingWriterLeavesTheTargetAndNoTemporaryFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("picture.png"));
    // A stale file of the old fixed name must neither be used nor disturb the write.
    QFile stale(target + QStringLiteral(".partial"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("someone else's");
    stale.close();
    PdfImageExport::WriteAtomic(target, [](QIODevice &out) { PdfImageExport::WriteAll(out, "kept"); });
    // The writer throws after part of the content is out, so the old content must survive and the
    // exception must reach the caller with its type unchanged.
    EXPECT_THROW(PdfImageExport::WriteAtomic(target,
                                             [](QIODevice &out) {
                                                 PdfImageExport::WriteAll(out, "half");
                                                 throw quorin::core::IOException(QStringLiteral("disk full"));
                                             }),
                 quorin::core::IOException);
    EXPECT_EQ(Read(target), QByteArray("kept"));
    EXPECT_EQ(Read(stale.fileName()), QByteArray("someone else's"));
    EXPECT_EQ(Others(dir.path(), target), QStringList {QStringLiteral("picture.png.partial")});
}

TEST(PdfImageExportTest, AFolderThatCannotExistFailsBeforeAnythingIsWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A plain file stands where the folder would have to be, so creating the folder fails whatever
    // rights the user has.
    const QString blocker = dir.filePath(QStringLiteral("file"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    bool called = false;
    EXPECT_THROW(PdfImageExport::WriteAtomic(
                     blocker + QStringLiteral("/picture.png"), [&called](QIODevice &) { called = true; }),
        quorin::core::IOException);
    EXPECT_FALSE(called);
}
