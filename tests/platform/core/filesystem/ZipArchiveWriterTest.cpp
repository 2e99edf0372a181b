/*
 * Writes one archive with both ways of storing entries and lets two independent programs read it
 * back. The unzip program tests its integrity, and Python's zipfile lists names, methods, flags
 * and sizes in the order of the archive. The names are added unsorted, so a writer that sorted
 * them would fail.
 */
#include "platform/core/filesystem/ZipArchiveWriter.h"

#include "platform/core/Errors.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using quorin::core::filesystem::ZipArchiveWriter;
using vellix::testing::ProgramResult;
using vellix::testing::RunProgram;

TEST(ZipArchiveWriterTest, WritesEntriesInOrderWithTheirCompression)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.zip"));
    // The phrase has 24 characters, so 100 copies make the 2400 bytes the listing expects; the
    // picture has 8 + 300 = 308.
    const QByteArray text = QByteArray("text that deflates well ").repeated(100);
    const QByteArray binary = QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(300, '\0');
    {
        ZipArchiveWriter archive;
        archive.AddDeflated(QStringLiteral("b/text.xml"), text);
        archive.AddStored(QStringLiteral("a/picture.png"), binary);
        archive.AddDeflated(QStringLiteral("[Content_Types].xml"), "<Types/>");
        archive.AddDeflated(QStringLiteral("c/quick.xml"), text, ZipArchiveWriter::Deflate::Fastest);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        archive.WriteTo(file);
        QBuffer again;
        ASSERT_TRUE(again.open(QIODevice::WriteOnly));
        // An archive can be written once; a second call must throw.
        EXPECT_THROW(archive.WriteTo(again), quorin::core::InvalidOperationException);
    }
    const ProgramResult test = RunProgram(QStringLiteral("unzip"), {QStringLiteral("-t"), path});
    EXPECT_EQ(test.ExitCode, 0) << test.Output.toStdString();
    // Method 8 is deflate and 0 is stored. Reading an entry also makes zipfile check its CRC.
    const ProgramResult listing = RunProgram(QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
            QStringLiteral(
                "import sys, zipfile\n"
                "z = zipfile.ZipFile(sys.argv[1])\n"
                "for i in z.infolist(): print(i.filename, i.compress_type, i.flag_bits & 6, len(z.read(i)))"),
            path});
    // Bits 1 and 2 of an entry's flags say how hard deflate worked: 2 at its best compression, 4 fast.
    EXPECT_EQ(listing.Output,
        QStringLiteral(
            "b/text.xml 8 2 2400\na/picture.png 0 0 308\n[Content_Types].xml 8 2 8\nc/quick.xml 8 4 2400\n"));
}
