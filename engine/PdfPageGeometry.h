#pragma once

#include <QString>

namespace quorin::pdfengine {

// A point in points; which space it lies in is said by whoever hands it out.
struct PdfPoint {
    double X = 0;
    double Y = 0;

    [[nodiscard]] bool operator==(const PdfPoint &other) const noexcept;
};

// How a page is shown: its visible box in page space (lower-left corner and extent, before rotation)
// and the clockwise quarter turns applied for display. Display space has its origin at the lower-left
// corner of the box as seen on screen, x to the right and y up; its extent is Width x Height for an
// even number of turns and Height x Width for an odd one.
struct PdfPageGeometry {
    int Turns = 0; // 0 to 3 as the engine delivers it; any value other than 1, 2 or 3 maps like 0
    double Left = 0;
    double Bottom = 0;
    double Width = 0;
    double Height = 0;

    // An unrotated page whose visible box starts at the origin.
    [[nodiscard]] static PdfPageGeometry Plain(double width, double height);

    [[nodiscard]] PdfPoint ToPage(double x, double y) const noexcept;
    [[nodiscard]] PdfPoint ToDisplay(double x, double y) const noexcept;

    [[nodiscard]] bool operator==(const PdfPageGeometry &other) const noexcept;
    [[nodiscard]] QString ToString() const;
};

} // namespace quorin::pdfengine
