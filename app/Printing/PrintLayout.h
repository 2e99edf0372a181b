#pragma once

#include "engine/PdfPageSize.h"

#include <QSize>

namespace lumivelle::printing {

// How a page is sized on the paper: as large as the printable area allows, keeping its proportions, or
// at its own size (72 points to the inch).
enum class PrintScale { Fit = 0, ActualSize = 1 };

// Where a page lands on the printable area, in device pixels from the area's top-left corner. X and Y
// are negative when the page is larger than the area (it is then cut equally on both sides, give or
// take a pixel); Width and Height are never below 1. Turned pages are printed a quarter turn clockwise,
// so that their long side runs along the area's long side.
struct PagePlacement {
    int X = 0;
    int Y = 0;
    int Width = 1;
    int Height = 1;
    bool Turned = false;

    [[nodiscard]] bool operator==(const PagePlacement &) const = default;
};

// The placement of pages on paper, shared by the printing path and the print preview so that the
// preview shows exactly what the printer gets. Pure functions; nothing here can fail.
namespace PrintLayout {

// A real number as a 32-bit integer: truncated toward zero, not-a-number as 0, saturated at the limits.
[[nodiscard]] int Truncate(double value);

// Places a page (points, as displayed) on a printable area of width x height device pixels at dpi,
// centred on the area. A landscape page on a portrait area (or the reverse) is turned; a square page or
// area counts as portrait.
[[nodiscard]] PagePlacement Place(
    quorin::pdfengine::PdfPageSize page, int width, int height, int dpi, PrintScale scale);

// The largest size of the page, turned or not, that fits the area; each side at least 1.
[[nodiscard]] QSize Fit(quorin::pdfengine::PdfPageSize page, int width, int height, bool turned);

} // namespace PrintLayout

} // namespace lumivelle::printing
