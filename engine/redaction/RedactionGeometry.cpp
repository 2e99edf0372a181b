/*
 * Turns areas in page space into pixel boxes and paints them. Page renderings and pictures share
 * one path: a matrix maps the area's corners, and the result is scaled, flipped to rows counted
 * from the top and clamped to the bitmap. Painting checks no bounds itself, so it relies on that
 * clamping. No state is kept between calls.
 */
#include "engine/redaction/RedactionGeometry.h"

#include "engine/PdfException.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace quorin::pdfengine::RedactionGeometry {

namespace {

constexpr double preferredScale = 2;
// Below this a matrix flattens everything onto a line: nothing can be mapped back through it.
constexpr double singularDeterminant = 1e-12;

// A pixel coordinate clamped into [0, limit]; NaN clamps to 0.
int ClampedPixel(double value, int limit)
{
    if (!(value > 0)) {
        return 0;
    }
    // Compared before the cast, because converting a double beyond int's range is undefined.
    return value >= double(limit) ? limit : static_cast<int>(value);
}

// The pixels under rect once mapped by m, x scaled by scaleX and y (flipped at top) by scaleY, grown by
// g pixels on every side and clamped to width x height.
PixelBox Span(
    const PdfMatrix &m, const PdfRect &rect, double scaleX, double scaleY, double top, int width, int height, double g)
{
    // All four corners are mapped, since a turn or skew can make any of them the extreme one.
    const std::array<PdfPoint, 4> corners
        = {PdfEditGeometry::Map(m, rect.Left, rect.Bottom), PdfEditGeometry::Map(m, rect.Right, rect.Bottom),
            PdfEditGeometry::Map(m, rect.Left, rect.Top), PdfEditGeometry::Map(m, rect.Right, rect.Top)};
    const auto [minX, maxX] = std::minmax({corners[0].X, corners[1].X, corners[2].X, corners[3].X});
    const auto [minY, maxY] = std::minmax({corners[0].Y, corners[1].Y, corners[2].Y, corners[3].Y});
    // The largest y gives the first row. With an identity matrix, scale 2 and top 800, x 100 to
    // 150 and y 700 to 720 give columns 200 to 300 and rows 160 to 200 before g is added.
    return PixelBox {.X0 = ClampedPixel(std::floor(minX * scaleX) - g, width),
        .Y0 = ClampedPixel(std::floor((top - maxY) * scaleY) - g, height),
        .X1 = ClampedPixel(std::ceil(maxX * scaleX) + g, width),
        .Y1 = ClampedPixel(std::ceil((top - minY) * scaleY) + g, height)};
}

} // namespace

double RedactScale(double displayWidth, double displayHeight) noexcept
{
    const double area = displayWidth * displayHeight;
    if (!(area > 0) || (preferredScale * displayWidth) * (preferredScale * displayHeight) <= MaxPixels) {
        return preferredScale;
    }
    // Pixels grow with the square of the scale: 10000 x 10000 points would need 400 million at 2,
    // so they get 1.
    return std::sqrt(MaxPixels / area);
}

PdfMatrix Invert(const PdfMatrix &m)
{
    const double a = m.A;
    const double b = m.B;
    const double c = m.C;
    const double d = m.D;
    const double det = a * d - b * c;
    // Negated so that a NaN determinant is refused too.
    if (!(std::abs(det) >= singularDeterminant)) {
        throw PdfException(PdfError::InvalidFormat, QStringLiteral("A page object cannot be measured."));
    }
    const double ia = d / det;
    const double ib = -b / det;
    const double ic = -c / det;
    const double id = a / det;
    // The offset is undone through the inverted linear part: A 2, D 4, E 10, F 20 invert to 0.5,
    // 0.25, -5, -5.
    return PdfMatrix {.A = static_cast<float>(ia),
        .B = static_cast<float>(ib),
        .C = static_cast<float>(ic),
        .D = static_cast<float>(id),
        .E = static_cast<float>(-(ia * m.E + ic * m.F)),
        .F = static_cast<float>(-(id * m.F + ib * m.E))};
}

bool Intersects(const PdfRect &a, const PdfRect &b) noexcept
{
    // A rect of zero width strictly inside the other still counts as meeting it.
    return b.Right > a.Left && a.Right > b.Left && b.Top > a.Bottom && a.Top > b.Bottom;
}

bool Contains(const PdfRect &outer, const PdfRect &inner) noexcept
{
    return inner.Left >= outer.Left && outer.Right >= inner.Right && inner.Bottom >= outer.Bottom
        && outer.Top >= inner.Top;
}

PdfRect Clip(const PdfRect &rect, const PdfRect &box) noexcept
{
    return PdfRect {std::max(rect.Left, box.Left), std::max(rect.Bottom, box.Bottom), std::min(rect.Right, box.Right),
        std::min(rect.Top, box.Top)};
}

PixelBox PixelRect(const PdfMatrix &toDisplay, const PdfRect &rect, double scale, double displayHeight, int width,
    int height, bool grow)
{
    return Span(toDisplay, rect, scale, scale, displayHeight, width, height, grow ? 1 : 0);
}

PixelBox PicturePixelRect(const PdfMatrix &inverse, const PdfRect &rect, int width, int height)
{
    // The unit square is 1 high, hence top 1, and each axis scales by its own pixel count.
    return Span(inverse, rect, width, height, 1, width, height, 1);
}

void Paint(QByteArray &bgra, int width, const PixelBox &box, quint32 fill)
{
    if (box.IsEmpty()) {
        return;
    }
    // Bytes run blue, green, red, alpha: fill 0xFF8000 is stored as 00 80 FF FF.
    const std::array<char, 4> pixel = {static_cast<char>(fill & 0xFF), static_cast<char>((fill >> 8) & 0xFF),
        static_cast<char>((fill >> 16) & 0xFF), static_cast<char>(0xFF)};
    char *data = bgra.data();
    for (int y = box.Y0; y < box.Y1; ++y) {
        char *row = data + (qsizetype(y) * width + box.X0) * 4;
        for (int x = box.X0; x < box.X1; ++x, row += 4) {
            std::memcpy(row, pixel.data(), pixel.size());
        }
    }
}

} // namespace quorin::pdfengine::RedactionGeometry
