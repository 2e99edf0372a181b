/*
 * Checks the text summary and the zip archive that DiagnosticReport produces. The summary tests
 * call BuildSystemSummary with a fixed product and time and match the result line by line. The
 * archive tests share a fixture whose temporary folder holds both the application paths and the
 * zip: a test first plants log and crash files, then runs Create, then reads the archive back.
 * Reading goes through the external zipinfo and unzip programs, so these must be installed, and
 * the archive is judged by tools other than the code that wrote it.
 */
#include "platform/core/diagnostics/DiagnosticReport.h"

#include "platform/core/Errors.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace quorin::core;
using namespace quorin::core::diagnostics;
using vellix::testing::AwaitInTest;
using vellix::testing::ProgramResult;
using vellix::testing::RunProgram;

namespace {

// The fourth version part is -1 and does not appear in the output: the tests expect "1.2.3" for
// this product.
ProductInfo Product()
{
    ProductInfo product;
    product.Id = QStringLiteral("lumi-velle");
    product.DisplayName = QStringLiteral("Vellix");
    product.Version = Version{1, 2, 3, -1};
    return product;
}

// Creates the parent folders first, so callers can name files in folders that do not exist yet. A
// failed ASSERT leaves just this helper; the calling test records the failure and runs on.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Restores the default locale that a test changes.
class LocaleGuard
{
public:
    explicit LocaleGuard(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(m_saved); }
    LocaleGuard(const LocaleGuard &) = delete;
    LocaleGuard &operator=(const LocaleGuard &) = delete;

private:
    // Default-constructed, so it copies the default locale in force at that moment. Members are
    // initialised before the constructor body runs, which is why this holds the old locale and not
    // the one being set.
    QLocale m_saved;
};

TEST(DiagnosticReportSummaryTest, HasTheFixedLinesAndModulesByBaseName)
{
    // A locale with its own date and number formats shows that the fixed lines ignore it; the
    // culture line alone should read de-DE.
    const LocaleGuard german(QLocale(QStringLiteral("de_DE")));
    // The 123 milliseconds must come out as seven fractional digits, ".1230000", followed by an
    // explicit +00:00 offset.
    const QDateTime generated(QDate(2026, 12, 15), QTime(19, 37, 5, 123), Qt::UTC);
    const QString summary = DiagnosticReport::BuildSystemSummary(Product(), generated);

    ASSERT_TRUE(summary.endsWith(QStringLiteral("\r\n")));
    // The final line break is cut off first, otherwise split would add an empty last element that
    // the module checks below would take for a module.
    const QStringList lines = summary.chopped(2).split(QStringLiteral("\r\n"));
    // Ten fixed lines plus at least two modules. It is an ASSERT because the loop below indexes
    // lines[0] to lines[9].
    ASSERT_GT(lines.size(), 11);
    // Patterns are paired with lines by index, so their order is the order of the report. The
    // runtime pattern has no closing anchor, which leaves the rest of the compiler version free.
    const QString patterns[] = {
        QStringLiteral(R"(^Product: Vellix \(lumi-velle\) 1\.2\.3$)"),
        QStringLiteral(R"(^Generated \(UTC\): 2026-12-15T19:37:05\.1230000\+00:00$)"),
        QStringLiteral(R"(^OS: .+, Linux \S+ \((X64|X86|Arm64|Arm)\)$)"),
        QStringLiteral(R"(^Process architecture: (X64|X86|Arm64|Arm)$)"),
        QStringLiteral(R"(^Runtime: Qt 6\.\d+\.\d+, GNU C Library \d+\.\d+, built with (GCC|Clang) \d+)"),
        QStringLiteral("^Processors: %1$").arg(::sysconf(_SC_NPROCESSORS_ONLN)),
        QStringLiteral("^UI culture: de-DE$"),
        QStringLiteral(R"(^Working set \(MB\): [1-9]\d*$)"),
        QStringLiteral("^$"),
        QStringLiteral("^Loaded assemblies:$"),
    };
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(QRegularExpression(patterns[i]).match(lines[i]).hasMatch()) << lines[i].toStdString();
    }

    // The modules start right after the ten fixed lines and run to the end of the text.
    const QStringList modules = lines.mid(10);
    EXPECT_TRUE(std::is_sorted(modules.begin(), modules.end()));
    // contains compares whole elements, so the trailing space matters: a module without a version
    // still gets the separator after its name.
    EXPECT_TRUE(modules.contains(QStringLiteral("  platform_tests ")));
    const QRegularExpression qtCore(QStringLiteral(R"(^  libQt6Core\.so\.6 6\.\d+\.\d+\.0$)"));
    const auto isQtCore = [&](const QString &module) { return qtCore.match(module).hasMatch(); };
    EXPECT_TRUE(std::any_of(modules.begin(), modules.end(), isQtCore))
        << modules.join(QLatin1Char('\n')).toStdString();
    for (const QString &module : modules) {
        EXPECT_FALSE(module.contains(QLatin1Char('/'))) << module.toStdString();
    }
}

// Gives each test its own folder, removed again when the fixture is destroyed.
class DiagnosticReportArchiveTest : public ::testing::Test
{
protected:
    DiagnosticReportArchiveTest()
        : m_paths(QStringLiteral("lumi-velle"), m_dir.path())
    {
    }

    [[nodiscard]] QString ZipPath() const { return m_dir.filePath(QStringLiteral("report.zip")); }
    [[nodiscard]] QString CrashFolder() const { return QDir(m_paths.Root()).filePath(QStringLiteral("crashes")); }

    // Blocks until the report is done and lets its exception through, which the cancellation test
    // relies on. The default token has no stop source and so can never request a stop.
    void Create(std::stop_token stop = {}) const
    {
        AwaitInTest(DiagnosticReport::CreateAsync(ZipPath(), Product(), m_paths, stop));
    }

    // Returns the entry names in the order zipinfo lists them, so comparing with a list also
    // checks the order. The exit code check makes an unreadable archive fail here.
    [[nodiscard]] QStringList Entries() const
    {
        const ProgramResult list = RunProgram(QStringLiteral("zipinfo"), {QStringLiteral("-1"), ZipPath()});
        EXPECT_EQ(list.ExitCode, 0) << list.Output.toStdString();
        return list.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    [[nodiscard]] QString Entry(const QString &name) const
    {
        return RunProgram(QStringLiteral("unzip"), {QStringLiteral("-p"), ZipPath(), name}).Output;
    }

    // Must stay declared before m_paths, because members are initialised in declaration order and
    // m_paths is built from this folder's path.
    QTemporaryDir m_dir;
    AppPaths m_paths;
};

TEST_F(DiagnosticReportArchiveTest, HoldsSummaryRedactedLogsAndCrashesAndPassesUnzipTest)
{
    // The log starts with a UTF-8 byte-order mark and contains a password and the real home
    // folder. The expected entry has no mark, a masked value and "~" for the home folder, while
    // the CRLF survives.
    WriteFile(QDir(m_paths.Logs()).filePath(QStringLiteral("lumi-velle.log")),
              "\xEF\xBB\xBFline with password=hunter2 and " + QFile::encodeName(QDir::homePath()) + "/a.pdf\r\n");
    WriteFile(QDir(CrashFolder()).filePath(QStringLiteral("crash-1.txt")),
              "Source: AppDomain\r\nIOException: mail anna@example.org\r\n");

    Create();

    const ProgramResult test = RunProgram(QStringLiteral("unzip"), {QStringLiteral("-t"), ZipPath()});
    EXPECT_EQ(test.ExitCode, 0) << test.Output.toStdString();
    EXPECT_EQ(Entries(), (QStringList{QStringLiteral("system.txt"), QStringLiteral("logs/lumi-velle.log"),
                                      QStringLiteral("crashes/crash-1.txt")}));
    EXPECT_TRUE(
        Entry(QStringLiteral("system.txt")).startsWith(QStringLiteral("Product: Vellix (lumi-velle) 1.2.3\r\n")));
    EXPECT_EQ(Entry(QStringLiteral("logs/lumi-velle.log")),
              QStringLiteral("line with password=[REDACTED] and ~/a.pdf\r\n"));
    EXPECT_EQ(Entry(QStringLiteral("crashes/crash-1.txt")),
              QStringLiteral("Source: AppDomain\r\nIOException: mail [EMAIL]\r\n"));

    // One match for each of the three entries. The run of spaces belongs to the zipinfo output
    // format and has to match exactly.
    const ProgramResult details = RunProgram(QStringLiteral("zipinfo"), {QStringLiteral("-v"), ZipPath()});
    EXPECT_EQ(details.Output.count(QStringLiteral("compression method:                             deflated")), 3)
        << details.Output.toStdString();
}

TEST_F(DiagnosticReportArchiveTest, MissingCrashFolderGivesSummaryAndLogsOnly)
{
    // Just the log is written, so the crash folder is absent when the report is made; that must
    // not count as an error.
    WriteFile(QDir(m_paths.Logs()).filePath(QStringLiteral("lumi-velle.log")), "one\r\n");
    Create();
    EXPECT_EQ(Entries(), (QStringList{QStringLiteral("system.txt"), QStringLiteral("logs/lumi-velle.log")}));
}

TEST_F(DiagnosticReportArchiveTest, TakesAtMostFiftyFilesOfAFolderAndNoSubfolders)
{
    // Sixty files exceed the limit of fifty for a folder. Together with system.txt the archive
    // must hold 51 entries.
    for (int i = 0; i < 60; ++i) {
        WriteFile(QDir(m_paths.Logs()).filePath(QStringLiteral("f%1.log").arg(i)), "x");
    }
    WriteFile(QDir(m_paths.Logs()).filePath(QStringLiteral("old/inner.log")), "x");
    Create();
    const QStringList entries = Entries();
    EXPECT_EQ(entries.size(), 51);
    EXPECT_FALSE(entries.contains(QStringLiteral("logs/old/inner.log")));
}

TEST_F(DiagnosticReportArchiveTest, CancellationKeepsTheEntriesWrittenSoFar)
{
    WriteFile(QDir(m_paths.Logs()).filePath(QStringLiteral("lumi-velle.log")), "one\r\n");
    std::stop_source source;
    // The stop is requested before the report begins, yet system.txt is still expected. Entries
    // also requires zipinfo to succeed, so the interrupted archive must have been closed properly.
    source.request_stop();
    EXPECT_THROW(Create(source.get_token()), OperationCanceledException);
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("system.txt")});
}

TEST_F(DiagnosticReportArchiveTest, UnwritableTargetFails)
{
    // A file where the report's folder would have to be.
    WriteFile(m_dir.filePath(QStringLiteral("taken")), "x");
    const QString target = m_dir.filePath(QStringLiteral("taken/report.zip"));
    EXPECT_THROW(AwaitInTest(DiagnosticReport::CreateAsync(target, Product(), m_paths, {})),
                 IOException);
}

} // namespace
