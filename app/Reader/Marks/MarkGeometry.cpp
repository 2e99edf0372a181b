/*
 * Tests whether a point touches a mark and thins freehand strokes, purely from the values passed
 * in and without keeping any state. A hit test goes from cheap to exact: the mark's grown
 * rectangle rejects first, then its kind picks quadrilaterals, stroke segments or the bare
 * rectangle. Coordinates have y growing upwards, so Top is the larger value.
 */
#include "app/Reader/Marks/MarkGeometry.h"

#include "engine/marks/PdfMark.h"

#include <algorithm>
#include <cmath>

namespace lumivelle::reader::MarkGeometry {

namespace {

using quorin::pdfengine::PdfMark;
using quorin::pdfengine::PdfMarkKind;

// Quadrilaterals in QuadPoints order: x1 y1 x2 y2 (the top edge) x3 y3 x4 y4 (the bottom edge). An
// incomplete trailing group is ignored.
bool HitsQuads(const std::vector<double> &quads, double x, double y, double t)
{
    for (std::size_t at = 0; at + 8 <= quads.size(); at += 8) {
        const double *q = quads.data() + at;
        // Only the outer corners count, so a slanted quadrilateral is tested as its upright box.
        // With corners 10,20 50,20 10,8 50,8 and t = 2, x from 8 to 52 and y from 6 to 22 hit.
        const bool across = std::min(q[0], q[4]) - t <= x && x <= std::max(q[2], q[6]) + t;
        const bool along = std::min(q[5], q[7]) - t <= y && y <= std::max(q[1], q[3]) + t;
        if (across && along) {
            return true;
        }
    }
    return false;
}

bool HitsStrokes(const PdfMark &mark, double x, double y, double t)
{
    // A width of 4 with t = 2 reaches 2 + 3 = 5 points from the centre line. Hits has already
    // rejected points more than t outside the rectangle, so the wider reach counts only within
    // that.
    const double reach = mark.Width * 0.5 + t * 1.5;
    for (const std::vector<double> &stroke : mark.Strokes) {
        // A stroke of one point has no segment for the loop below, so a dot is tested here, by
        // Manhattan distance: with a reach of 5, an offset of 6 and 4 hits, 6 and 5 misses.
        if (stroke.size() == 2 && std::abs(stroke[0] - x) + std::abs(stroke[1] - y) <= 2 * reach) {
            return true;
        }
        // Steps by one point, not two, so that each segment starts where the previous one ended.
        for (std::size_t at = 0; at + 4 <= stroke.size(); at += 2) {
            if (SegmentDistance(x, y, stroke[at], stroke[at + 1], stroke[at + 2], stroke[at + 3]) <= reach) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool Hits(const PdfMark &mark, double x, double y, double t)
{
    if (x < mark.Left - t || x > mark.Right + t || y < mark.Bottom - t || y > mark.Top + t) {
        return false;
    }
    switch (mark.Kind) {
    case PdfMarkKind::Highlight:
    case PdfMarkKind::Underline:
    case PdfMarkKind::StrikeOut:
        return mark.Quads.size() < 8 || HitsQuads(mark.Quads, x, y, t);
    case PdfMarkKind::Ink:
    case PdfMarkKind::Line:
    case PdfMarkKind::Arrow:
        return mark.Strokes.empty() || HitsStrokes(mark, x, y, t);
    default:
        return true;
    }
}

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax;
    const double dy = by - ay;
    const double length2 = dx * dx + dy * dy;
    double nearX = ax;
    double nearY = ay;
    // Ends that practically coincide would make the division below blow up; the nearest point then
    // stays a.
    if (length2 >= 1e-9) {
        // The clamp keeps the nearest point between the ends: for a = (0,0), b = (10,0), p =
        // (13,4), s falls from 1.3 to 1 and the distance is 5.
        const double s = std::clamp(((px - ax) * dx + (py - ay) * dy) / length2, 0.0, 1.0);
        nearX = ax + s * dx;
        nearY = ay + s * dy;
    }
    return std::hypot(px - nearX, py - nearY);
}

std::vector<QPointF> Simplify(const std::vector<QPointF> &points, double tolerance)
{
    Q_ASSERT(!points.empty());
    std::vector<QPointF> kept {points.front()};
    for (std::size_t at = 1; at < points.size(); ++at) {
        // Measured from the last kept point, not the previous input, so the small steps of a slow
        // drag add up: at tolerance 3, x = 0, 1, 2, 3 keeps 0 and 3.
        const QPointF step = points[at] - kept.back();
        if (std::abs(step.x()) + std::abs(step.y()) >= tolerance) {
            kept.push_back(points[at]);
        }
    }
    if (kept.size() == 1 && points.size() > 1) {
        kept.push_back(points.back());
    }
    return kept;
}

} // namespace lumivelle::reader::MarkGeometry
