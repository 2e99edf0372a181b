#pragma once

#include "engine/PdfPageGeometry.h"
#include "engine/marks/PdfMark.h"

#include <functional>
#include <optional>

namespace lumivelle::signing {
struct HandSignature;
}
namespace lumivelle::reader {
struct StampChoice;
struct StampPicture;
} // namespace lumivelle::reader

namespace lumivelle::reader::SignaturePlacement {

// Turns a point of the page as shown (DIP, origin top left) into PDF page space.
using ToPdfPoint = std::function<quorin::pdfengine::PdfPoint(double x, double y)>;

// Where a click at (x, y) puts things, hanging down and to the right of the click. scale is DIP per point
// (zoom × 96 / 72); page and author go into the new mark. The page's displayed size (DIP; 0 when unknown)
// keeps a drawing on the page.
struct Click {
    int Page = 0;
    double X = 0;
    double Y = 0;
    double Scale = 1;
    QString Author;
    double PageWidth = 0;
    double PageHeight = 0;
};

// A signature's mark: a typed one is a text box in the handwriting family at 26 points; a picture fits
// 170 points wide and at most 96 high; a drawing fits 170 × 64 points as ink whose width follows its
// size, a one-point stroke becoming a short dash so that it stays visible; a drawing that would run past
// the page's right or bottom edge moves left or up until it lies on the page. None for a drawing without a
// stroke of a whole point.
[[nodiscard]] std::optional<quorin::pdfengine::PdfMark> ForSignature(
    const signing::HandSignature &signature, const Click &click, const ToPdfPoint &toPdf);

// The template of a ready-made stamp: its word in the current language, bold 18-point sans, in its colour
// with a frame of the same colour.
[[nodiscard]] quorin::pdfengine::PdfMark ReadyMadeStamp(const StampChoice &choice);
// The template of a picture stamp, which holds the picture's pixel size in Right and Top until placed.
[[nodiscard]] quorin::pdfengine::PdfMark PictureStamp(const StampPicture &picture);

// A copy of a stamp's template placed at the click: a picture stamp (its pixel size held in Right and Top)
// fitted into 180 × 120 points keeping its proportions, a text stamp anchored by its top-left corner.
[[nodiscard]] quorin::pdfengine::PdfMark ForStamp(
    const quorin::pdfengine::PdfMark &stamp, const Click &click, const ToPdfPoint &toPdf);

} // namespace lumivelle::reader::SignaturePlacement
