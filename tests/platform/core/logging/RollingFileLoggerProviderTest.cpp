#include "platform/core/logging/RollingFileLoggerProvider.h"

#include "platform/core/Errors.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <thread>
#include <vector>

using namespace quorin::core;
using namespace quorin::core::diagnostics;

namespace {

const QDateTime fixedTime(QDate(2026, 12, 15), QTime(19, 37, 5, 123), Qt::OffsetFromUTC, 3600);

QDateTime FixedClock()
{
    return fixedTime;
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class RollingFileLoggerProviderTest : public ::testing::Test
{
protected:
    [[nodiscard]] FileLoggerOptions Options() const
    {
        FileLoggerOptions options;
        options.Directory = m_dir.filePath(QStringLiteral("logs"));
        options.FilePrefix = QStringLiteral("app");
        return options;
    }

    [[nodiscard]] QString LogPath(const QString &name) const { return m_dir.filePath(QStringLiteral("logs/") + name); }

    QTemporaryDir m_dir;
};

TEST_F(RollingFileLoggerProviderTest, WritesTheRecordFormatWithCrLf)
{
    RollingFileLoggerProvider provider(Options(), FixedClock);
    const auto logger = provider.CreateLogger(QStringLiteral("Startup"));
    logger->Information(u"Starting {Product} {Version}", QStringLiteral("Vellix"), QStringLiteral("1.0.0"));
    provider.Dispose();

    EXPECT_EQ(provider.CurrentFilePath(), LogPath(QStringLiteral("app.log")));
    EXPECT_EQ(ReadAll(provider.CurrentFilePath()),
              "2026-12-15 19:37:05.123 +01:00 [INF] Startup: Starting Vellix 1.0.0\r\n");
}

TEST_F(RollingFileLoggerProviderTest, RealClockLinesMatchTheFormat)
{
    RollingFileLoggerProvider provider(Options());
    const auto logger = provider.CreateLogger(QStringLiteral("Jobs.Queue"));
    logger->Warning(u"Job {Id} is slow", 7);
    logger->Error(u"Job {Id} failed", 8);
    provider.Dispose();

    const QString text = QString::fromUtf8(ReadAll(provider.CurrentFilePath()));
    const QRegularExpression line(QStringLiteral(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} [+-]\d\d:\d\d \[(WRN|ERR)\] Jobs\.Queue: Job \d (is slow|failed)$)"));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3) << text.toStdString();
    EXPECT_TRUE(line.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_TRUE(line.match(lines[1]).hasMatch()) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].isEmpty());
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), text.count(QLatin1Char('\n')));
}

TEST_F(RollingFileLoggerProviderTest, WritesOnlyLevelsAtOrAboveTheMinimumAndNeverNone)
{
    struct LevelCase {
        const char *Name;
        LogLevel Minimum;
        LogLevel Level;
        bool Written;
    };
    const LevelCase cases[] = {
        {"AtMinimum", LogLevel::Information, LogLevel::Information, true},
        {"BelowMinimum", LogLevel::Information, LogLevel::Debug, false},
        {"AboveMinimum", LogLevel::Information, LogLevel::Critical, true},
        {"NoneWithTraceMinimum", LogLevel::Trace, LogLevel::None, false},
        {"TraceWithTraceMinimum", LogLevel::Trace, LogLevel::Trace, true},
    };
    for (const LevelCase &c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        FileLoggerOptions options = Options();
        options.Directory = dir.path();
        options.MinimumLevel = c.Minimum;
        RollingFileLoggerProvider provider(options, FixedClock);
        const auto logger = provider.CreateLogger(QStringLiteral("C"));
        EXPECT_EQ(logger->IsEnabled(c.Level), c.Written);
        logger->Write(c.Level, 0, QStringLiteral("m"), nullptr);
        provider.Dispose();
        EXPECT_EQ(QFile::exists(provider.CurrentFilePath()), c.Written);
    }
}

TEST_F(RollingFileLoggerProviderTest, MinimumLevelChangeReachesLoggersAlreadyHandedOut)
{
    RollingFileLoggerProvider provider(Options(), FixedClock);
    const auto logger = provider.CreateLogger(QStringLiteral("C"));
    logger->Debug(u"hidden");
    provider.SetMinimumLevel(LogLevel::Debug);
    EXPECT_EQ(provider.MinimumLevel(), LogLevel::Debug);
    logger->Debug(u"shown");
    provider.Dispose();
    EXPECT_EQ(ReadAll(provider.CurrentFilePath()), "2026-12-15 19:37:05.123 +01:00 [DBG] C: shown\r\n");
}

TEST_F(RollingFileLoggerProviderTest, RedactsMessageAndExceptionTextBeforeWriting)
{
    RollingFileLoggerProvider provider(Options(), FixedClock);
    const InvalidOperationException error(QStringLiteral("Could not reach https://bob:hunter2@example.org/feed"));
    provider.CreateLogger(QStringLiteral("Upload"))->Error(error, u"Upload for {User} failed, {Header}",
                                                           QStringLiteral("alice@example.com"),
                                                           QStringLiteral("password=hunter2"));
    provider.Dispose();

    EXPECT_EQ(ReadAll(provider.CurrentFilePath()),
              "2026-12-15 19:37:05.123 +01:00 [ERR] Upload: Upload for [EMAIL] failed, password=[REDACTED]\r\n"
              "InvalidOperationException: Could not reach https://[REDACTED]@example.org/feed\r\n");
}

TEST_F(RollingFileLoggerProviderTest, ManyThreadsLoggingAtOnceGiveWholeLines)
{
    RollingFileLoggerProvider provider(Options(), FixedClock);
    constexpr int threads = 8;
    constexpr int linesPerThread = 500;
    {
        std::vector<std::jthread> writers;
        for (int t = 0; t < threads; ++t) {
            writers.emplace_back([&provider, t] {
                const auto logger = provider.CreateLogger(QStringLiteral("T%1").arg(t));
                for (int i = 0; i < linesPerThread; ++i) {
                    logger->Information(u"line {N} of thread {T}", i, t);
                }
            });
        }
    }
    provider.Dispose();

    const QStringList lines =
        QString::fromUtf8(ReadAll(provider.CurrentFilePath())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), threads * linesPerThread);
    const QRegularExpression whole(
        QStringLiteral(R"(^2026-12-15 19:37:05\.123 \+01:00 \[INF\] T(\d): line \d+ of thread \1$)"));
    for (const QString &line : lines) {
        ASSERT_TRUE(whole.match(line).hasMatch()) << line.toStdString();
    }
}

TEST_F(RollingFileLoggerProviderTest, SameCategoryGivesSameLoggerAndCaseMatters)
{
    RollingFileLoggerProvider provider(Options());
    const auto first = provider.CreateLogger(QStringLiteral("Engine"));
    EXPECT_EQ(first, provider.CreateLogger(QStringLiteral("Engine")));
    EXPECT_NE(first, provider.CreateLogger(QStringLiteral("engine")));
}

TEST_F(RollingFileLoggerProviderTest, LinesAfterDisposeAreDroppedAndDisposeTwiceIsHarmless)
{
    RollingFileLoggerProvider provider(Options(), FixedClock);
    const auto logger = provider.CreateLogger(QStringLiteral("C"));
    logger->Information(u"before");
    provider.Dispose();
    logger->Information(u"after");
    provider.Dispose();
    EXPECT_EQ(ReadAll(provider.CurrentFilePath()), "2026-12-15 19:37:05.123 +01:00 [INF] C: before\r\n");
}

TEST_F(RollingFileLoggerProviderTest, EmptyDirectoryIsRefused)
{
    EXPECT_THROW(RollingFileLoggerProvider{FileLoggerOptions{}}, ArgumentException);
}

// A FIFO in place of the live file holds the writer in open() until someone reads, which stalls it
// without touching its code.
class StalledWriterTest : public RollingFileLoggerProviderTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(LogPath(QString())));
        ASSERT_EQ(::mkfifo(QFile::encodeName(LogPath(QStringLiteral("app.log"))).constData(), 0600), 0);
    }
};

TEST_F(StalledWriterTest, OldestLineIsLostAndCallersAreNotBlocked)
{
    RollingFileLoggerProvider provider(Options(), FixedClock);
    const auto logger = provider.CreateLogger(QStringLiteral("C"));
    const int total = static_cast<int>(RollingFileLoggerProvider::QueueCapacity) + 1;
    for (int i = 1; i <= total; ++i) {
        logger->Information(u"line {N}", i);
    }

    // Reading the FIFO releases the writer; it closes the file once the queue is empty, ending the read.
    QFile fifo(provider.CurrentFilePath());
    ASSERT_TRUE(fifo.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(fifo.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    provider.Dispose();

    ASSERT_EQ(lines.size(), total - 1);
    EXPECT_TRUE(lines.front().endsWith(QStringLiteral(" C: line 2")));
    EXPECT_TRUE(lines.back().endsWith(QStringLiteral(" C: line 10001")));
}

TEST_F(StalledWriterTest, DisposeReturnsWhenTheWriterHangs)
{
    RollingFileLoggerProvider provider(Options(), FixedClock);
    provider.CreateLogger(QStringLiteral("C"))->Information(u"stuck");
    QElapsedTimer timer;
    timer.start();
    provider.Dispose();
    EXPECT_LT(timer.elapsed(), 10000);

    // Release the abandoned writer: it meets a closed pipe, gives up the line and ends.
    const int reader = ::open(QFile::encodeName(provider.CurrentFilePath()).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ::close(reader);
}

// Rotation, with every line exactly lineBytes long and the limit at two lines.
struct RotationCase {
    const char *Name;
    int RetainedFiles;
    std::map<QString, QStringList> Before; // file name -> the messages of its lines
    int LinesLogged;
    std::map<QString, QStringList> After;

    // Cases print by name: gtest would otherwise dump their bytes, padding included.
    friend void PrintTo(const RotationCase &c, std::ostream *out) { *out << c.Name; }
};

class RotationTest : public RollingFileLoggerProviderTest, public ::testing::WithParamInterface<RotationCase>
{
protected:
    // Messages are padded so that every line has the same length.
    static QString Padded(const QString &message) { return message.leftJustified(6, QLatin1Char('.')); }

    static QByteArray Line(const QString &message)
    {
        return "2026-12-15 19:37:05.123 +01:00 [INF] C: " + Padded(message).toUtf8() + "\r\n";
    }

    static QByteArray Lines(const QStringList &messages)
    {
        QByteArray bytes;
        for (const QString &message : messages) {
            bytes += Line(message);
        }
        return bytes;
    }
};

TEST_P(RotationTest, KeepsTheRetainedFiles)
{
    const RotationCase &c = GetParam();
    FileLoggerOptions options = Options();
    options.RetainedFiles = c.RetainedFiles;
    options.MaxFileBytes = 2 * Line(QStringLiteral("x")).size();
    ASSERT_TRUE(QDir().mkpath(options.Directory));
    for (const auto &[name, messages] : c.Before) {
        QFile file(LogPath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Lines(messages));
    }

    RollingFileLoggerProvider provider(options, FixedClock);
    const auto logger = provider.CreateLogger(QStringLiteral("C"));
    for (int i = 1; i <= c.LinesLogged; ++i) {
        logger->Information(u"{N}", Padded(QString::number(i)));
    }
    provider.Dispose();

    std::map<std::string, std::string> expected;
    for (const auto &[name, messages] : c.After) {
        expected[name.toStdString()] = Lines(messages).toStdString();
    }
    std::map<std::string, std::string> actual;
    for (const QString &name : QDir(options.Directory).entryList(QDir::Files)) {
        actual[name.toStdString()] = ReadAll(LogPath(name)).toStdString();
    }
    EXPECT_EQ(actual, expected);
}

using Files = std::map<QString, QStringList>;
const QStringList full{QStringLiteral("o1"), QStringLiteral("o2")};

INSTANTIATE_TEST_SUITE_P(
    Cases, RotationTest,
    ::testing::Values(
        RotationCase{"ShiftsAtExactLimitAndDropsTheOldest",
                     2,
                     {},
                     7,
                     Files{{QStringLiteral("app.log"), {QStringLiteral("7")}},
                           {QStringLiteral("app.1.log"), {QStringLiteral("5"), QStringLiteral("6")}},
                           {QStringLiteral("app.2.log"), {QStringLiteral("3"), QStringLiteral("4")}}}},
        RotationCase{"RotatesAFullFileFromAnEarlierRunFirst",
                     10,
                     Files{{QStringLiteral("app.log"), full}},
                     1,
                     Files{{QStringLiteral("app.log"), {QStringLiteral("1")}}, {QStringLiteral("app.1.log"), full}}},
        RotationCase{"OneRetainedFileDeletesTheSecond",
                     1,
                     Files{{QStringLiteral("app.log"), full}, {QStringLiteral("app.2.log"), {QStringLiteral("x")}}},
                     1,
                     Files{{QStringLiteral("app.log"), {QStringLiteral("1")}}, {QStringLiteral("app.1.log"), full}}},
        RotationCase{"NoRetainedFilesKeepsOnlyTheLiveFile",
                     0,
                     Files{{QStringLiteral("app.log"), full}},
                     1,
                     Files{{QStringLiteral("app.log"), {QStringLiteral("1")}}}},
        RotationCase{"LoweredRetentionDeletesOnlyTheNextNumber",
                     2,
                     Files{{QStringLiteral("app.log"), full},
                           {QStringLiteral("app.1.log"), {QStringLiteral("a")}},
                           {QStringLiteral("app.2.log"), {QStringLiteral("b")}},
                           {QStringLiteral("app.3.log"), {QStringLiteral("c")}},
                           {QStringLiteral("app.4.log"), {QStringLiteral("d")}}},
                     1,
                     Files{{QStringLiteral("app.log"), {QStringLiteral("1")}},
                           {QStringLiteral("app.1.log"), full},
                           {QStringLiteral("app.2.log"), {QStringLiteral("a")}},
                           {QStringLiteral("app.4.log"), {QStringLiteral("d")}}}}),
    [](const ::testing::TestParamInfo<RotationCase> &info) { return std::string(info.param.Name); });

} // namespace
