/*
 * Checks that pages put into a bounded buffer out of order come out by index from 0, and how
 * waiting puts and reads end on a close, a failure or a stop. Page encodes an index as an image
 * width, so a test recognises a page without comparing pixels. Puts that should go through at once
 * are awaited directly, while a put expected to block is kept as a task so that the test can go on
 * and release it.
 */
#include "app/Printing/PageReorderBuffer.h"

#include "platform/core/Errors.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <stop_token>

using lumivelle::printing::PageReorderBuffer;
using vellix::testing::AwaitInTest;
using vellix::testing::RunUntil;

namespace {

// A page told apart by its width.
QImage Page(std::size_t index)
{
    // The + 1 keeps page 0 from being a null image, since a QImage cannot have zero width; page 3
    // is 4 pixels wide.
    return QImage(static_cast<int>(index) + 1, 1, QImage::Format_ARGB32_Premultiplied);
}

// Awaits put, then tells done.
QCoro::Task<> Track(QCoro::Task<> put, bool *done)
{
    co_await std::move(put);
    *done = true;
}

TEST(PageReorderBufferTest, GivesPagesOutInOrderAndHoldsBackPagesBeyondTheLimit)
{
    PageReorderBuffer buffer(2);
    AwaitInTest(buffer.PutAsync(2, Page(2), {}));
    AwaitInTest(buffer.PutAsync(1, Page(1), {}));
    bool fourthTaken = false;
    // Awaiting this put here would hang the test, because only the reads further down make room
    // for it. QCoro tasks start at once, so the put is already pending.
    QCoro::Task<> fourth = Track(buffer.PutAsync(3, Page(3), {}), &fourthTaken);
    QCoreApplication::processEvents();
    EXPECT_FALSE(fourthTaken); // two pages wait already
    AwaitInTest(buffer.PutAsync(0, Page(0), {})); // the page due next is always taken
    EXPECT_EQ(buffer.Held(), 3u);

    for (std::size_t index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(AwaitInTest(buffer.NextAsync()).width(), static_cast<int>(index) + 1);
        if (index == 0) {
            QCoreApplication::processEvents();
            EXPECT_FALSE(fourthTaken); // pages 1 and 2 still wait
        } else if (index == 1) {
            EXPECT_TRUE(RunUntil([&] { return fourthTaken; })); // room once fewer than two wait
        }
    }
    AwaitInTest(std::move(fourth));
    EXPECT_EQ(buffer.PeakHeld(), 3u);
    EXPECT_EQ(buffer.Held(), 0u);
}

TEST(PageReorderBufferTest, APageMissingWhenClosedIsAPrinterError)
{
    PageReorderBuffer buffer(2);
    AwaitInTest(buffer.PutAsync(1, Page(1), {}));
    buffer.Close();

    try {
        AwaitInTest(buffer.NextAsync());
        ADD_FAILURE() << "a missing page came out";
    } catch (const quorin::core::IOException &failure) {
        EXPECT_EQ(failure.Message(), QStringLiteral("The page could not be sent to the printer."));
    }
}

// A failure ends both sides' waits with itself and drops the pages held; a stop of the put's token ends
// its wait as cancelled.
TEST(PageReorderBufferTest, AFailureOrAStopEndsTheWaits)
{
    struct Case {
        const char *Name;
        bool Stop;
    };
    for (const Case item : {Case {"a failure", false}, Case {"a stop", true}}) {
        SCOPED_TRACE(item.Name);
        PageReorderBuffer buffer(1);
        std::stop_source stop;
        // With a limit of 1, page 2 fills the buffer, and page 1 has to wait because page 0 is the
        // one due.
        AwaitInTest(buffer.PutAsync(2, Page(2), {}));
        QCoro::Task<> waiting = buffer.PutAsync(1, Page(1), stop.get_token());
        if (item.Stop) {
            stop.request_stop();
            EXPECT_THROW(AwaitInTest(std::move(waiting)), quorin::core::OperationCanceledException);
            continue;
        }
        bool nextFailed = false;
        // The pointers are passed as parameters because a coroutine copies those into its frame;
        // captures would die with the temporary lambda at the end of this statement.
        QCoro::Task<> next = [](PageReorderBuffer *reorder, bool *failed) -> QCoro::Task<> {
            try {
                co_await reorder->NextAsync();
            } catch (const quorin::core::InvalidOperationException &) {
                *failed = true;
            }
        }(&buffer, &nextFailed);
        buffer.Fail(std::make_exception_ptr(quorin::core::InvalidOperationException(QStringLiteral("No paper."))));

        EXPECT_THROW(AwaitInTest(std::move(waiting)), quorin::core::InvalidOperationException);
        AwaitInTest(std::move(next));
        EXPECT_TRUE(nextFailed);
        EXPECT_EQ(buffer.Held(), 0u);
        // Page 0 would be taken even by a full buffer, so its refusal shows that the failure
        // lasts.
        EXPECT_THROW(AwaitInTest(buffer.PutAsync(0, Page(0), {})), quorin::core::InvalidOperationException);
    }
}

} // namespace
