/*
 * Checks when work handed to FirstScreen runs, and how awaited content is abandoned or
 * synchronised. Begin opens a start, AfterShown queues work while it lasts, and Shown runs that
 * work or End discards it. The calls are static and their state outlives a single test, so the
 * fixture closes any open start afterwards. Steps append their names to one list and failures
 * reach a second one through the SafetyNet handler, so a test can compare exactly what ran and in
 * which order.
 */
#include "ui/hosting/FirstScreen.h"

#include "platform/core/Errors.h"
#include "ui/SafetyNet.h"

#include <QStringList>

#include <gtest/gtest.h>

using quorin::ui::SafetyNet;
using quorin::ui::hosting::FirstScreen;

namespace {

class FirstScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SafetyNet::SetHandler([this](std::exception_ptr, const QString &where) { m_failures.append(where); });
    }
    void TearDown() override
    {
        // The last test finishes with a start still open; without this, the next test in the
        // process would find its work held back.
        FirstScreen::End();
        // The handler captures this fixture, so it must be replaced before the fixture is
        // destroyed.
        SafetyNet::SetHandler({});
    }

    // Work that notes its name when it runs.
    std::function<void()> Step(const QString &name)
    {
        return [this, name] { m_ran.append(name); };
    }

    QStringList m_ran;
    QStringList m_failures;
};

TEST_F(FirstScreenTest, WorkRunsAtOnceOutsideAStartAndWaitsForTheFirstScreenDuringOne)
{
    FirstScreen::AfterShown(QStringLiteral("before"), Step(QStringLiteral("before")));
    EXPECT_EQ(m_ran, QStringList {QStringLiteral("before")});
    EXPECT_TRUE(FirstScreen::IsShown());

    FirstScreen::Begin(true);
    EXPECT_FALSE(FirstScreen::IsShown());
    FirstScreen::AfterShown(QStringLiteral("history"), Step(QStringLiteral("history")));
    FirstScreen::AfterShown(
        QStringLiteral("failing"), [] { throw quorin::core::InvalidOperationException(QStringLiteral("broken")); });
    FirstScreen::AfterShown(QStringLiteral("bookmarks"), [this] {
        m_ran.append(QStringLiteral("bookmarks"));
        // Work given while the waiting work runs runs at once: the screen is shown by then.
        FirstScreen::AfterShown(QStringLiteral("nested"), Step(QStringLiteral("nested")));
    });
    // Still only "before": the three pieces given since Begin are waiting.
    EXPECT_EQ(m_ran.size(), 1);

    FirstScreen::Shown();
    // In the order given; a failing step goes to the safety net and the rest still run.
    EXPECT_EQ(m_ran,
        (QStringList {QStringLiteral("before"), QStringLiteral("history"), QStringLiteral("bookmarks"),
            QStringLiteral("nested")}));
    EXPECT_EQ(m_failures, QStringList {QStringLiteral("failing")});
    EXPECT_TRUE(FirstScreen::IsShown());
    FirstScreen::AfterShown(QStringLiteral("after"), Step(QStringLiteral("after")));
    EXPECT_EQ(m_ran.back(), QStringLiteral("after"));
}

TEST_F(FirstScreenTest, AStartThatEndsWithoutItsFirstScreenDropsTheWaitingWork)
{
    FirstScreen::Begin(false);
    FirstScreen::AfterShown(QStringLiteral("dropped"), Step(QStringLiteral("dropped")));
    FirstScreen::End();
    EXPECT_TRUE(m_ran.isEmpty());
    // A late Shown must not bring back work that End discarded.
    FirstScreen::Shown();
    EXPECT_TRUE(m_ran.isEmpty());
    FirstScreen::AfterShown(QStringLiteral("later"), Step(QStringLiteral("later")));
    EXPECT_EQ(m_ran, QStringList {QStringLiteral("later")});
}

TEST_F(FirstScreenTest, OnlyAnAwaitedContentCanBeAbandonedAndOnlyOnce)
{
    int abandoned = 0;
    FirstScreen::Begin(false);
    FirstScreen::OnAbandoned([&abandoned] { ++abandoned; });
    FirstScreen::Abandon();
    EXPECT_EQ(abandoned, 0); // nothing was awaited

    FirstScreen::Begin(true);
    EXPECT_TRUE(FirstScreen::AwaitsContent());
    EXPECT_FALSE(FirstScreen::IsContentSynchronised());
    // The handler registered before this second Begin still fires. The first call takes the count
    // from 0 to 1 and stops the waiting, so the second leaves it at 1.
    FirstScreen::Abandon();
    FirstScreen::Abandon();
    EXPECT_EQ(abandoned, 1);
    EXPECT_FALSE(FirstScreen::AwaitsContent());

    // A new start forgets content synchronised in an earlier one.
    FirstScreen::ContentSynchronised();
    EXPECT_TRUE(FirstScreen::IsContentSynchronised());
    FirstScreen::Begin(true);
    EXPECT_FALSE(FirstScreen::IsContentSynchronised());
}

} // namespace
