#pragma once

#include <QString>

namespace quorin::pdfengine {

// A rectangle in PDF page space, in points, origin at the lower left, y up. The corners are kept as
// given: a rectangle built with swapped corners has a negative width or height.
struct PdfRect {
    double Left = 0;
    double Bottom = 0;
    double Right = 0;
    double Top = 0;

    [[nodiscard]] double Width() const noexcept { return Right - Left; }
    [[nodiscard]] double Height() const noexcept { return Top - Bottom; }
    // The same rectangle with Left <= Right and Bottom <= Top.
    [[nodiscard]] PdfRect Normalized() const noexcept;

    [[nodiscard]] bool operator==(const PdfRect &other) const noexcept;
    [[nodiscard]] QString ToString() const;
};

} // namespace quorin::pdfengine
