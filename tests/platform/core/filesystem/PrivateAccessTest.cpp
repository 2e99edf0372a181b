/*
 * Checks that files and folders of the application are closed to the group and to others. The
 * fixture sets a umask of 022 and restores the old one afterwards; Create makes files with open
 * modes and ModeOf reads back what became of them. One test opens up a whole data root and lets
 * AppPaths close it, the other calls the functions for single files.
 */
#include "platform/core/filesystem/PrivateAccess.h"

#include "platform/core/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace PrivateAccess = quorin::core::filesystem::PrivateAccess;

namespace {

// Uses lstat, so a link would report its own mode and not its target's. The mask also keeps the
// setuid, setgid and sticky bits, so comparing with 0700 shows that they are clear. The check is
// an EXPECT because a fatal assertion needs a function that returns void.
mode_t ModeOf(const QString &path)
{
    struct stat info {
    };
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

void Create(const QString &path, mode_t mode)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The mode is set by chmod because the umask takes bits away when a file is created: under
    // 022, 0664 would become 0644.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// The umask of a typical desktop session for the length of a test.
class PrivateAccessTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    void TearDown() override { ::umask(m_umask); }

    [[nodiscard]] QString Path(const char *relative) const { return m_dir.filePath(QString::fromUtf8(relative)); }

    QTemporaryDir m_dir;
    // The initializer does the work: it sets the new umask as the fixture is built and keeps the
    // previous one for TearDown.
    mode_t m_umask = ::umask(022);
};

// A data root an earlier version made with the umask's modes is closed at start; a link inside it is not
// followed, so what it points at keeps its mode.
TEST_F(PrivateAccessTest, AppPathsCloseEverythingUnderTheRootAndNewFilesThereStartPrivate)
{
    const quorin::core::AppPaths paths(QStringLiteral("lumi-velle"), Path("base"));
    for (const QString &folder : {paths.Data(), paths.History() + QStringLiteral("/doc"), paths.Temp()}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(paths.Root()).constData(), 0755), 0);
    Create(paths.DatabaseFile(), 0644);
    Create(paths.History() + QStringLiteral("/doc/v1.snapshot.gz"), 0664);
    Create(paths.Temp() + QStringLiteral("/copy.pdf"), 0640);
    Create(Path("outside.pdf"), 0644);
    ASSERT_TRUE(QFile::link(Path("outside.pdf"), paths.Temp() + QStringLiteral("/link.pdf")));

    paths.EnsureCreated();

    struct Case {
        QString Path;
        mode_t Mode;
    };
    // Logs was not made above, so EnsureCreated has to create it. The folder base lies above the
    // root and keeps the 0755 it got from 0777 under the umask.
    const Case cases[] = {{paths.Root(), 0700}, {paths.Data(), 0700}, {paths.Logs(), 0700},
        {paths.History() + QStringLiteral("/doc"), 0700}, {paths.DatabaseFile(), 0600},
        {paths.History() + QStringLiteral("/doc/v1.snapshot.gz"), 0600},
        {paths.Temp() + QStringLiteral("/copy.pdf"), 0600}, {Path("outside.pdf"), 0644}, {Path("base"), 0755}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        EXPECT_EQ(ModeOf(c.Path), c.Mode);
    }

    // What anyone creates there later, with the umask of the session, is private as well.
    QFile later(paths.Temp() + QStringLiteral("/later.pdf"));
    ASSERT_TRUE(later.open(QIODevice::WriteOnly));
    later.close();
    // The umask alone would give 0644, which leaves 044 under this mask.
    EXPECT_EQ(ModeOf(paths.Temp() + QStringLiteral("/later.pdf")) & 077, 0U);
    ASSERT_TRUE(QDir().mkdir(paths.History() + QStringLiteral("/doc/sub")));
    EXPECT_EQ(ModeOf(paths.History() + QStringLiteral("/doc/sub")) & 077, 0U);
}

TEST_F(PrivateAccessTest, APrivateFileIsCreatedClosedOrClosedWhenItExists)
{
    PrivateAccess::EnsurePrivateFile(Path("new.db"));
    EXPECT_EQ(ModeOf(Path("new.db")), 0600U);

    Create(Path("old.db"), 0644);
    QFile old(Path("old.db"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("content");
    old.close();
    PrivateAccess::EnsurePrivateFile(Path("old.db"));
    EXPECT_EQ(ModeOf(Path("old.db")), 0600U);
    EXPECT_EQ(QFileInfo(Path("old.db")).size(), 7); // never truncated

    Create(Path("shared"), 0664);
    PrivateAccess::MakePrivate(Path("shared"));
    EXPECT_EQ(ModeOf(Path("shared")), 0600U);
    PrivateAccess::MakePrivate(Path("missing")); // nothing to do, no error
}

} // namespace
