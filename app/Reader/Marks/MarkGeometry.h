#pragma once

#include <QPointF>

#include <vector>

namespace quorin::pdfengine {
struct PdfMark;
}

namespace lumivelle::reader::MarkGeometry {

// Whether the point (x, y) in PDF points touches the mark, with a tolerance of t points around it. The
// rectangle grown by t decides first; text markups are then hit only on one of their quadrilaterals,
// strokes only within half their width plus 1.5 t of a segment. A markup without complete quadrilaterals
// and a stroke-drawn mark without strokes count as their whole rectangle.
[[nodiscard]] bool Hits(const quorin::pdfengine::PdfMark &mark, double x, double y, double t);

// The distance from the point p to the segment from a to b (to a when the segment has no length).
[[nodiscard]] double SegmentDistance(double px, double py, double ax, double ay, double bx, double by);

// Thins a freehand stroke: the first point stays, then every point at least tolerance (Manhattan
// distance) from the last one kept; a stroke that would keep only its first point keeps its last one too.
// points must not be empty.
[[nodiscard]] std::vector<QPointF> Simplify(const std::vector<QPointF> &points, double tolerance);

} // namespace lumivelle::reader::MarkGeometry
