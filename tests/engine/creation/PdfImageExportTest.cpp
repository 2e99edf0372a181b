#include "engine/creation/PdfImageExport.h"

#include "platform/core/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::pdfengine::creation;

namespace {

QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(PdfImageExportTest, WriteAtomicReplacesTheTargetOnlyWhenComplete)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("picture.png"));
    PdfImageExport::WriteAtomic(target, [](QIODevice &out) { PdfImageExport::WriteAll(out, "old"); });
    PdfImageExport::WriteAtomic(target, [](QIODevice &out) { PdfImageExport::WriteAll(out, "new content"); });
    EXPECT_EQ(Read(target), QByteArray("new content"));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".partial")));
}

TEST(PdfImageExportTest, AFailingWriterLeavesTheTargetAndItsPartialFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("picture.png"));
    PdfImageExport::WriteAtomic(target, [](QIODevice &out) { PdfImageExport::WriteAll(out, "kept"); });
    EXPECT_THROW(PdfImageExport::WriteAtomic(target,
                                             [](QIODevice &out) {
                                                 PdfImageExport::WriteAll(out, "half");
                                                 throw quorin::core::IOException(QStringLiteral("disk full"));
                                             }),
                 quorin::core::IOException);
    EXPECT_EQ(Read(target), QByteArray("kept"));
    EXPECT_EQ(Read(target + QStringLiteral(".partial")), QByteArray("half"));
}

TEST(PdfImageExportTest, AMissingFolderFailsBeforeAnythingIsWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    bool called = false;
    EXPECT_THROW(PdfImageExport::WriteAtomic(dir.filePath(QStringLiteral("absent/picture.png")),
                                             [&called](QIODevice &) { called = true; }),
                 quorin::core::IOException);
    EXPECT_FALSE(called);
}
