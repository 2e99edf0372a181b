// Hit tests of marks, the point-to-segment distance and the thinning of freehand strokes, in PDF points.

#include "app/Reader/Marks/MarkGeometry.h"
#include "engine/marks/PdfMark.h"

#include <gtest/gtest.h>

using quorin::pdfengine::PdfMark;
using quorin::pdfengine::PdfMarkKind;
namespace MarkGeometry = lumivelle::reader::MarkGeometry;

namespace {

// Y grows upwards in PDF points, so bottom is the smaller y. Mind the argument order: left,
// bottom, right, top.
PdfMark Box(PdfMarkKind kind, double left, double bottom, double right, double top)
{
    PdfMark mark;
    mark.Kind = kind;
    mark.Left = left;
    mark.Bottom = bottom;
    mark.Right = right;
    mark.Top = top;
    return mark;
}

// A highlight over two lines, 100..300 wide: one from y 700 to 712, the other from 660 to 672.
PdfMark TwoLineHighlight()
{
    // The rectangle spans both lines and the gap between them, so a miss in the gap can only come
    // from the quads. Each line takes eight numbers: its top left, top right, bottom left and
    // bottom right points.
    PdfMark mark = Box(PdfMarkKind::Highlight, 100, 660, 300, 712);
    mark.Quads = {100, 712, 300, 712, 100, 700, 300, 700, 100, 672, 300, 672, 100, 660, 300, 660};
    return mark;
}

// A 4-point-wide ink stroke from (100, 100) to (200, 100), in a rectangle wide enough not to decide.
PdfMark ThinInk()
{
    PdfMark mark = Box(PdfMarkKind::Ink, 0, 0, 300, 300);
    mark.Width = 4;
    mark.Strokes = {{100, 100, 200, 100}};
    return mark;
}

// One hit test with its expected result. Name becomes part of the test's name, so it must be
// unique and hold only letters, digits and underscores.
struct HitCase {
    const char *Name;
    PdfMark Mark;
    double X;
    double Y;
    double Tolerance;
    bool Hit;
};

class MarkHitTest : public ::testing::TestWithParam<HitCase>
{
};

TEST_P(MarkHitTest, HitsAsTheMarkIsDrawn)
{
    const HitCase &c = GetParam();
    EXPECT_EQ(MarkGeometry::Hits(c.Mark, c.X, c.Y, c.Tolerance), c.Hit);
}

// Keeps 7 of the 16 numbers, one short of the first line's group. The point at y 686, a miss in
// the full highlight, then hits because the rectangle decides.
PdfMark WithoutQuads()
{
    PdfMark mark = TwoLineHighlight();
    mark.Quads.resize(7); // an incomplete group counts as none
    return mark;
}

// A stroke of one point has no segment to measure from, so the x and y distances are added
// instead. With width 2 and tolerance 1, 2.5 + 2.4 = 4.9 hits and 2.6 + 2.5 = 5.1 misses. Both
// points lie inside the rectangle, so it does not decide.
PdfMark Dot()
{
    PdfMark mark = Box(PdfMarkKind::Ink, 95, 95, 105, 105);
    mark.Width = 2;
    mark.Strokes = {{100, 100}};
    return mark;
}

// For ThinInk with tolerance 2 the reach is 2 + 3 = 5, so y 104.9 hits and 105.1 misses. The point
// (204, 103) is 4 and 3 away from the stroke's end, exactly 5, which shows that the limit itself
// still hits. In the highlight, y 686 is 14 away from both lines, while 674.5 is only 2.5 above
// the lower one.
INSTANTIATE_TEST_SUITE_P(Marks, MarkHitTest,
    ::testing::Values(HitCase {"RectangleInside", Box(PdfMarkKind::Rectangle, 100, 100, 200, 150), 150, 120, 3, true},
        HitCase {
            "RectangleWithinToleranceOutside", Box(PdfMarkKind::Rectangle, 100, 100, 200, 150), 202.9, 120, 3, true},
        HitCase {"RectangleBeyondTolerance", Box(PdfMarkKind::Rectangle, 100, 100, 200, 150), 203.1, 120, 3, false},
        HitCase {"HighlightOnALine", TwoLineHighlight(), 150, 705, 3, true},
        HitCase {"HighlightInTheGapBetweenLines", TwoLineHighlight(), 150, 686, 3, false},
        HitCase {"HighlightWithinToleranceOfALine", TwoLineHighlight(), 150, 674.5, 3, true},
        HitCase {"HighlightWithoutCompleteQuadsIsItsRectangle", WithoutQuads(), 150, 686, 3, true},
        // Reach: half the width (2) plus 1.5 times the tolerance (3).
        HitCase {"InkWithinHalfWidthAndOneAndAHalfTolerance", ThinInk(), 150, 104.9, 2, true},
        HitCase {"InkJustBeyondItsReach", ThinInk(), 150, 105.1, 2, false},
        HitCase {"InkPastItsEndMeasuredFromTheEnd", ThinInk(), 204, 103, 2, true},
        HitCase {"InkWithoutStrokesIsItsRectangle", Box(PdfMarkKind::Ink, 98, 98, 202, 102), 190, 99, 1, true},
        HitCase {"OnePointStrokeByManhattanReach", Dot(), 102.5, 102.4, 1, true},
        HitCase {"OnePointStrokeBeyondManhattanReach", Dot(), 102.6, 102.5, 1, false},
        HitCase {"ArrowWithoutStrokesIsItsRectangle", Box(PdfMarkKind::Arrow, 0, 0, 100, 100), 50, 50, 1, true}),
    [](const ::testing::TestParamInfo<HitCase> &info) { return std::string(info.param.Name); });

TEST(MarkGeometryTest, SegmentDistanceClampsToTheEndsAndHandlesAPoint)
{
    EXPECT_DOUBLE_EQ(MarkGeometry::SegmentDistance(5, 3, 0, 0, 10, 0), 3);
    // Beyond an end the distance is taken to that end: 3 along and 4 across give 5, where the
    // endless line would give 4.
    EXPECT_DOUBLE_EQ(MarkGeometry::SegmentDistance(13, 4, 0, 0, 10, 0), 5);
    EXPECT_DOUBLE_EQ(MarkGeometry::SegmentDistance(-3, -4, 0, 0, 10, 0), 5);
    // Both ends are the same point, so the length is zero and a projection would divide by it; the
    // result is the distance to that point.
    EXPECT_DOUBLE_EQ(MarkGeometry::SegmentDistance(3, 4, 0, 0, 0, 0), 5);
}

TEST(MarkGeometryTest, SimplifyKeepsPointsAtLeastTheToleranceApart)
{
    // Distance is the x step plus the y step, measured from the last kept point. That is why (1.0,
    // 0.3) stays: 1.3 reaches 1.2, though the straight distance is about 1.04. The end point (3.1,
    // 0.1) is only 0.2 from (3, 0) and is dropped.
    const std::vector<QPointF> stroke {{0, 0}, {0.5, 0}, {1.0, 0.3}, {1.5, 0}, {3, 0}, {3.1, 0.1}};
    const std::vector<QPointF> kept = MarkGeometry::Simplify(stroke, 1.2);
    EXPECT_EQ(kept, (std::vector<QPointF> {{0, 0}, {1.0, 0.3}, {3, 0}}));

    // A stroke that never moves far enough keeps its end too, so it stays a stroke.
    const std::vector<QPointF> jitter {{10, 10}, {10.2, 10}, {10.1, 10.3}};
    // The end is just 0.1 + 0.3 = 0.4 from the start, so by distance alone a single point would
    // remain.
    EXPECT_EQ(MarkGeometry::Simplify(jitter, 1.2), (std::vector<QPointF> {{10, 10}, {10.1, 10.3}}));
}

} // namespace
