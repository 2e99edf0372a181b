/*
 * Checks the guard that keeps relative paths within a root folder and tells whether two paths mean
 * the same file. The fixture builds a root named data, a folder outside beside it, and links that
 * lead out, stay in or point at nothing yet. CombineContained must return a path or throw with a
 * fixed message, IsInside answers by path, and IsSameFile is tried on links, copies and files that
 * do not exist.
 */
#include "platform/core/filesystem/PathGuard.h"
#include "platform/core/Errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace quorin::core;
using namespace quorin::core::filesystem;

namespace {

class PathGuardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("data/inner")));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("outside")));
        // This link leaves the root although its own path looks contained; the alias below stays
        // within it.
        ASSERT_TRUE(QFile::link(m_dir.filePath(QStringLiteral("outside")), Root() + QStringLiteral("/escape")));
        ASSERT_TRUE(QFile::link(Root() + QStringLiteral("/inner"), Root() + QStringLiteral("/alias")));
        // Links whose targets do not exist yet: one leads out, one stays in.
        ASSERT_TRUE(QFile::link(QStringLiteral("../outside/later.pdf"), Root() + QStringLiteral("/dangling-out")));
        // A relative target counts from the folder that holds the link, so this one means
        // outside/none, which does not exist.
        ASSERT_TRUE(QFile::link(QStringLiteral("../outside/none"), Root() + QStringLiteral("/dangling-folder")));
        ASSERT_TRUE(QFile::link(QStringLiteral("inner/later.pdf"), Root() + QStringLiteral("/dangling-in")));
    }
    [[nodiscard]] QString Root() const { return m_dir.filePath(QStringLiteral("data")); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(PathGuardTest, CombineContainedKeepsPathsInsideTheRoot)
{
    // The folder a does not exist, so the dots are resolved without asking the disk about it.
    EXPECT_EQ(PathGuard::CombineContained(Root(), QStringLiteral("a/../b")), Root() + QStringLiteral("/b"));
    // The link is followed for the check, but the result keeps the name alias instead of the
    // folder it leads to.
    EXPECT_EQ(
        PathGuard::CombineContained(Root(), QStringLiteral("alias/x.pdf")), Root() + QStringLiteral("/alias/x.pdf"));
    EXPECT_EQ(
        PathGuard::CombineContained(Root(), QStringLiteral("dangling-in")), Root() + QStringLiteral("/dangling-in"));
    // A slash at the end of the root must not be doubled, and the folders below it need not exist.
    EXPECT_EQ(PathGuard::CombineContained(Root() + QStringLiteral("/"), QStringLiteral("new/deep/f")),
        Root() + QStringLiteral("/new/deep/f"));
}

TEST_F(PathGuardTest, CombineContainedRefusesEveryEscape)
{
    struct Case {
        const char *Name;
        QString Relative;
        const char *Message;
    };
    // A backslash counts as a separator here, although Linux allows it in file names. Data and
    // data are two different folders, so a path that differs from the root just in letter case is
    // outside. The root itself is refused too: the result must lie below it.
    const Case cases[] = {
        {"DotDot", QStringLiteral("../x"), "The path escapes the permitted folder."},
        {"BackslashDotDot", QStringLiteral("..\\x"), "The path escapes the permitted folder."},
        {"DeepDotDot", QStringLiteral("inner/../../outside/f"), "The path escapes the permitted folder."},
        {"SymlinkOut", QStringLiteral("escape/f"), "The path escapes the permitted folder."},
        {"DanglingLinkOut", QStringLiteral("dangling-out"), "The path escapes the permitted folder."},
        {"ThroughADanglingFolderLink", QStringLiteral("dangling-folder/f"), "The path escapes the permitted folder."},
        {"CaseVariantOfSibling", QStringLiteral("../Data/f"), "The path escapes the permitted folder."},
        {"Absolute", QStringLiteral("/etc/passwd"), "Absolute paths are not allowed here."},
        {"DriveLetter", QStringLiteral("C:/x"), "Absolute paths are not allowed here."},
        {"TheRootItself", QStringLiteral("."), "The path escapes the permitted folder."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            (void)PathGuard::CombineContained(Root(), c.Relative);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "expected UnauthorizedAccessException";
        } catch (const UnauthorizedAccessException &error) {
            EXPECT_EQ(error.Message(), QString::fromUtf8(c.Message));
        }
    }
    EXPECT_THROW((void)PathGuard::CombineContained(QString(), QStringLiteral("x")), ArgumentException);
    EXPECT_THROW((void)PathGuard::CombineContained(Root(), QString()), ArgumentNullException);
}

TEST_F(PathGuardTest, IsInsideComparesExactly)
{
    struct Case {
        const char *Name;
        QString Path;
        bool Inside;
    };
    // For a root ending in data, the path data2/f.pdf starts with the same text; the comparison
    // has to include the separator to tell them apart.
    const Case cases[] = {
        {"Child", Root() + QStringLiteral("/f.pdf"), true},
        {"DotsResolved", Root() + QStringLiteral("/inner/../f.pdf"), true},
        {"RootItself", Root(), false},
        {"RootWithSlash", Root() + QStringLiteral("/"), false},
        {"SiblingSharingPrefix", Root() + QStringLiteral("2/f.pdf"), false},
        {"CaseVariant", m_dir.filePath(QStringLiteral("Data/f.pdf")), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PathGuard::IsInside(Root(), c.Path), c.Inside);
    }
}

TEST_F(PathGuardTest, IsSameFileFollowsLinksAndKnowsCase)
{
    const QString file = Root() + QStringLiteral("/inner/f.pdf");
    QFile created(file);
    ASSERT_TRUE(created.open(QIODevice::WriteOnly));
    created.close();
    ASSERT_TRUE(QFile::link(file, Root() + QStringLiteral("/link.pdf")));
    // The copy differs from its source in letter case alone, so this test needs a file system that
    // tells the two names apart.
    ASSERT_TRUE(QFile::copy(file, Root() + QStringLiteral("/inner/F.pdf")));
    // A hard link shares the device and inode, but no path: only they can tell it is the same file.
    const QString hardLink = Root() + QStringLiteral("/hard.pdf");
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(hardLink).constData()), 0);

    EXPECT_TRUE(PathGuard::IsSameFile(file, Root() + QStringLiteral("/link.pdf")));
    EXPECT_TRUE(PathGuard::IsSameFile(hardLink, file));
    EXPECT_TRUE(PathGuard::IsSameFile(file, Root() + QStringLiteral("/alias/../inner/f.pdf")));
    EXPECT_FALSE(PathGuard::IsSameFile(file, Root() + QStringLiteral("/inner/F.pdf")));
    // Missing files have no inode to compare, so the answer rests on the resolved paths: x/..
    // drops out and both become missing.pdf. The next check shows that letter case still counts
    // then.
    EXPECT_TRUE(
        PathGuard::IsSameFile(Root() + QStringLiteral("/missing.pdf"), Root() + QStringLiteral("/x/../missing.pdf")));
    EXPECT_FALSE(
        PathGuard::IsSameFile(Root() + QStringLiteral("/missing.pdf"), Root() + QStringLiteral("/Missing.pdf")));
}
