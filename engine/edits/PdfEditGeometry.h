#pragma once

#include "engine/PdfPageGeometry.h"
#include "engine/PdfPageSize.h"
#include "engine/PdfRect.h"

#include <QString>

namespace quorin::pdfengine {

// An affine matrix as PDFium takes it: a point (x, y) maps to (A x + C y + E, B x + D y + F). Single
// precision, because PDFium stores page-object matrices that way; mapping is done in double.
struct PdfMatrix {
    float A = 1;
    float B = 0;
    float C = 0;
    float D = 1;
    float E = 0;
    float F = 0;

    friend bool operator==(const PdfMatrix &, const PdfMatrix &) = default;
};

// The geometry every page edit shares. Display space is the page as shown after its rotation, origin
// at the lower-left corner of the visible box, x right, y up; page space is the page's own user space.
namespace PdfEditGeometry {

// A PDFium rotation (0 to 3 clockwise quarter turns, or any integer) reduced to 0 to 3.
[[nodiscard]] int NormalizeTurns(int rotation) noexcept;

// The page as displayed: the box's width and height, swapped for an odd number of turns.
[[nodiscard]] PdfPageSize DisplaySize(const PdfRect &box, int turns) noexcept;

// Maps display space onto page space for a visible box (normalised, Left <= Right) shown with turns
// quarter turns (any integer; reduced modulo 4, a negative remainder maps like no turn).
[[nodiscard]] PdfMatrix DisplayToPage(const PdfRect &box, int turns) noexcept;

[[nodiscard]] PdfPoint Map(const PdfMatrix &m, double x, double y) noexcept;

// The rectangle spanned by the images of the corners (l, b) and (r, t); enough for the quarter-turn
// matrices, which keep rectangles axis-aligned.
[[nodiscard]] PdfRect MapRect(const PdfMatrix &m, double l, double b, double r, double t) noexcept;

// Whether the standard fonts (WinAnsi encoding) can show every unit of text: printable ASCII, U+00A0
// to U+00FF and the printable characters of WinAnsi's 0x80-0x9F row. Control characters, line feeds
// included, are not stampable; the empty text is.
[[nodiscard]] bool IsStampable(const QString &text) noexcept;

} // namespace PdfEditGeometry

} // namespace quorin::pdfengine
