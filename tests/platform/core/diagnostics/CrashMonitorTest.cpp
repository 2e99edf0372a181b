#include "platform/core/diagnostics/CrashMonitor.h"

#include "platform/core/Errors.h"
#include "platform/core/RunOnPool.h"
#include "platform/core/diagnostics/UnobservedTaskFailures.h"
#include "tests/platform/core/logging/CapturingLogger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <thread>

using namespace quorin::core;
using namespace quorin::core::diagnostics;
using vellix::testing::CapturingLogger;

namespace {

const QDateTime fixedUtc(QDate(2026, 12, 15), QTime(19, 37, 5, 123), Qt::UTC);

QDateTime FixedClock()
{
    return fixedUtc;
}

QString ReadText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList CrashFiles(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

class CrashMonitorTest : public ::testing::Test
{
protected:
    [[nodiscard]] QString Root() const { return m_dir.filePath(QStringLiteral("root")); }
    [[nodiscard]] QString Marker() const { return m_dir.filePath(QStringLiteral("root/session.marker")); }

    QTemporaryDir m_dir;
};

TEST_F(CrashMonitorTest, FirstRunFindsNoCrashAndAnOrderlyExitLeavesNoMarker)
{
    CrashMonitor monitor(Root(), NullLogger(), FixedClock);
    EXPECT_FALSE(QDir(Root()).exists()); // construction touches no file
    monitor.BeginSession();
    EXPECT_FALSE(monitor.PreviousSessionCrashed());
    EXPECT_EQ(ReadText(Marker()), QStringLiteral("2026-12-15T19:37:05.1230000+00:00"));
    monitor.EndSession();
    EXPECT_FALSE(QFile::exists(Marker()));

    CrashMonitor next(Root(), NullLogger(), FixedClock);
    next.BeginSession();
    EXPECT_FALSE(next.PreviousSessionCrashed());
    next.EndSession();
}

TEST_F(CrashMonitorTest, AMarkerLeftBehindIsReportedAndRewritten)
{
    ASSERT_TRUE(QDir().mkpath(Root()));
    QFile marker(Marker());
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write("from the killed run");
    marker.close();

    CrashMonitor monitor(Root(), NullLogger(), FixedClock);
    EXPECT_FALSE(monitor.PreviousSessionCrashed());
    monitor.BeginSession();
    EXPECT_TRUE(monitor.PreviousSessionCrashed());
    EXPECT_EQ(ReadText(Marker()), QStringLiteral("2026-12-15T19:37:05.1230000+00:00"));
    monitor.EndSession();
    monitor.EndSession(); // a marker already gone is no failure
}

TEST_F(CrashMonitorTest, EmptyRootFolderIsRefused)
{
    try {
        CrashMonitor monitor(QString(), NullLogger());
        FAIL() << "no exception";
    } catch (const ArgumentNullException &error) {
        EXPECT_EQ(error.ParamName(), QStringLiteral("rootFolder"));
    }
}

TEST_F(CrashMonitorTest, UnobservedPoolFailuresAreReportedRedactedAndTheProcessGoesOn)
{
    const auto logger = std::make_shared<CapturingLogger>();
    CrashMonitor monitor(Root(), logger, FixedClock);
    monitor.BeginSession();
    for (int i = 0; i < 2; ++i) {
        RunDetachedOnPool(
            [] { throw InvalidOperationException(QStringLiteral("Feed https://bob:hunter2@example.org/x failed")); });
    }
    QThreadPool::globalInstance()->waitForDone();
    monitor.EndSession();

    const QStringList files = CrashFiles(monitor.CrashFolder());
    ASSERT_EQ(files.size(), 2); // same second, different GUIDs
    const QRegularExpression name(QStringLiteral(R"(^crash-20261215-193705-[0-9a-f]{32}\.txt$)"));
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_TRUE(name.match(file).hasMatch());
        EXPECT_EQ(ReadText(QDir(monitor.CrashFolder()).filePath(file)),
            QStringLiteral("Source: UnobservedTask\r\n"
                           "InvalidOperationException: Feed https://[REDACTED]@example.org/x failed"));
    }
    const auto records = logger->Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Level, LogLevel::Critical);
    EXPECT_EQ(records[0].Message, QStringLiteral("Unhandled exception from UnobservedTask"));
    ASSERT_TRUE(records[0].Error.has_value());
    EXPECT_TRUE(records[0].Error->startsWith(QStringLiteral("InvalidOperationException: ")));
}

// The crashing half of CrashedChildTest: it runs only when that test starts this program again with
// the crash it wants in the environment.
constexpr const char *crashModeVariable = "VELLIX_CRASH_MODE";
constexpr const char *crashRootVariable = "VELLIX_CRASH_ROOT";

int Recurse(int depth)
{
    static volatile int limit = INT_MAX; // unknown to the compiler, so the recursion stays
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    return depth >= limit ? 0 : Recurse(depth + 1) + frame[0];
}

[[noreturn]] void Crash(const QByteArray &mode)
{
    if (mode == "segv") {
        volatile std::uintptr_t address = 0;
        *reinterpret_cast<volatile int *>(address) = 1;
    } else if (mode == "stack") {
        std::printf("%d\n", Recurse(0));
    } else if (mode == "pool-stack") {
        const QCoro::Task<int> overflow = RunOnPool([] { return Recurse(0); });
        std::this_thread::sleep_for(std::chrono::minutes(1));
    } else if (mode == "exception") {
        std::thread([] {
            throw InvalidOperationException(QStringLiteral("Upload to https://bob:hunter2@example.org failed"));
        }).join();
    }
    std::abort();
}

TEST(CrashMonitorChild, CrashesAsAsked)
{
    const QByteArray mode = qgetenv(crashModeVariable);
    if (mode.isEmpty()) {
        GTEST_SKIP() << "runs only as the crashing child of CrashedChildTest";
    }
    const rlimit noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    CrashMonitor monitor(qEnvironmentVariable(crashRootVariable), NullLogger());
    monitor.BeginSession();
    Crash(mode);
}

struct CrashCase {
    const char *Name;
    const char *Mode;
    const char *Failure; // a regular expression for the report after its first line

    // Cases print by name: gtest would otherwise dump their bytes, padding included.
    friend void PrintTo(const CrashCase &c, std::ostream *out) { *out << c.Name; }
};

class CrashedChildTest : public ::testing::TestWithParam<CrashCase>
{
};

TEST_P(CrashedChildTest, LeavesOneReportAndTheMarkerForTheNextRun)
{
    const CrashCase &c = GetParam();
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(crashModeVariable), QString::fromLatin1(c.Mode));
    environment.insert(QString::fromLatin1(crashRootVariable), root);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CrashMonitorChild.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();

    const QString crashes = QDir(root).filePath(QStringLiteral("crashes"));
    const QStringList files = CrashFiles(crashes);
    ASSERT_EQ(files.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
    const QRegularExpression name(QStringLiteral(R"(^crash-\d{8}-\d{6}-[0-9a-f]{32}\.txt$)"));
    EXPECT_TRUE(name.match(files[0]).hasMatch());
    const QString report = ReadText(QDir(crashes).filePath(files[0]));
    EXPECT_TRUE(report.startsWith(QStringLiteral("Source: AppDomain\r\n"))) << report.toStdString();
    // A signal's report goes on with the frames and the executable modules, named without their folders.
    const QString stack = QStringLiteral(
        R"(Stack:\r\n(  #\d\d 0x[0-9a-f]+\r\n)+Modules:\r\n(  [0-9a-f]+-[0-9a-f]+ [0-9a-f]+ [^/\r\n]+\r\n)+$)");
    const QString failureText = QString::fromLatin1(c.Failure);
    const QRegularExpression failure(QStringLiteral("^Source: AppDomain\r\n") + failureText
        + (failureText.endsWith(QLatin1Char('$')) ? QString() : stack));
    EXPECT_TRUE(failure.match(report).hasMatch()) << report.toStdString();

    CrashMonitor next(root, NullLogger());
    next.BeginSession();
    EXPECT_TRUE(next.PreviousSessionCrashed());
    next.EndSession();
}

INSTANTIATE_TEST_SUITE_P(Crashes, CrashedChildTest,
    ::testing::Values(
        CrashCase {"Segfault", "segv", R"(Fatal signal SIGSEGV \(11\) at address 0x0+ in thread \d+\r\n)"},
        CrashCase {"StackOverflow", "stack", R"(Fatal signal SIGSEGV \(11\) at address 0x[0-9a-f]+ in thread \d+\r\n)"},
        CrashCase {"StackOverflowOnAPoolThread", "pool-stack",
            R"(Fatal signal SIGSEGV \(11\) at address 0x[0-9a-f]+ in thread \d+\r\n)"},
        CrashCase {"Abort", "abort", R"(Fatal signal SIGABRT \(6\) in thread \d+\r\n)"},
        CrashCase {"UncaughtException", "exception",
            R"(InvalidOperationException: Upload to https://\[REDACTED\]@example.org failed$)"}),
    [](const ::testing::TestParamInfo<CrashCase> &info) { return std::string(info.param.Name); });

} // namespace
