#include "app/StartupArguments.h"

#include <QDir>
#include <QFile>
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
    // The same file as a path relative to the current folder, as a user may type it.
    [[nodiscard]] QString Relative(const char *name) const { return QDir::current().relativeFilePath(Path(name)); }

    QTemporaryDir m_dir;
};

TEST_F(StartupArgumentsTest, KeepsTheArgumentsThatNameFilesAsTypedAndInOrder)
{
    const QStringList arguments {Path("b.pdf"), QStringLiteral("--pdf-worker"), Path("missing.pdf"), Path("folder.pdf"),
        Relative("a.pdf"), QString()};

    EXPECT_EQ(StartupArguments::ExistingFiles(arguments), (QStringList {Path("b.pdf"), Relative("a.pdf")}));
    EXPECT_TRUE(StartupArguments::ExistingFiles({}).isEmpty());
}

} // namespace
