// The frame geometry of a resize drag and the arrow of the drawing preview.

#include "app/Reader/View/Marks/MarkGestures.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

using lumivelle::reader::MarkFrame;
using lumivelle::reader::view::MarkGestures;

namespace {

// One drag of a frame's corner by Dx and Dy, with y growing downwards. Handles count clockwise
// from the top left: 0 top left, 1 top right, 2 bottom right, 3 bottom left.
struct ResizeCase {
    const char *Name;
    int Handle;
    double Dx;
    double Dy;
    MarkFrame Expected;
};

class MarkGesturesResizeTest : public ::testing::TestWithParam<ResizeCase>
{
};

TEST_P(MarkGesturesResizeTest, TheOppositeCornerStaysAndTheFrameKeepsItsMinimum)
{
    const ResizeCase &c = GetParam();
    const MarkFrame start {100, 200, 10, 10, true};
    EXPECT_EQ(MarkGestures::Resized(start, c.Handle, c.Dx, c.Dy), c.Expected);
}

// The start frame spans 100 to 110 and 200 to 210. Dragging the top left by 20 would pass the
// opposite corner, so the size stops at 4 and the origin at 110 - 4 = 106 and 210 - 4 = 206. Each
// axis is limited on its own: -20 and -3 at the bottom right give 4 by 7.
INSTANTIATE_TEST_SUITE_P(Handles, MarkGesturesResizeTest,
    ::testing::Values(ResizeCase {"TopLeftPastTheOppositeCorner", 0, 20, 20, MarkFrame {106, 206, 4, 4, true}},
        ResizeCase {"TopLeftOutwards", 0, -5, -7, MarkFrame {95, 193, 15, 17, true}},
        ResizeCase {"TopRightOutwards", 1, 30, -10, MarkFrame {100, 190, 40, 20, true}},
        ResizeCase {"BottomRightInwardsPastTheMinimum", 2, -20, -3, MarkFrame {100, 200, 4, 7, true}},
        ResizeCase {"BottomLeftOutwards", 3, -10, 10, MarkFrame {90, 200, 20, 20, true}}),
    [](const ::testing::TestParamInfo<ResizeCase> &info) { return std::string(info.param.Name); });

TEST(MarkGesturesTest, AnArrowIsItsShaftAndAHeadWhoseWingsLeaveThePointAtHalfARadian)
{
    const QString path = MarkGestures::ArrowPath(QPointF(0, 0), QPointF(100, 0), 10);
    // Matches only numbers written with a decimal point, so the count below also proves that the
    // path writes its coordinates that way.
    static const QRegularExpression number(QStringLiteral(R"(-?\d+\.\d+)"));
    std::vector<double> values;
    for (auto match = number.globalMatch(path); match.hasNext();) {
        values.push_back(match.next().captured().toDouble());
    }
    ASSERT_EQ(values.size(), 10U) << path.toStdString();
    // The shaft, then wing, point, wing.
    EXPECT_EQ(std::vector<double>(values.begin(), values.begin() + 4), (std::vector<double> {0, 0, 100, 0}));
    // The first wing lies at about (91.22, 4.79), the second mirrors it below zero.
    EXPECT_NEAR(values[4], 100 - 10 * std::cos(0.5), 0.01);
    EXPECT_NEAR(values[5], 10 * std::sin(0.5), 0.01);
    EXPECT_EQ(values[6], 100);
    EXPECT_NEAR(values[9], -10 * std::sin(0.5), 0.01);
}

} // namespace
