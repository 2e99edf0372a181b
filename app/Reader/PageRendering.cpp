/*
 * Works out the pixel sizes for page renders and decides when an existing image is close enough to
 * keep. Sizes computed from doubles pass through Saturated before they become integers, and
 * FittedPixels ends in Capped so that a large box cannot ask for too many pixels.
 */
#include "app/Reader/PageRendering.h"

#include "engine/worker/PageImage.h"
#include "platform/core/Formatting.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace lumivelle::reader::PageRendering {

namespace {

int Saturated(double value)
{
    // std::clamp lets NaN through, and casting that to int is undefined.
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<int>(
        std::clamp(value, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

} // namespace

int DevicePixels(double dip, double renderScaling)
{
    return std::max(1, Saturated(quorin::core::RoundHalfToEven(dip * renderScaling)));
}

QSize Capped(QSize pixels)
{
    // Widened before multiplying, since 50,000 x 50,000 overflows an int.
    const qint64 area = qint64(pixels.width()) * pixels.height();
    if (area <= MaxPixels) {
        return pixels;
    }
    // The square root spreads the cut over both sides: 20,000 x 20,000 is four times the limit, so
    // f is 0.5 and the result 10,000 x 10,000.
    const double f = std::sqrt(double(MaxPixels) / double(area));
    return {std::max(1, int(pixels.width() * f)), std::max(1, int(pixels.height() * f))};
}

bool NeedsRender(int imageWidth, int imageTurns, int targetWidth, int rotation)
{
    if (imageTurns < 0 || imageTurns != rotation) {
        return true;
    }
    return std::abs(imageWidth - targetWidth) > std::max(2.0, targetWidth * 0.08);
}

QSize FittedPixels(quorin::pdfengine::PdfPageSize size, int width, int height, int quarterTurns)
{
    const bool turned = quarterTurns % 2 != 0;
    const double dw = turned ? size.Height : size.Width;
    const double dh = turned ? size.Width : size.Height;
    // The tighter side decides: 600 x 800 in a box of 300 x 300 gives 0.375, so 225 x 300.
    const double scale = std::min(width / dw, height / dh);
    return Capped({std::max(1, Saturated(std::floor(dw * scale))), std::max(1, Saturated(std::floor(dh * scale)))});
}

QImage ToBitmap(QByteArray pixels, int width, int height)
{
    return quorin::pdfengine::worker::PageImage::FromBgra(std::move(pixels), width, height);
}

} // namespace lumivelle::reader::PageRendering
