#include "platform/core/HomeFolder.h"
#include "tests/app/kit/UnsavedWorkRun.h"
#include "tests/app/kit/VirtualDesktop.h"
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

    [[nodiscard]] static QString Program() { return vellix::testing::VellixProgram(); }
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
    [[nodiscard]] QString Log() const { return vellix::testing::VellixLog(m_root.path()); }

    void Prepare(QProcess &process, const QString &workingFolder = {}) const
    {
        // The first run registers with the user's desktop: here, a desktop of the test's own.
        process.setProcessEnvironment(vellix::testing::VellixEnvironment(m_root.path(), DesktopData(), QStringLiteral("offscreen")));
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        if (!workingFolder.isEmpty()) {
            process.setWorkingDirectory(workingFolder);
        }
    }

    // One value from the program's database, read as another program would; empty when there is none.
    [[nodiscard]] QString Query(const QString &sql) const
    {
        return vellix::testing::RunProgram(
            QStringLiteral("sqlite3"), {DataRoot() + QStringLiteral("/data/quorin.db"), sql})
            .Output.trimmed();
    }

    // Asks the program to end as a logout does and waits until it has.
    void EndAsTheSystemAsks(QProcess &process) const
    {
        process.terminate(); // SIGTERM
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << Log().toStdString();
    }

    // Starts the first instance and waits until its window has drawn a frame.
    void StartPrimary(const QStringList &arguments = {}, const QString &workingFolder = {})
    {
        Prepare(m_primary, workingFolder);
        // The log of an earlier run on the same data root already holds a timeline.
        const qsizetype earlierStarts = Log().count(QStringLiteral("Startup timeline: "));
        m_primary.start(Program(), arguments);
        ASSERT_TRUE(m_primary.waitForStarted());
        ASSERT_TRUE(RunUntil(
            [this, earlierStarts] {
                return Log().count(QStringLiteral("Startup timeline: ")) > earlierStarts
                    || m_primary.state() == QProcess::NotRunning;
            },
            60000));
        ASSERT_EQ(m_primary.state(), QProcess::Running) << Log().toStdString();
    }

    // Starts, waits for the window, then ends as the system asks.
    void RunOnce(const QStringList &arguments = {}, const QString &workingFolder = {})
    {
        StartPrimary(arguments, workingFolder);
        EndAsTheSystemAsks(m_primary);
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
    EXPECT_TRUE(RunUntil(
        [&] {
            return vellix::testing::VellixLog(otherRoot.path()).contains(QStringLiteral("Startup timeline: "))
                || other.state() == QProcess::NotRunning;
        },
        60000));
    EXPECT_EQ(other.state(), QProcess::Running);
    other.terminate();
    ASSERT_TRUE(other.waitForFinished(30000));
    EXPECT_EQ(other.exitCode(), 0);
}

// A logout sends SIGTERM: the window's placement and the selected page are written as when the window is closed.
TEST_F(VellixProcessTest, EndingAsTheSystemAsksKeepsTheWindowState)
{
    RunOnce();

    const QString shell = Query(QStringLiteral("SELECT json FROM settings WHERE section = 'state.shell';"));
    EXPECT_TRUE(shell.contains(QStringLiteral("\"selectedPageId\": \"welcome\""))) << shell.toStdString();
    EXPECT_TRUE(shell.contains(QStringLiteral("\"width\": "))) << shell.toStdString();
}

// A file typed relative to one folder is remembered by its full path, so a start from another folder brings it
// back and keeps it among the recent files.
TEST_F(VellixProcessTest, AFileOpenedByARelativePathComesBackFromAnotherFolder)
{
    QTemporaryDir first;
    ASSERT_TRUE(QDir(first.path()).mkpath(QStringLiteral("My Docs")));
    const QString file = first.filePath(QStringLiteral("My Docs/a.pdf"));
    ASSERT_TRUE(QFile::copy(vellix::testing::FixturePath(QStringLiteral("reader/outline-accents.pdf")), file));
    const QString recentPath = QStringLiteral("SELECT path FROM recent_items;");
    StartPrimary({QStringLiteral("My Docs/a.pdf")}, first.path());
    ASSERT_TRUE(RunUntil([&] { return !Query(recentPath).isEmpty(); }, 60000)) << Log().toStdString();
    EndAsTheSystemAsks(m_primary);
    EXPECT_EQ(Query(recentPath), file);
    const QString session = QStringLiteral("SELECT json FROM settings WHERE section = 'state.pdf.session';");
    EXPECT_TRUE(Query(session).contains(QStringLiteral("\"path\":\"%1\"").arg(file))) << Query(session).toStdString();

    QTemporaryDir second;
    RunOnce({}, second.path());

    // The restored tab was saved again at the end of the restore.
    EXPECT_TRUE(Query(session).contains(QStringLiteral("\"path\":\"%1\"").arg(file))) << Query(session).toStdString();
    EXPECT_EQ(Query(recentPath), file);
}

// Whatever an earlier run or the umask left open under the data root is closed at start, and what the program
// creates there is readable by the user alone.
TEST_F(VellixProcessTest, TheDataRootIsPrivateWhateverWasThereBefore)
{
    const QString temp = DataRoot() + QStringLiteral("/temp");
    const QString history = DataRoot() + QStringLiteral("/history/abc");
    ASSERT_TRUE(QDir().mkpath(temp));
    ASSERT_TRUE(QDir().mkpath(history));
    ASSERT_TRUE(QDir().mkpath(DataRoot() + QStringLiteral("/data")));
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions openFolder = open | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    const QString leftFiles[] = {temp + QStringLiteral("/left.pdf"), history + QStringLiteral("/snapshot.pdf.gz")};
    for (const QString &left : leftFiles) {
        QFile file(left);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        ASSERT_TRUE(file.setPermissions(open));
    }
    for (const QString &folder : {m_root.path(), DataRoot(), DataRoot() + QStringLiteral("/data"), temp, history}) {
        ASSERT_TRUE(QFile::setPermissions(folder, openFolder));
    }

    RunOnce();

    struct Expected {
        QString Path;
        int Mode;
    };
    const Expected expected[] = {{DataRoot(), 0700}, {DataRoot() + QStringLiteral("/data"), 0700},
        {DataRoot() + QStringLiteral("/data/quorin.db"), 0600}, {DataRoot() + QStringLiteral("/logs"), 0700},
        {DataRoot() + QStringLiteral("/logs/lumi-velle.log"), 0600}, {temp, 0700}, {history, 0700},
        {leftFiles[0], 0600}, {leftFiles[1], 0600}};
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.Path.toStdString());
        const auto stat
            = vellix::testing::RunProgram(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%a"), e.Path});
        EXPECT_EQ(stat.Output.trimmed().toInt(nullptr, 8), e.Mode);
    }
    // A new file in a data folder is private too, whoever creates it and whatever its umask.
    const auto created = vellix::testing::RunProgram(QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("umask 022 && touch \"$0/new\" && stat -c %a \"$0/new\""), temp});
    EXPECT_EQ(created.Output.trimmed(), QStringLiteral("600"));
}

// Started without HOME (a service manager, "env -i"), the program finds the home folder in the password database.
TEST_F(VellixProcessTest, WithoutHomeTheHomeFolderComesFromThePasswordDatabase)
{
    Prepare(m_primary);
    QProcessEnvironment environment = m_primary.processEnvironment();
    environment.remove(QStringLiteral("HOME"));
    // Everything the session derives from the home folder stays in the test's folders.
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        environment.insert(QString::fromLatin1(name), m_root.filePath(QString::fromLatin1(name)));
    }
    m_primary.setProcessEnvironment(environment);
    m_primary.start(Program(), {});
    ASSERT_TRUE(m_primary.waitForStarted());
    ASSERT_TRUE(quorin::core::HomeFolder::FromPasswordDatabase().has_value());
    EXPECT_TRUE(RunUntil(
        [this] {
            return Log().contains(QStringLiteral("taken from the password database"))
                || m_primary.state() == QProcess::NotRunning;
        },
        60000));
    EXPECT_TRUE(Log().contains(QStringLiteral("HOME is not set; the home folder was taken from the password database")))
        << Log().toStdString();
    EndAsTheSystemAsks(m_primary);
}

} // namespace
