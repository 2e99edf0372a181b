/*
 * Feeds a stall monitor made-up points in time and checks what it logs and remembers, without any
 * real waiting. The monitor compares the gap between two observations with the expected interval;
 * what exceeds it is the stall, and a stall above the threshold gives a warning.
 */
#include "ui/hosting/UiStallMonitor.h"

#include "platform/core/Errors.h"
#include "tests/platform/core/logging/CapturingLogger.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using quorin::ui::hosting::UiStallMonitor;
using vellix::testing::CapturingLogger;

namespace {

// One gap between two observations and the message it must cause.
struct StallCase {
    const char *Name;
    std::chrono::nanoseconds Gap; // between two observations
    const char *Logged;           // nullptr: nothing logged
};

TEST(UiStallMonitorTest, LogsOnlyStallsLongerThanTheThreshold)
{
    // The default interval is 100 ms and the threshold 250 ms. A gap of 350 ms is a stall of
    // exactly 250 and stays silent; 351 ms gives 251 and is logged. Fractions of a millisecond are
    // cut off, not rounded.
    const StallCase cases[] = {
        {"OnTime", 100ms, nullptr},
        {"EarlyTick", 40ms, nullptr},
        {"ExactlyTheThreshold", 350ms, nullptr},
        {"OneMillisecondOver", 351ms, "UI thread was blocked for 251 ms"},
        {"FractionCutOff", 351ms + 999us, "UI thread was blocked for 251 ms"},
    };
    for (const StallCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const auto logger = std::make_shared<CapturingLogger>();
        UiStallMonitor monitor(logger, false);
        monitor.Observe(0ns);
        monitor.Observe(c.Gap);
        const auto records = logger->Records();
        if (c.Logged) {
            ASSERT_EQ(records.size(), 1U);
            EXPECT_EQ(records[0].Level, quorin::core::LogLevel::Warning);
            EXPECT_EQ(records[0].Message, QString::fromLatin1(c.Logged));
        } else {
            EXPECT_TRUE(records.empty());
        }
    }
}

TEST(UiStallMonitorTest, StrictTimingReportsBlocksLongerThanFiftyMilliseconds)
{
    // Strict expects a tick every 5 ms and allows 50: a gap of 55 ms is still silent, 56 ms is
    // reported as 51, and 200 ms as 195.
    const StallCase cases[] = {
        {"OnTime", 5ms, nullptr},
        {"BelowTheOldThreshold", 200ms, "UI thread was blocked for 195 ms"},
        {"ExactlyTheThreshold", 55ms, nullptr},
        {"OneMillisecondOver", 56ms, "UI thread was blocked for 51 ms"},
    };
    for (const StallCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const auto logger = std::make_shared<CapturingLogger>();
        UiStallMonitor monitor(logger, false, UiStallMonitor::Strict);
        monitor.Observe(0ns);
        monitor.Observe(c.Gap);
        const auto records = logger->Records();
        ASSERT_EQ(records.size(), c.Logged ? 1U : 0U);
        if (c.Logged) {
            EXPECT_EQ(records[0].Message, QString::fromLatin1(c.Logged));
        }
    }
    // The interval must be greater than zero, and the threshold must not be negative.
    EXPECT_THROW(UiStallMonitor(nullptr, false, {0ms, 50ms}), quorin::core::ArgumentOutOfRangeException);
    EXPECT_THROW(UiStallMonitor(nullptr, false, {5ms, -1ms}), quorin::core::ArgumentOutOfRangeException);
}

TEST(UiStallMonitorTest, KeepsTheLongestStallEvenBelowTheThreshold)
{
    const auto logger = std::make_shared<CapturingLogger>();
    UiStallMonitor monitor(logger, false);
    monitor.Observe(0ns);
    monitor.Observe(250ms); // a stall of 150 ms
    // 360 - 250 = 110 ms since the last observation, less the interval of 100. The shorter stall
    // must not replace the longer one.
    monitor.Observe(360ms); // 10 ms

    EXPECT_EQ(monitor.LongestStall(), 150ms);
    EXPECT_TRUE(logger->Records().empty());
}

TEST(UiStallMonitorTest, HugeStallIsShownAsTheLargestWholeNumber)
{
    const auto logger = std::make_shared<CapturingLogger>();
    UiStallMonitor monitor(logger, false);
    monitor.Observe(0ns);
    // Thirty days are 2,592,000,000 ms, more than a 32-bit int can hold, so the number shown stops
    // at its maximum instead of wrapping to a negative one.
    monitor.Observe(std::chrono::hours(24 * 30));

    ASSERT_EQ(logger->Records().size(), 1U);
    EXPECT_EQ(logger->Records()[0].Message, QStringLiteral("UI thread was blocked for 2147483647 ms"));
}

} // namespace
