/*
 * Checks the recording of named startup marks and their description as text. TimelineRecorder is
 * driven by a scripted clock, which makes order and rounding exact. The process-wide
 * StartupTimeline runs on real time and is compared with the process age that ps reports.
 */
#include "platform/core/diagnostics/StartupTimeline.h"

#include "platform/core/diagnostics/StartupTimeline_p.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <deque>

using namespace quorin::core::diagnostics;
using vellix::testing::RunProgram;

namespace {

// A clock that hands out the given times in order.
TimelineRecorder::Clock Times(std::deque<double> times)
{
    // The lambda is mutable because each call removes a time from its own queue. Calling front on
    // an empty deque is undefined, so a test must supply one time for each Mark.
    return [times = std::move(times)]() mutable {
        const double next = times.front();
        times.pop_front();
        return next;
    };
}

TEST(StartupTimelineTest, DescribesMarksInCallOrderWithWholeMilliseconds)
{
    // 12.5 becomes 13 and 1000.5 becomes 1001, so halves round up rather than to the even number.
    // 12.4 after 12.5 shows that entries keep call order and are not sorted by time.
    TimelineRecorder timeline(Times({12.5, 12.4, 412.0, 0.49, 1000.5}));
    EXPECT_EQ(timeline.Describe(), QString());
    for (const char *name : {"main", "framework", "view models", "main", "first frame"}) {
        timeline.Mark(QString::fromLatin1(name));
    }
    EXPECT_EQ(timeline.Describe(),
              QStringLiteral("main 13 ms, framework 12 ms, view models 412 ms, main 0 ms, first frame 1001 ms"));
    const auto snapshot = timeline.Snapshot();
    ASSERT_EQ(snapshot.size(), 5u);
    // The snapshot keeps the unrounded time; rounding belongs to the description.
    EXPECT_EQ(snapshot[1], (StartupTimeline::Entry{QStringLiteral("framework"), 12.4}));
}

// The elapsed time of the process timeline is checked against ps, which reads the process age on its own.
TEST(StartupTimelineTest, FirstMarkCountsFromProcessStart)
{
    const auto ageSeconds = [] {
        return RunProgram(QStringLiteral("ps"), {QStringLiteral("-o"), QStringLiteral("etimes="), QStringLiteral("-p"),
                                                 QString::number(QCoreApplication::applicationPid())})
            .Output.trimmed()
            .toLongLong();
    };
    // Reading the age before and after the mark brackets its time from both sides.
    const qint64 before = ageSeconds();
    StartupTimeline::Mark(QStringLiteral("test"));
    const qint64 after = ageSeconds();

    const auto marks = StartupTimeline::Snapshot();
    ASSERT_FALSE(marks.empty());
    const double elapsed = marks.back().Milliseconds;
    EXPECT_EQ(marks.back().Name, QStringLiteral("test"));
    EXPECT_GT(elapsed, 0.0);
    EXPECT_GE(elapsed, static_cast<double>(before) * 1000.0 - 20.0); // the kernel counts in 10 ms ticks
    // etimes gives whole seconds, cut off, hence the extra second. With 3 read both times, the
    // mark may lie between 2980 and 4020 ms.
    EXPECT_LE(elapsed, static_cast<double>(after + 1) * 1000.0 + 20.0);
    EXPECT_TRUE(StartupTimeline::Describe().endsWith(QStringLiteral("test %1 ms").arg(std::llround(elapsed))));
}

} // namespace
