#include "app/Printing/PrintLayout.h"

#include "platform/core/Formatting.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace lumivelle::printing::PrintLayout {

using quorin::pdfengine::PdfPageSize;

int Truncate(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483648.0) {
        return std::numeric_limits<int>::max();
    }
    if (value < -2147483648.0) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value); // truncates toward zero
}

namespace {

// The page's sides as they will lie on the paper.
std::pair<double, double> Sides(PdfPageSize page, bool turned)
{
    return turned ? std::pair {page.Height, page.Width} : std::pair {page.Width, page.Height};
}

} // namespace

PagePlacement Place(PdfPageSize page, int width, int height, int dpi, PrintScale scale)
{
    const bool pageLandscape = page.Width > page.Height;
    const bool areaLandscape = width > height;
    PagePlacement placement;
    placement.Turned = pageLandscape != areaLandscape;
    if (scale == PrintScale::ActualSize) {
        const auto [pw, ph] = Sides(page, placement.Turned);
        // The division by 72 comes first, as the printer driver's own arithmetic does.
        placement.Width = std::max(1, Truncate(quorin::core::RoundHalfToEven(pw / 72 * dpi)));
        placement.Height = std::max(1, Truncate(quorin::core::RoundHalfToEven(ph / 72 * dpi)));
    } else {
        const QSize fitted = Fit(page, width, height, placement.Turned);
        placement.Width = fitted.width();
        placement.Height = fitted.height();
    }
    // Centred on the printable area, not on the sheet; an odd remainder goes to the right or bottom.
    placement.X = (width - placement.Width) / 2;
    placement.Y = (height - placement.Height) / 2;
    return placement;
}

QSize Fit(PdfPageSize page, int width, int height, bool turned)
{
    const auto [pw, ph] = Sides(page, turned);
    const double byWidth = width / pw;
    const double byHeight = height / ph;
    const double scale = std::isnan(byWidth) || std::isnan(byHeight) ? std::nan("") : std::min(byWidth, byHeight);
    return {std::max(1, Truncate(std::floor(pw * scale))), std::max(1, Truncate(std::floor(ph * scale)))};
}

} // namespace lumivelle::printing::PrintLayout
