#include "platform/core/logging/QtMessageRouter.h"

#include "tests/platform/core/logging/CapturingLogger.h"

#include <QLoggingCategory>
#include <QStringList>

#include <gtest/gtest.h>

using namespace quorin::core;
using vellix::testing::CapturingLogger;

namespace {

Q_LOGGING_CATEGORY(routerTestCategory, "vellix.routertest")

TEST(QtMessageRouterTest, RoutesQtMessagesWithTheirLevelAndCategory)
{
    const auto logger = std::make_shared<CapturingLogger>();
    {
        const QtMessageRouter router(logger);
        qWarning("disk %s is slow", "sda");
        qCCritical(routerTestCategory) << "socket closed";
        qInfo() << "ready";
    }
    qWarning("after the router is gone");

    const auto records = logger->Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].Level, LogLevel::Warning);
    EXPECT_EQ(records[0].Message, QStringLiteral("disk sda is slow"));
    EXPECT_EQ(records[1].Level, LogLevel::Error);
    EXPECT_EQ(records[1].Message, QStringLiteral("vellix.routertest: socket closed"));
    EXPECT_EQ(records[2].Level, LogLevel::Information);
    EXPECT_EQ(records[2].Message, QStringLiteral("ready"));
}

QStringList passedOn;

void RecordPassedOn(QtMsgType, const QMessageLogContext &, const QString &message)
{
    passedOn.append(message);
}

// A handler that was there before the router (a test program's) still sees every message, after the log.
TEST(QtMessageRouterTest, AHandlerInstalledBeforeStillReceivesEveryMessage)
{
    passedOn.clear();
    const QtMessageHandler original = qInstallMessageHandler(&RecordPassedOn);
    const auto logger = std::make_shared<CapturingLogger>();
    {
        const QtMessageRouter router(logger);
        {
            const QtMessageRouter inner(logger);
            qWarning("inside both");
        }
        qWarning("inside one");
    }
    qWarning("after both");
    qInstallMessageHandler(original);
    EXPECT_EQ(passedOn,
        (QStringList {QStringLiteral("inside both"), QStringLiteral("inside one"), QStringLiteral("after both")}));
    EXPECT_EQ(logger->Records().size(), 2u);
}

// A logger that reports through Qt itself must not recurse into the router.
class WarningLogger : public CapturingLogger
{
public:
    void Write(LogLevel level, int eventId, const QString &message, const std::exception *error) override
    {
        CapturingLogger::Write(level, eventId, message, error);
        qWarning("the logger warns");
    }
};

TEST(QtMessageRouterTest, AMessageRaisedWhileLoggingIsDropped)
{
    const auto logger = std::make_shared<WarningLogger>();
    const QtMessageRouter router(logger);
    qWarning("first");
    ASSERT_EQ(logger->Records().size(), 1u);
    EXPECT_EQ(logger->Records()[0].Message, QStringLiteral("first"));
}

} // namespace
