#pragma once

#include "engine/PdfRect.h"
#include "engine/edits/PdfEditGeometry.h"

#include <QByteArray>

#include <QtGlobal>

// The arithmetic of redaction: how finely a page is rendered, which rectangles meet, and which pixels of
// a rendering or a picture lie under an area. Pure functions with no PDFium state, so they are tested
// on their own.
namespace quorin::pdfengine::RedactionGeometry {

// The most pixels one page rendering for redaction may have (400 MB of BGRA).
inline constexpr double MaxPixels = 100000000;

// A pixel rectangle, columns X0 <= x < X1 and rows Y0 <= y < Y1 counted from the top; empty when either
// range is.
struct PixelBox {
    int X0 = 0;
    int Y0 = 0;
    int X1 = 0;
    int Y1 = 0;

    [[nodiscard]] bool IsEmpty() const noexcept { return X0 >= X1 || Y0 >= Y1; }
    friend bool operator==(const PixelBox &, const PixelBox &) = default;
};

// Pixels per point for a page shown displayWidth x displayHeight points: 2, or less where 2 would pass
// MaxPixels, so that the rendering holds at most MaxPixels.
[[nodiscard]] double RedactScale(double displayWidth, double displayHeight) noexcept;

// The inverse of m; PdfException (InvalidFormat) "A page object cannot be measured." when it has none.
[[nodiscard]] PdfMatrix Invert(const PdfMatrix &m);

// Whether the interiors overlap: rectangles that only touch do not intersect. Both normalised.
[[nodiscard]] bool Intersects(const PdfRect &a, const PdfRect &b) noexcept;
// Whether inner lies wholly inside outer, edges included. Both normalised.
[[nodiscard]] bool Contains(const PdfRect &outer, const PdfRect &inner) noexcept;
// The part of rect inside box (possibly of negative size when they do not overlap).
[[nodiscard]] PdfRect Clip(const PdfRect &rect, const PdfRect &box) noexcept;

// The pixels of a width x height rendering at scale pixels per point that rect (page space) covers once
// mapped to display space by toDisplay; grow adds one pixel on every side. Clamped to the rendering.
[[nodiscard]] PixelBox PixelRect(const PdfMatrix &toDisplay, const PdfRect &rect, double scale, double displayHeight,
    int width, int height, bool grow);

// The pixels of a width x height picture under rect (page space), the picture placed by a matrix whose
// inverse is inverse (the picture's matrix maps the unit square onto the page, rows counted from the
// top of the picture); one pixel more on every side, clamped to the picture. A rect outside the picture
// gives an empty box.
[[nodiscard]] PixelBox PicturePixelRect(const PdfMatrix &inverse, const PdfRect &rect, int width, int height);

// Sets every pixel of box in a BGRA array of rows width x 4 bytes long to the opaque RGB of fill
// (red in bits 16-23, green 8-15, blue 0-7; the top byte is ignored). The box must lie inside the array.
void Paint(QByteArray &bgra, int width, const PixelBox &box, quint32 fill);

} // namespace quorin::pdfengine::RedactionGeometry
