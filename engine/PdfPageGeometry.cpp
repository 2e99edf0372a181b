/*
 * Converts points between page space and the rotated display space, and compares and prints
 * geometries. ToPage and ToDisplay undo each other for the same Turns, so a change to one case
 * needs the matching change in the other.
 */
#include "engine/PdfPageGeometry.h"

#include "engine/PdfRecordText_p.h"

namespace quorin::pdfengine {

using detail::NumberText;
using detail::RecordText;
using detail::SameValue;

bool PdfPoint::operator==(const PdfPoint &other) const noexcept
{
    return SameValue(X, other.X) && SameValue(Y, other.Y);
}

PdfPageGeometry PdfPageGeometry::Plain(double width, double height)
{
    return PdfPageGeometry{0, 0, 0, width, height};
}

// Turns outside 1 to 3 are deliberately not reduced modulo 4: the engine only delivers 0 to 3, and a
// caller's stray value is shown unrotated rather than guessed at.
PdfPoint PdfPageGeometry::ToPage(double x, double y) const noexcept
{
    // Inverse of ToDisplay. With Turns 1, Left 10, Bottom 20 and Width 100, display (30, 80) gives
    // page (10 + 100 - 80, 20 + 30) = (30, 50).
    switch (Turns) {
    case 1:
        return {Left + Width - y, Bottom + x};
    case 2:
        return {Left + Width - x, Bottom + Height - y};
    case 3:
        return {Left + y, Bottom + Height - x};
    default:
        return {Left + x, Bottom + y};
    }
}

PdfPoint PdfPageGeometry::ToDisplay(double x, double y) const noexcept
{
    // With the same box, page (30, 50) gives display (50 - 20, 10 + 100 - 30) = (30, 80).
    switch (Turns) {
    case 1:
        return {y - Bottom, Left + Width - x};
    case 2:
        return {Left + Width - x, Bottom + Height - y};
    case 3:
        return {Bottom + Height - y, x - Left};
    default:
        return {x - Left, y - Bottom};
    }
}

bool PdfPageGeometry::operator==(const PdfPageGeometry &other) const noexcept
{
    // Turns are compared as stored: 0 and 4 map points alike but are not equal.
    return Turns == other.Turns && SameValue(Left, other.Left) && SameValue(Bottom, other.Bottom)
        && SameValue(Width, other.Width) && SameValue(Height, other.Height);
}

QString PdfPageGeometry::ToString() const
{
    return RecordText("PdfPageGeometry", {{"Turns", QString::number(Turns)},
                                          {"Left", NumberText(Left)},
                                          {"Bottom", NumberText(Bottom)},
                                          {"Width", NumberText(Width)},
                                          {"Height", NumberText(Height)}});
}

} // namespace quorin::pdfengine
