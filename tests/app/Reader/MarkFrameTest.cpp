/*
 * Checks the hit tests of a mark's frame: which corner handle a point touches, and whether a point
 * lies on the frame grown by a margin. Y runs downwards here, so Bottom is the top plus the
 * height.
 */
#include "app/Reader/MarkFrame.h"

#include <gtest/gtest.h>

using lumivelle::reader::MarkFrame;

namespace {

TEST(MarkFrameTest, FindsTheCornerHandleWithinTenUnitsOnEachAxis)
{
    const MarkFrame frame {20, 30, 100, 50, true};
    struct Case {
        const char *Name;
        double X;
        double Y;
        int Handle;
    };
    // Handles count clockwise from the top left, and -1 means none. The frame's corners are (20,
    // 30), (120, 30), (120, 80) and (20, 80). The point (130, 20) is exactly 10 away on both axes
    // and still hits.
    const Case cases[] {
        {"TopLeft", 20, 30, 0},
        {"TopRightAtTheReach", 130, 20, 1},
        {"JustBeyondTheReach", 130.5, 30, -1},
        {"BottomRight", 115, 85, 2},
        {"BottomLeft", 11, 79, 3},
        {"Centre", 70, 55, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(frame.HandleAt(c.X, c.Y), c.Handle);
    }
    // With the last member false there are no handles, even exactly on a corner.
    EXPECT_EQ((MarkFrame {20, 30, 100, 50, false}).HandleAt(20, 30), -1);
    // On a frame smaller than two handles, the lowest corner wins.
    EXPECT_EQ((MarkFrame {0, 0, 8, 8, true}).HandleAt(8, 8), 0);
}

TEST(MarkFrameTest, ContainsPointsOnTheGrownFrameEdgesIncluded)
{
    const MarkFrame frame {10, 10, 20, 20, false};
    EXPECT_TRUE(frame.Contains(30, 30, 0));
    EXPECT_FALSE(frame.Contains(30.1, 20, 0));
    // Grown by 2, the frame runs from 8 to 32 on both axes, so this is its very corner.
    EXPECT_TRUE(frame.Contains(32, 8, 2));
    EXPECT_FALSE(frame.Contains(7.9, 20, 2));
}

TEST(MarkFrameTest, EqualFramesDifferOnlyByAMember)
{
    EXPECT_EQ((MarkFrame {1, 2, 3, 4, true}), (MarkFrame {1, 2, 3, 4, true}));
    EXPECT_NE((MarkFrame {1, 2, 3, 4, true}), (MarkFrame {1, 2, 3, 4, false}));
    EXPECT_EQ((MarkFrame {1, 2, 3, 4, true}).Right(), 4);
    EXPECT_EQ((MarkFrame {1, 2, 3, 4, true}).Bottom(), 6);
}

} // namespace
