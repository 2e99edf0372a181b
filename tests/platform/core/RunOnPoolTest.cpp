#include "platform/core/RunOnPool.h"
#include "platform/core/Errors.h"

#include "tests/support/TestSupport.h"

#include <QThread>
#include <QThreadPool>

#include <atomic>

#include <gtest/gtest.h>

using namespace quorin::core;
using vellix::testing::AwaitInTest;

namespace {

std::atomic<int> g_live {0};

// Counts its live copies, to catch a capture destroyed twice or never.
struct Tracked {
    Tracked() { ++g_live; }
    Tracked(const Tracked &) { ++g_live; }
    Tracked(Tracked &&) noexcept { ++g_live; }
    ~Tracked() { --g_live; }
};

QCoro::Task<int> AddOnPool(int a, Tracked tracked)
{
    co_return co_await RunOnPool([a, tracked] { return a + 1; });
}

} // namespace

TEST(RunOnPoolTest, RunsOffTheCallingThreadAndResumesOnIt)
{
    QThread *const caller = QThread::currentThread();
    QThread *worker = nullptr;
    const int result = AwaitInTest(RunOnPool([&worker] {
        worker = QThread::currentThread();
        return 42;
    }));
    EXPECT_EQ(result, 42);
    EXPECT_NE(worker, caller);
}

TEST(RunOnPoolTest, HandsItsResultOverUnshared)
{
    // A shared buffer would be copied whole on its first write (a rendered page is megabytes).
    const QByteArray result = AwaitInTest(RunOnPool([] { return QByteArray(1 << 20, 'x'); }));
    EXPECT_TRUE(result.isDetached());
}

TEST(RunOnPoolTest, RethrowsTheOriginalException)
{
    try {
        AwaitInTest(RunOnPool([] { throw FileNotFoundException(QStringLiteral("Could not find file 'x'.")); }));
        FAIL() << "expected FileNotFoundException";
    } catch (const FileNotFoundException &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Could not find file 'x'."));
    }
}

TEST(RunOnPoolTest, DestroysEveryCaptureExactlyOnce)
{
    {
        const Tracked tracked;
        EXPECT_EQ(AwaitInTest(AddOnPool(1, tracked)), 2);
        AwaitInTest(RunOnPool([tracked] {}));
    }
    // The pool's task object, which holds the work and its captures, may still be on its way out on the
    // pool thread when the awaiting side resumes.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(g_live.load(), 0);
}
