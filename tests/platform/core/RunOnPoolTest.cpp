#include "platform/core/RunOnPool.h"

#include "platform/core/Errors.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using quorin::core::RunOnPool;
using vellix::testing::AwaitInTest;

namespace {

TEST(RunOnPoolTest, ReleasesTheWorkCapturesExactlyOnce) {
  auto shared = std::make_shared<int>(7);
  EXPECT_EQ(AwaitInTest(RunOnPool([shared] { return *shared; })), 7);
  EXPECT_EQ(shared.use_count(), 1);
  AwaitInTest(RunOnPool([shared] { *shared = 8; }));
  EXPECT_EQ(shared.use_count(), 1);
  EXPECT_EQ(*shared, 8);
}

TEST(RunOnPoolTest, RethrowsTheWorkExceptionUnwrapped) {
  EXPECT_THROW(AwaitInTest(RunOnPool([]() -> int {
                 throw quorin::core::InvalidDataException(
                     QStringLiteral("bad"));
               })),
               quorin::core::InvalidDataException);
}

} // namespace
