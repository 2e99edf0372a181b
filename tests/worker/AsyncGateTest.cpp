/*
 * Checks the gate with one admission held by the test and two holders queued behind it: the
 * cancelled one is passed over, and the other gets its turn on release. Holders note their turns
 * in a shared vector.
 */
#include "engine/worker/AsyncGate.h"

#include "platform/core/Errors.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using quorin::pdfengine::worker::AsyncGate;
using vellix::testing::AwaitInTest;

namespace {

// Waits for the gate and notes its turn, or that its wait was cancelled. The
// pointers outlive it.
QCoro::Task<> Holder(AsyncGate *gate, std::stop_token stop, int name, std::vector<int> *order, bool *cancelled)
{
    try {
        // The admission lasts to the end of the try block, so the name is noted while the gate is
        // still held.
        const AsyncGate::Admission admission = co_await gate->AcquireAsync(stop);
        order->push_back(name);
    } catch (const quorin::core::OperationCanceledException &) {
        *cancelled = true;
    }
}

} // namespace

TEST(AsyncGateTest, AdmitsInOrderAndACancelledWaiterIsNeverAdmitted)
{
    AsyncGate gate;
    std::vector<int> order;
    bool firstCancelled = false;
    bool secondCancelled = false;
    bool thirdCancelled = false;
    std::stop_source cancelSecond;

    std::optional<AsyncGate::Admission> held(AwaitInTest(gate.AcquireAsync()));
    auto second = Holder(&gate, cancelSecond.get_token(), 2, &order, &secondCancelled);
    auto third = Holder(&gate, {}, 3, &order, &thirdCancelled);
    // The stop comes before the release, while 2 is next in line; were it still admitted, order
    // would begin with 2.
    cancelSecond.request_stop();
    held.reset();
    AwaitInTest(std::move(second));
    AwaitInTest(std::move(third));
    EXPECT_TRUE(secondCancelled);
    EXPECT_FALSE(thirdCancelled);
    EXPECT_EQ(order, std::vector<int>{3});

    // The gate is free again once every admission is gone.
    AwaitInTest(Holder(&gate, {}, 4, &order, &firstCancelled));
    EXPECT_EQ(order, (std::vector<int>{3, 4}));
    EXPECT_FALSE(firstCancelled);
}
