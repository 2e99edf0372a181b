/*
 * Exercises a file manager helper without launching anything: file URLs opened through
 * QDesktopServices land in a recorder, and the tests compare the recorded list with the expected
 * folders. SetUp installs the recorder and TearDown removes it around each test. The files and
 * folders used live in a temporary directory owned by the fixture.
 */
#include "ui/services/SystemFileManager.h"

#include "platform/core/Errors.h"
#include "tests/support/TestSupport.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace quorin::ui::services;
using vellix::testing::AwaitInTest;

namespace {

// Stands in for the desktop launcher: records every address handed to it instead of opening it.
class LaunchRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> Opened;
public Q_SLOTS:
    // QDesktopServices invokes this slot by the name given to setUrlHandler, so renaming it means
    // changing the string in SetUp too.
    void open(const QUrl &url) { Opened.append(url); }
};

class SystemFileManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // No session bus: no file manager answers, so revealing falls back to opening the folder.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        ASSERT_TRUE(m_dir.isValid());
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_launcher, "open");
    }
    // The handler is registered for the whole process and points at m_launcher, so it has to go
    // before the fixture is destroyed.
    void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    [[nodiscard]] QString MakeFile(const QString &name) const
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        return path;
    }

    QTemporaryDir m_dir;
    LaunchRecorder m_launcher;
};

TEST_F(SystemFileManagerTest, RevealHandsOnlyTheFolderToTheLauncher)
{
    const QString file = MakeFile(QStringLiteral("report.pdf"));
    const QString missing = m_dir.filePath(QStringLiteral("gone.pdf"));

    AwaitInTest(SystemFileManager::RevealFileAsync(file));
    AwaitInTest(SystemFileManager::RevealFileAsync(missing));

    // The missing file's folder does exist, so both calls open that same folder and neither passes
    // on the file itself.
    const QUrl folder = QUrl::fromLocalFile(m_dir.path());
    EXPECT_EQ(m_launcher.Opened, (QList<QUrl>{folder, folder}));
}

TEST_F(SystemFileManagerTest, RevealInAMissingFolderDoesNothing)
{
    // First a folder that does not exist, then a null path; neither may throw or open anything.
    AwaitInTest(SystemFileManager::RevealFileAsync(m_dir.filePath(QStringLiteral("no/such/file.pdf"))));
    AwaitInTest(SystemFileManager::RevealFileAsync(QString()));

    EXPECT_TRUE(m_launcher.Opened.isEmpty());
}

TEST_F(SystemFileManagerTest, OpenFolderCreatesAMissingFolderFirst)
{
    // Both out and 2026 are absent, so the whole path must be created, not just its last part.
    const QString folder = m_dir.filePath(QStringLiteral("out/2026"));

    SystemFileManager::OpenFolder(folder);

    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(m_launcher.Opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
}

TEST_F(SystemFileManagerTest, OpenFolderNeverLaunchesAFile)
{
    const QString file = MakeFile(QStringLiteral("run.sh"));

    EXPECT_THROW(SystemFileManager::OpenFolder(file), quorin::core::IOException);

    EXPECT_TRUE(m_launcher.Opened.isEmpty());
}

} // namespace

#include "SystemFileManagerTest.moc"
