#pragma once

#include "engine/PdfPageGeometry.h"
#include "engine/PdfPageSize.h"

#include <QPointF>

namespace lumivelle::reader {

// Where a page is shown: its visible box and own rotation, its size in points as the document displays
// it, the clockwise quarter turns the view adds, and the device-independent pixels per point.
struct PageMapping {
    quorin::pdfengine::PdfPageGeometry Geometry;
    quorin::pdfengine::PdfPageSize Size;
    int Rotation = 0;
    double Scale = 1;

    // PDF page space (points, origin bottom left) to view space (DIP, origin at the top-left corner of
    // the page as shown).
    [[nodiscard]] QPointF ToView(double x, double y) const;
    // The inverse of ToView.
    [[nodiscard]] quorin::pdfengine::PdfPoint ToPdf(double x, double y) const;
};

} // namespace lumivelle::reader
