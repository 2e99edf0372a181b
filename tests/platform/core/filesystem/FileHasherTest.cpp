/*
 * Compares digests with the sha256sum program and with a fixed value for empty input, and collects
 * progress reports in a vector to check their number and order. A missing path and a stop
 * requested beforehand must end in exceptions. The last test asks for free disk space at real and
 * at unknown places.
 */
#include "platform/core/filesystem/FileHasher.h"
#include "platform/core/Errors.h"
#include "platform/core/filesystem/DiskSpace.h"

#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::core;
using namespace quorin::core::filesystem;

TEST(FileHasherTest, MatchesSha256sumAndReportsProgressToOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 200000 bytes make three full chunks of 65536 and a rest of 3392, so the last read is a short
    // one.
    file.write(QByteArray(200000, 'v'));
    file.close();

    std::vector<double> progress;
    const QString digest = vellix::testing::AwaitInTest(
        FileHasher::Sha256Async(path, [&progress](double f) { progress.push_back(f); }, {}));

    const vellix::testing::ProgramResult reference = vellix::testing::RunProgram(QStringLiteral("sha256sum"), {path});
    // sha256sum prints the digest, spaces and the path; the part before the first space is the
    // digest.
    EXPECT_EQ(digest, reference.Output.section(QLatin1Char(' '), 0, 0));
    ASSERT_EQ(progress.size(), 5u); // four 64 KiB chunks, then the final 1
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST(FileHasherTest, EmptyStreamReportsOnlyOne)
{
    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    std::vector<double> progress;
    EXPECT_EQ(FileHasher::Sha256(empty, [&progress](double f) { progress.push_back(f); }),
        QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(progress, std::vector<double> {1.0});
}

TEST(FileHasherTest, MissingFileAndCancellationFail)
{
    EXPECT_THROW((void)FileHasher::Sha256File(QStringLiteral("/nonexistent/file")), FileNotFoundException);
    QBuffer buffer;
    // QBuffer ignores setData while it is open, so the bytes go in first.
    buffer.setData(QByteArray(10, 'x'));
    buffer.open(QIODevice::ReadOnly);
    std::stop_source source;
    source.request_stop();
    EXPECT_THROW((void)FileHasher::Sha256(buffer, {}, source.get_token()), OperationCanceledException);
}

TEST(DiskSpaceTest, KnowsFreeSpaceAndTreatsTheUnknownAsRoom)
{
    QTemporaryDir dir;
    // Neither the file nor its folders exist, yet the answer must be a number.
    const std::optional<qint64> free = DiskSpace::GetAvailableBytes(dir.filePath(QStringLiteral("not/yet/there.pdf")));
    ASSERT_TRUE(free.has_value());
    EXPECT_GT(*free, 0);
    EXPECT_TRUE(DiskSpace::HasRoomFor(dir.path(), 1, 0));
    EXPECT_FALSE(DiskSpace::HasRoomFor(dir.path(), *free, *free));
    EXPECT_FALSE(DiskSpace::GetAvailableBytes(QString()).has_value());
    // No disk offers this much, so true can come only from the unknown free space.
    EXPECT_TRUE(DiskSpace::HasRoomFor(QString(), std::numeric_limits<qint64>::max() / 2, 0));
}
