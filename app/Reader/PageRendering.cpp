#include "app/Reader/PageRendering.h"

#include "platform/core/Errors.h"
#include "platform/core/Formatting.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

namespace lumivelle::reader::PageRendering {

namespace {

int Saturated(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<int>(
        std::clamp(value, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// The image's cleanup function: the last reference to the worker's buffer goes with the image.
void ReleaseBuffer(void *buffer)
{
    delete static_cast<QByteArray *>(buffer);
}

} // namespace

int DevicePixels(double dip, double renderScaling)
{
    return std::max(1, Saturated(quorin::core::RoundHalfToEven(dip * renderScaling)));
}

QSize Capped(QSize pixels)
{
    const qint64 area = qint64(pixels.width()) * pixels.height();
    if (area <= MaxPixels) {
        return pixels;
    }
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
    const double scale = std::min(width / dw, height / dh);
    return Capped({std::max(1, Saturated(std::floor(dw * scale))), std::max(1, Saturated(std::floor(dh * scale)))});
}

QImage ToBitmap(QByteArray pixels, int width, int height)
{
    if (width <= 0 || height <= 0 || pixels.size() != qsizetype(width) * height * 4) {
        throw quorin::core::ArgumentException(
            QStringLiteral("The page pixels do not match the image size."), QStringLiteral("pixels"));
    }
    auto owned = std::make_unique<QByteArray>(std::move(pixels));
    // QImage's ARGB32 is one 32-bit word per pixel, which on a little-endian machine is the byte order
    // blue, green, red, alpha: the worker's layout, so the image reads the buffer as it is.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    // The read-only constructor: the image never writes into the shared buffer; a writer gets a copy.
    QImage image(reinterpret_cast<const uchar *>(owned->constData()), width, height, qsizetype(width) * 4,
        QImage::Format_ARGB32_Premultiplied, ReleaseBuffer, owned.get());
    if (image.isNull()) {
        throw std::bad_alloc();
    }
    owned.release(); // the image's cleanup function owns it now
    return image;
}

} // namespace lumivelle::reader::PageRendering
