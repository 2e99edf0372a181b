/*
 * Checks that AtomicFileWriter puts a complete new file in place or leaves the old state
 * untouched. Content goes to a hidden partial file beside the target, may be looked at by a
 * verifier, and is then moved over the target. The tests interrupt this path at different points:
 * an existing target, a throwing or cancelled writer, a refused disk step, a rejecting verifier.
 * After such a failure they typically compare the target's bytes and look for leftover partial
 * files. Others cover symbolic links, permissions and the asynchronous calls.
 */
#include "platform/core/filesystem/AtomicFileWriter.h"
#include "platform/core/Errors.h"

#include "tests/support/DiskFault.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

using namespace quorin::core;
using namespace quorin::core::filesystem;
using vellix::testing::DiskFault;

namespace {

// A file that cannot be opened reads as empty, so a comparison with non-empty content also proves
// that the file exists.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncates an existing file. The bytes are flushed when the QFile goes out of scope, so they can
// be read once this returns.
void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// QDir::Hidden is essential: partial names start with a dot, and without the flag the list would
// be empty even when files were left behind.
QStringList PartialFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.partial")}, QDir::Files | QDir::Hidden);
}

class AtomicFileWriterTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    [[nodiscard]] QString Target() const { return m_dir.filePath(QStringLiteral("report.pdf")); }
};

} // namespace

TEST_F(AtomicFileWriterTest, WritesIntoNewFoldersAndReplacesWhenAllowed)
{
    const QString nested = m_dir.filePath(QStringLiteral("a/b/c.txt"));
    // The last argument says whether an existing file may be replaced. The parent folders a and b
    // do not exist yet and must be created by the call.
    AtomicFileWriter::WriteAllText(nested, QStringLiteral("first ü"), false);
    EXPECT_EQ(ReadAll(nested), QByteArray("first \xc3\xbc")); // UTF-8 without a byte-order mark

    AtomicFileWriter::WriteAllText(nested, QStringLiteral("second"), true);
    EXPECT_EQ(ReadAll(nested), QByteArray("second"));
    EXPECT_TRUE(PartialFiles(m_dir.filePath(QStringLiteral("a/b"))).isEmpty());
}

TEST_F(AtomicFileWriterTest, RefusesAnExistingTargetBeforeWritingAnything)
{
    WriteBytes(Target(), "original");
    bool called = false;
    try {
        // The flag records whether the content writer ran. It must stay false, which shows that
        // the existing target is detected before any content is produced.
        AtomicFileWriter::Write(
            Target(), [&](QIODevice &, std::stop_token) { called = true; }, false);
        FAIL() << "expected an IOException";
    } catch (const IOException &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("The file already exists: ") + Target());
    }
    EXPECT_FALSE(called);
    EXPECT_EQ(ReadAll(Target()), QByteArray("original"));
}

TEST_F(AtomicFileWriterTest, NeverReplacesAFileThatAppearsDuringTheWrite)
{
    // The target is absent when the write starts, so an early existence check passes. The final
    // move must therefore refuse an existing file too, or "theirs" would be lost.
    EXPECT_THROW(AtomicFileWriter::Write(
                     Target(),
                     [&](QIODevice &output, std::stop_token) {
                         output.write("ours");
                         WriteBytes(Target(), "theirs"); // someone else creates the target meanwhile
                     },
                     false),
        IOException);
    EXPECT_EQ(ReadAll(Target()), QByteArray("theirs"));
    EXPECT_TRUE(PartialFiles(m_dir.path()).isEmpty());
}

TEST_F(AtomicFileWriterTest, FailureOrCancellationLeavesTheTargetAndNoPartialFile)
{
    struct Case {
        const char *Name;
        std::function<void(QIODevice &, std::stop_source &)> Writer;
    };
    const Case cases[] = {
        {"WriterThrows",
            [](QIODevice &output, std::stop_source &) {
                output.write("half");
                throw IOException(QStringLiteral("disk on fire"));
            }},
        {"CancelledDuringWrite",
            [](QIODevice &output, std::stop_source &source) {
                output.write("half");
                // The writer returns normally after the stop request, so Write has to look at the
                // token itself before it moves the file into place.
                source.request_stop();
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(Target(), "original");
        std::stop_source source;
        // Replacing is allowed here, so the original survives because of the failure and not
        // because of an overwrite check. The base type Exception covers both the writer's
        // IOException and what cancellation throws.
        EXPECT_THROW(AtomicFileWriter::Write(
                         Target(), [&](QIODevice &output, std::stop_token) { c.Writer(output, source); }, true,
                         source.get_token()),
            Exception);
        EXPECT_EQ(ReadAll(Target()), QByteArray("original"));
        EXPECT_TRUE(PartialFiles(m_dir.path()).isEmpty());
    }
}

TEST_F(AtomicFileWriterTest, WritesThroughAHiddenPartialFileBesideTheTarget)
{
    QString seen;
    AtomicFileWriter::Write(
        Target(),
        [&](QIODevice &, std::stop_token) {
            // The partial file has to be looked at while the writer runs, because it is gone once
            // the call has finished.
            const QStringList partial = PartialFiles(m_dir.path());
            ASSERT_EQ(partial.size(), 1);
            seen = partial.first();
        },
        false);
    // The name is a dot, the target's name, 32 hexadecimal digits and the suffix. Staying in the
    // target's folder keeps both on one file system, where a rename can replace the target in a
    // single step.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\.report\\.pdf\\.[0-9a-f]{32}\\.partial$")).match(seen).hasMatch())
        << seen.toStdString();
}

TEST_F(AtomicFileWriterTest, RefusesTheRootFolderAsTarget)
{
    try {
        // "/" names a folder and leaves no file name to write to. It must be refused even though
        // replacing is allowed.
        AtomicFileWriter::WriteAllText(QStringLiteral("/"), QStringLiteral("x"), true);
        FAIL() << "expected an IOException";
    } catch (const IOException &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Invalid destination path."));
    }
}

TEST_F(AtomicFileWriterTest, AsyncTextWriteLandsOnDisk)
{
    vellix::testing::AwaitInTest(AtomicFileWriter::WriteAllTextAsync(Target(), QStringLiteral("async"), false, {}));
    EXPECT_EQ(ReadAll(Target()), QByteArray("async"));
}

TEST_F(AtomicFileWriterTest, ReplacingAFileKeepsItsPermissions)
{
    // Two different modes are tried, so a fixed mode given to new files could not pass both
    // rounds.
    for (const QFile::Permissions permissions : {QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner),
             QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther)}) {
        SCOPED_TRACE(static_cast<int>(permissions));
        WriteBytes(Target(), "private");
        ASSERT_TRUE(QFile::setPermissions(Target(), permissions));

        AtomicFileWriter::WriteAllText(Target(), QStringLiteral("replaced"), true);

        EXPECT_EQ(ReadAll(Target()), QByteArray("replaced"));
        // Qt reports permissions in four groups of bits: owner, current user, group and other. For
        // a file its owner can read and write, Qt returns 0x6600; the mask drops the user group
        // and leaves 0x6000, the value that was set.
        constexpr int ownerGroupOther = 0x7077; // without the bits Qt adds for the current user
        EXPECT_EQ(QFile::permissions(Target()).toInt() & ownerGroupOther, permissions.toInt() & ownerGroupOther);
    }
}

TEST_F(AtomicFileWriterTest, WritesThroughASymbolicLinkToTheFileItNames)
{
    const QString real = m_dir.filePath(QStringLiteral("data/real.txt"));
    QDir().mkpath(m_dir.filePath(QStringLiteral("data")));
    WriteBytes(real, "old");
    const QString hop = m_dir.filePath(QStringLiteral("hop.txt"));
    // A relative link target counts from the folder of the link, not from the working directory,
    // so this must lead to data/real.txt inside the temporary folder.
    ASSERT_TRUE(QFile::link(QStringLiteral("data/real.txt"), hop)); // relative, as users make them
    // Two links in a row: the target points to hop, and hop to the real file. The writer must
    // follow both, since replacing either link would leave the real file with its old content.
    ASSERT_TRUE(QFile::link(hop, Target()));

    AtomicFileWriter::WriteAllText(Target(), QStringLiteral("new"), true);

    EXPECT_TRUE(QFileInfo(Target()).isSymLink());
    EXPECT_TRUE(QFileInfo(hop).isSymLink());
    EXPECT_EQ(ReadAll(real), QByteArray("new"));
    // Looks in the real file's folder, because the partial file belongs beside the file that is
    // replaced and not beside the link.
    EXPECT_TRUE(PartialFiles(m_dir.filePath(QStringLiteral("data"))).isEmpty());
}

TEST_F(AtomicFileWriterTest, ALinkToAMissingFileCreatesThatFile)
{
    const QString real = m_dir.filePath(QStringLiteral("later.txt"));
    ASSERT_TRUE(QFile::link(real, Target()));

    // Replacing is not allowed, yet the write must succeed: a link whose file is missing does not
    // count as an existing target.
    AtomicFileWriter::WriteAllText(Target(), QStringLiteral("made"), false);

    EXPECT_TRUE(QFileInfo(Target()).isSymLink());
    EXPECT_EQ(ReadAll(real), QByteArray("made"));
}

// A disk that refuses a step: the writer fails with the disk's reason, whatever the content writer made of
// the failed write, and leaves the target as it was and no temporary file.
TEST_F(AtomicFileWriterTest, ARefusedDiskStepFailsTheWriteAndLeavesNothingBehind)
{
    struct Case {
        const char *Name;
        DiskStep Step;
        int Nth;
        int Error;
        bool NoSpace; // reported as the full-disk sentence
    };
    // ENOSPC and EDQUOT must both lead to the sentence about free space, while EIO keeps the
    // system's own text. The sync and close rows matter because a disk may accept the writes and
    // report the shortage later.
    const Case cases[] = {
        {"FirstWriteOnAFullDisk", DiskStep::Write, 1, ENOSPC, true},
        {"SecondWriteOverTheQuota", DiskStep::Write, 2, EDQUOT, true},
        {"FlushToTheDisk", DiskStep::Sync, 1, ENOSPC, true},
        {"CloseOfANetworkFile", DiskStep::Close, 1, EDQUOT, true},
        {"InputOutputError", DiskStep::Write, 1, EIO, false},
    };
    // More than one buffer's worth, written in small pieces whose results are ignored, as careless
    // writers do.
    const QByteArray piece(4096, 'x');
    // Forty pieces of 4096 bytes make 163840 bytes. The ignored results mean that the writer ends
    // normally, so the failure has to be noticed by Write itself.
    const auto careless = [&piece](QIODevice &output, std::stop_token) {
        for (int i = 0; i < 40; ++i) {
            output.write(piece);
        }
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(Target(), "original");
        // Set up after the original content is written, so that the preparation is not what meets
        // the fault. Its scope is one round of the loop.
        const DiskFault fault(c.Step, c.Nth, c.Error);
        try {
            AtomicFileWriter::Write(Target(), careless, true);
            // ADD_FAILURE lets the loop go on with the remaining cases, whereas FAIL would return
            // from the test.
            ADD_FAILURE() << "expected an IOException";
        } catch (const IOException &error) {
            if (c.NoSpace) {
                // The message about free space names the folder; the general one below names the
                // file.
                EXPECT_EQ(error.Message(), QStringLiteral("There is not enough free space on %1.").arg(m_dir.path()));
            } else {
                EXPECT_EQ(
                    error.Message(), QStringLiteral("Could not write the file %1: Input/output error.").arg(Target()));
            }
        }
        EXPECT_EQ(ReadAll(Target()), QByteArray("original"));
        EXPECT_TRUE(PartialFiles(m_dir.path()).isEmpty());
    }
}

TEST_F(AtomicFileWriterTest, TheDisksRefusalOutweighsTheWritersOwnReport)
{
    const DiskFault fault(DiskStep::Write, 1);
    const QString folder = m_dir.filePath(QStringLiteral("docs"));
    try {
        AtomicFileWriter::Write(
            QDir(folder).filePath(QStringLiteral("out.bin")),
            [](QIODevice &output, std::stop_token) {
                // At least 20000 bytes are written, then the writer reports a problem of its own.
                // The caller must still get the disk's reason as an IOException, not the
                // InvalidDataException.
                output.write(QByteArray(AtomicFileWriter::PartialSuffix).repeated(20000));
                throw InvalidDataException(QStringLiteral("Unknown error"));
            },
            false);
        FAIL() << "expected an IOException";
    } catch (const IOException &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("There is not enough free space on %1.").arg(folder));
    }
    // No filter by suffix here: neither the target nor a temporary file under another name may
    // remain.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(AtomicFileWriterTest, TheVerifierSeesTheWholeFileBeforeItIsMovedIntoPlace)
{
    struct Case {
        const char *Name;
        bool Accept;
    };
    for (const Case c : {Case {"Accepted", true}, Case {"Refused", false}}) {
        SCOPED_TRACE(c.Name);
        WriteBytes(Target(), "original");
        QByteArray seen;
        // The task is kept in a variable so that both outcomes can await the same call. The
        // verifier captures locals by reference, so the task must finish within this round of the
        // loop.
        QCoro::Task<> write = AtomicFileWriter::WriteAsync(
            Target(),
            [](QIODevice &output, std::stop_token) -> QCoro::Task<> {
                output.write("complete content");
                co_return;
            },
            true, {},
            [&seen, &c](QString written) -> QCoro::Task<> {
                // The verifier gets the path of the written file and must find the full content
                // there, so the data has to be flushed before it is called.
                seen = ReadAll(written);
                if (!c.Accept) {
                    throw InvalidDataException(QStringLiteral("The new file could not be verified."));
                }
                co_return;
            });
        if (c.Accept) {
            vellix::testing::AwaitInTest(std::move(write));
        } else {
            // The verifier's exception must arrive with its own type and not wrapped in an
            // IOException.
            EXPECT_THROW(vellix::testing::AwaitInTest(std::move(write)), InvalidDataException);
        }
        // Holds in both rounds: a refusal comes after the whole file was readable, and just the
        // move into place is left out.
        EXPECT_EQ(seen, QByteArray("complete content"));
        EXPECT_EQ(ReadAll(Target()), c.Accept ? QByteArray("complete content") : QByteArray("original"));
        EXPECT_TRUE(PartialFiles(m_dir.path()).isEmpty());
    }
}
