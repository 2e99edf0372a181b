#include "tests/app/kit/UnsavedWorkRun.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerTestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using vellix::testing::RunUntil;

namespace {

// The real executable in its desktop role, offscreen, on a data root of its own.
class VellixProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QFileInfo::exists(Program())) << "build the vellix executable first";
    }

    void TearDown() override
    {
        if (m_primary.state() != QProcess::NotRunning) {
            m_primary.kill();
            m_primary.waitForFinished();
        }
    }

    [[nodiscard]] static QString Program() { return vellix::testing::BinaryFolder() + QStringLiteral("/vellix"); }
    [[nodiscard]] QString DataRoot() const { return m_root.filePath(QStringLiteral("lumi-velle")); }
    [[nodiscard]] QString DesktopData() const { return m_root.filePath(QStringLiteral("desktop-data")); }
    [[nodiscard]] QStringList WorkFolders() const
    {
        return vellix::testing::UnsavedWorkRun::WorkFolders(DataRoot() + QStringLiteral("/recovery"));
    }
    void EndBySignal()
    {
        m_primary.terminate(); // SIGTERM
        ASSERT_TRUE(m_primary.waitForFinished(30000));
        EXPECT_EQ(m_primary.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_primary.exitCode(), 0);
    }
    [[nodiscard]] QString Log() const
    {
        QFile file(DataRoot() + QStringLiteral("/logs/lumi-velle.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    void Prepare(QProcess &process, const QString &workingFolder = {}) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORIN_DATA_ROOT"), m_root.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The first run registers with the user's desktop: here, a desktop of the test's own.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), DesktopData());
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        if (!workingFolder.isEmpty()) {
            process.setWorkingDirectory(workingFolder);
        }
    }

    // Starts the first instance and waits until its window has drawn a frame.
    void StartPrimary()
    {
        const qsizetype started = Log().count(QStringLiteral("Startup timeline: "));
        Prepare(m_primary);
        m_primary.start(Program(), {});
        ASSERT_TRUE(m_primary.waitForStarted());
        ASSERT_TRUE(RunUntil(
            [this, started] {
                return Log().count(QStringLiteral("Startup timeline: ")) > started
                    || m_primary.state() == QProcess::NotRunning;
            },
            60000));
        ASSERT_EQ(m_primary.state(), QProcess::Running) << Log().toStdString();
    }

    QTemporaryDir m_root;
    QProcess m_primary;
};

TEST_F(VellixProcessTest, StartsDrawsAndEndsCleanlyWhenTheSystemAsks)
{
    StartPrimary();
    const QString started = Log();
    EXPECT_TRUE(started.section(QLatin1Char('\n'), 0, 0).contains(QStringLiteral("Starting Vellix ")));
    EXPECT_TRUE(QFileInfo::exists(DataRoot() + QStringLiteral("/session.marker")));
    // The desktop learns of the program: its entry names this executable, and its icon comes in every size.
    const QString entry = DesktopData() + QStringLiteral("/applications/vellix.desktop");
    ASSERT_TRUE(RunUntil([&] { return Log().contains(QStringLiteral("Registered with the desktop")); }, 30000));
    QFile desktopFile(entry);
    ASSERT_TRUE(desktopFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(desktopFile.readAll().contains(("Exec=" + Program() + " %F").toUtf8()));
    for (const char *icon : {"/icons/hicolor/48x48/apps/vellix.png", "/icons/hicolor/scalable/apps/vellix.svg"}) {
        EXPECT_TRUE(QFileInfo(DesktopData() + QString::fromLatin1(icon)).size() > 0) << icon;
    }

    ASSERT_NO_FATAL_FAILURE(EndBySignal());
    EXPECT_TRUE(Log().contains(QStringLiteral("Shutdown requested")));
    EXPECT_FALSE(QFileInfo::exists(DataRoot() + QStringLiteral("/session.marker"))); // no crash reported next time
}

TEST_F(VellixProcessTest, AKilledRunsFolderIsSweptByTheNextStartAndARunThatEndsLeavesNone)
{
    StartPrimary();
    const QStringList killed = WorkFolders();
    ASSERT_EQ(killed.size(), 1);
    m_primary.kill(); // SIGKILL
    ASSERT_TRUE(m_primary.waitForFinished(30000));
    EXPECT_EQ(WorkFolders(), killed) << "a crash leaves the run's folder";

    StartPrimary();
    const QStringList next = WorkFolders();
    ASSERT_EQ(next.size(), 1);
    EXPECT_NE(next, killed) << "it held nothing to give back: the start swept it";
    ASSERT_NO_FATAL_FAILURE(EndBySignal());
    EXPECT_TRUE(QDir(DataRoot() + QStringLiteral("/recovery")).isEmpty()) << "no folder and no lock file left";
}

TEST_F(VellixProcessTest, ChangesAKilledRunLeftAreOfferedAtTheNextStartAndKeptUntilTheUserDecides)
{
    const QString pdf = vellix::testing::WorkerRealPdf(m_root, QStringLiteral("bzip2/manual.pdf"));
    vellix::testing::UnsavedWorkRun run;
    ASSERT_NO_FATAL_FAILURE(run.Start(m_root.path(), pdf, QStringLiteral("edit")));
    ASSERT_TRUE(run.WaitUntilReady());
    ASSERT_NO_FATAL_FAILURE(run.Kill());
    const QStringList crashed = WorkFolders();
    ASSERT_EQ(crashed.size(), 1);
    const QStringList kept = QDir(crashed[0]).entryList({QStringLiteral("*.pdf"), QStringLiteral("*.json")});

    StartPrimary();
    // The offer waits for the user, who ends the program instead: the changes stay for the next start.
    ASSERT_TRUE(RunUntil([this] { return Log().contains(QStringLiteral("to offer back: 1")); }, 30000))
        << Log().toStdString();
    ASSERT_NO_FATAL_FAILURE(EndBySignal());
    EXPECT_EQ(WorkFolders(), crashed);
    EXPECT_EQ(QDir(crashed[0]).entryList({QStringLiteral("*.pdf"), QStringLiteral("*.json")}), kept);
}

TEST_F(VellixProcessTest, ASecondLaunchHandsItsFilesToTheFirstAndEnds)
{
    StartPrimary();
    QTemporaryDir elsewhere;
    QFile file(elsewhere.filePath(QStringLiteral("a.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QProcess second;
    Prepare(second, elsewhere.path());
    second.start(Program(), {QStringLiteral("a.pdf")});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(Log().count(QStringLiteral("Starting Vellix ")), 1); // the second process built nothing
    EXPECT_EQ(m_primary.state(), QProcess::Running);
}

TEST_F(VellixProcessTest, ALaunchWithAnotherDataRootIsAnInstanceOfItsOwn)
{
    StartPrimary();
    QTemporaryDir otherRoot;
    QProcess other;
    Prepare(other);
    QProcessEnvironment environment = other.processEnvironment();
    environment.insert(QStringLiteral("QUORIN_DATA_ROOT"), otherRoot.path());
    other.setProcessEnvironment(environment);
    other.start(Program(), {});
    ASSERT_TRUE(other.waitForStarted());
    const QString otherLog = otherRoot.filePath(QStringLiteral("lumi-velle/logs/lumi-velle.log"));
    EXPECT_TRUE(RunUntil(
        [&] {
            QFile log(otherLog);
            return (log.open(QIODevice::ReadOnly) && log.readAll().contains("Startup timeline: "))
                || other.state() == QProcess::NotRunning;
        },
        60000));
    EXPECT_EQ(other.state(), QProcess::Running);
    other.terminate();
    ASSERT_TRUE(other.waitForFinished(30000));
    EXPECT_EQ(other.exitCode(), 0);
}

} // namespace
