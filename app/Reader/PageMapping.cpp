/*
 * Maps points between page space and the view: ToView applies the page's own geometry, then the
 * view's turn, then the scale, and ToPdf undoes these in reverse order, so a change to one switch
 * needs its match in the other.
 */
#include "app/Reader/PageMapping.h"

namespace lumivelle::reader {

using quorin::pdfengine::PdfPoint;

QPointF PageMapping::ToView(double x, double y) const
{
    const PdfPoint d = Geometry.ToDisplay(x, y);
    const double w = Size.Width;
    const double h = Size.Height;
    switch (Rotation) {
    case 1:
        return QPointF(d.Y, d.X) * Scale;
    case 2:
        return QPointF(w - d.X, d.Y) * Scale;
    case 3:
        return QPointF(h - d.Y, w - d.X) * Scale;
    default:
        return QPointF(d.X, h - d.Y) * Scale;
    }
}

PdfPoint PageMapping::ToPdf(double x, double y) const
{
    // Scale must not be 0. For a turn of 1, ToView swapped the axes, so v and u swap back.
    const double u = x / Scale;
    const double v = y / Scale;
    const double w = Size.Width;
    const double h = Size.Height;
    switch (Rotation) {
    case 1:
        return Geometry.ToPage(v, u);
    case 2:
        return Geometry.ToPage(w - u, v);
    case 3:
        return Geometry.ToPage(w - v, h - u);
    default:
        return Geometry.ToPage(u, h - v);
    }
}

} // namespace lumivelle::reader
