#include "app/StartupArguments.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using lumivelle::StartupArguments;

namespace {

class StartupArgumentsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const char *name : {"a.pdf", "b.pdf"}) {
            QFile file(m_dir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("folder.pdf"))));
    }

    [[nodiscard]] QString Path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_dir;
};

// Files typed relative to the folder the program starts in are remembered and handed over as absolute paths, with
// the folder names as typed; a missing document is kept so that it is reported, anything else is dropped.
TEST_F(StartupArgumentsTest, KeepsTheNamedFilesAbsoluteAndInOrder)
{
    ASSERT_TRUE(QDir().mkpath(Path("Sub Folder")));
    ASSERT_TRUE(QFile::link(Path("Sub Folder"), Path("link")));
    QFile inLink(Path("Sub Folder/c.PDF"));
    ASSERT_TRUE(inLink.open(QIODevice::WriteOnly));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    const auto back = qScopeGuard([&previous] { QDir::setCurrent(previous); });

    const QStringList arguments {Path("b.pdf"), QStringLiteral("--pdf-worker"), QStringLiteral("missing.pdf"),
        QStringLiteral("missing.docx"), QStringLiteral("offscreen"), QStringLiteral("folder.pdf"),
        QStringLiteral("./a.pdf"), QStringLiteral("link/c.PDF"), QStringLiteral("notes.txt"), QString()};

    EXPECT_EQ(StartupArguments::NamedFiles(arguments),
        (QStringList {Path("b.pdf"), Path("missing.pdf"), Path("missing.docx"), Path("a.pdf"), Path("link/c.PDF")}));
    EXPECT_TRUE(StartupArguments::NamedFiles({}).isEmpty());

    // Started by a shell inside the linked folder: the path keeps the link the user went through.
    const QByteArray shellFolder = qgetenv("PWD");
    const auto shellBack = qScopeGuard([&shellFolder] { qputenv("PWD", shellFolder); });
    ASSERT_TRUE(QDir::setCurrent(Path("Sub Folder")));
    qputenv("PWD", QFile::encodeName(Path("link")));
    EXPECT_EQ(StartupArguments::NamedFiles({QStringLiteral("c.PDF")}), QStringList {Path("link/c.PDF")});
    qputenv("PWD", QFile::encodeName(Path("b.pdf")));
    EXPECT_EQ(StartupArguments::NamedFiles({QStringLiteral("c.PDF")}), QStringList {Path("Sub Folder/c.PDF")});
}

} // namespace
