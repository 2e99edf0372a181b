#include "platform/core/HomeFolder.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <optional>

namespace HomeFolder = quorin::core::HomeFolder;

namespace {

// HOME as the test found it, put back afterwards.
class HomeFolderTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (m_home) {
            qputenv("HOME", *m_home);
        } else {
            qunsetenv("HOME");
        }
    }

    std::optional<QByteArray> m_home
        = qEnvironmentVariableIsSet("HOME") ? std::optional(qgetenv("HOME")) : std::nullopt;
};

TEST_F(HomeFolderTest, WithoutHomeTheFoldersLieInThePasswordDatabasesHome)
{
    const passwd *entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    const QString recorded = QString::fromLocal8Bit(entry->pw_dir);
    ASSERT_EQ(HomeFolder::FromPasswordDatabase(), recorded);

    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "empty" : "unset");
        empty ? qputenv("HOME", QByteArray()) : qunsetenv("HOME");
        EXPECT_EQ(QDir::homePath(), QStringLiteral("/")); // where the folders would land otherwise

        EXPECT_EQ(HomeFolder::EnsureSet(), recorded);

        EXPECT_EQ(QDir::homePath(), recorded);
        if (qEnvironmentVariableIsEmpty("XDG_DATA_HOME")) {
            EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                recorded + QStringLiteral("/.local/share"));
        }
    }
}

TEST_F(HomeFolderTest, ASetHomeIsLeftAlone)
{
    qputenv("HOME", "/somewhere/else");
    EXPECT_EQ(HomeFolder::EnsureSet(), std::nullopt);
    EXPECT_EQ(qgetenv("HOME"), QByteArray("/somewhere/else"));
}

} // namespace
