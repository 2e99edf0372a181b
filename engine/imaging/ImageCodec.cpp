#include "engine/imaging/ImageCodec.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace quorin::pdfengine::imaging {

namespace {

constexpr QImage::Format bgraFormat = QImage::Format_ARGB32;

// optimized asks for an encoding made for the picture (JPEG's own Huffman tables), where the format has one.
QByteArray Encode(const QImage &image, const char *format, int quality, bool optimized = false)
{
    if (image.isNull()) {
        return {};
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setOptimizedWrite(optimized);
    if (!writer.write(image)) {
        return {};
    }
    return bytes;
}

// One row of a foreign buffer into BGRA pixels.
void ConvertRow(const uchar *source, uchar *target, int width, PixelLayout layout)
{
    for (int x = 0; x < width; ++x) {
        uchar *pixel = target + static_cast<qsizetype>(x) * 4;
        switch (layout) {
        case PixelLayout::Gray8:
            pixel[0] = pixel[1] = pixel[2] = source[x];
            pixel[3] = 255;
            break;
        case PixelLayout::Bgr24:
            std::memcpy(pixel, source + static_cast<qsizetype>(x) * 3, 3);
            pixel[3] = 255;
            break;
        case PixelLayout::Bgrx32:
            std::memcpy(pixel, source + static_cast<qsizetype>(x) * 4, 3);
            pixel[3] = 255;
            break;
        case PixelLayout::Bgra32:
            std::memcpy(pixel, source + static_cast<qsizetype>(x) * 4, 4);
            break;
        }
    }
}

// Whether the image is 32-bit blue, green, red, alpha (or unused) with every pixel opaque, so that
// flattening it onto white would change no byte.
bool IsOpaqueBgra(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
        return true;
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        for (int y = 0; y < image.height(); ++y) {
            const uchar *pixel = image.constScanLine(y);
            const uchar *end = pixel + static_cast<qsizetype>(image.width()) * 4;
            for (; pixel != end; pixel += 4) {
                if (pixel[3] != 255) {
                    return false;
                }
            }
        }
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<QImage> ImageCodec::Decode(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true); // a camera's orientation tag turns the picture as viewers show it
    QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    return image.convertToFormat(bgraFormat);
}

QImage ImageCodec::FromPixels(const uchar *pixels, int width, int height, qsizetype stride, PixelLayout layout)
{
    QImage image(width, height, bgraFormat);
    if (image.isNull()) {
        return image;
    }
    for (int y = 0; y < height; ++y) {
        ConvertRow(pixels + y * stride, image.scanLine(y), width, layout);
    }
    return image;
}

QByteArray ImageCodec::ToBgra(const QImage &image)
{
    const QImage bgra = image.convertToFormat(bgraFormat);
    const qsizetype rowBytes = static_cast<qsizetype>(bgra.width()) * 4;
    QByteArray bytes(rowBytes * bgra.height(), Qt::Uninitialized);
    for (int y = 0; y < bgra.height(); ++y) {
        std::memcpy(bytes.data() + y * rowBytes, bgra.constScanLine(y), static_cast<std::size_t>(rowBytes));
    }
    return bytes;
}

QByteArray ImageCodec::EncodePng(const QImage &image)
{
    return Encode(image, "png", -1);
}

QByteArray ImageCodec::EncodeJpeg(const QImage &image, int quality)
{
    if (image.isNull()) {
        return {};
    }
    // Huffman tables made for the picture instead of the standard ones: the same pixels in fewer bytes.
    const auto encode
        = [quality](const QImage &pixels) { return Encode(pixels, "jpeg", std::clamp(quality, 0, 100), true); };
    if (image.format() == QImage::Format_Grayscale8) { // one component, no colour to store
        return encode(image);
    }
    if (IsOpaqueBgra(image)) { // nothing to flatten: the same pixels, read in place
        QImage pixels(image.constBits(), image.width(), image.height(), image.bytesPerLine(), QImage::Format_RGB32);
        pixels.setDotsPerMeterX(image.dotsPerMeterX()); // the resolution goes into the file
        pixels.setDotsPerMeterY(image.dotsPerMeterY());
        return encode(pixels);
    }
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.setDotsPerMeterX(image.dotsPerMeterX());
    opaque.setDotsPerMeterY(image.dotsPerMeterY());
    opaque.fill(Qt::white);
    {
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }
    return encode(opaque);
}

QByteArray ImageCodec::EncodeWebp(const QImage &image, int quality)
{
    return Encode(image, "webp", std::clamp(quality, 0, 100));
}

} // namespace quorin::pdfengine::imaging
