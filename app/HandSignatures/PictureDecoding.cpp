/*
 * Turns picture bytes into an image and an image into a data URL. DecodeToWidth goes through
 * Decode, so it resizes an image that has already passed the header's size check and been read in
 * full. A failure comes back as an empty optional or an empty string.
 */
#include "app/HandSignatures/PictureDecoding.h"

#include "engine/imaging/ImageCodec.h"
#include "engine/imaging/MitchellResampler.h"

#include <QBuffer>
#include <QImageReader>

#include <cmath>

namespace lumivelle::signing::PictureDecoding {

std::optional<QImage> Decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true); // a text file named .png is not a picture
    if (!reader.canRead()) {
        return std::nullopt;
    }
    const QSize size = reader.size();
    // The product is taken in 64 bits because two int sides can overflow an int: 50,000 x 50,000
    // is 2,500,000,000.
    if (size.width() <= 0 || size.height() <= 0 || qint64(size.width()) * size.height() > MaxPixels) {
        return std::nullopt;
    }
    // The size was checked against our own cap, which is above Qt's default allocation limit.
    reader.setAllocationLimit(static_cast<int>(MaxPixels * 4 / (1024 * 1024)) + 1);
    QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        return std::nullopt;
    }
    return image;
}

std::optional<QImage> DecodeToWidth(const QByteArray &bytes, int width)
{
    const std::optional<QImage> image = Decode(bytes);
    if (!image) {
        return std::nullopt;
    }
    // A 1200 x 400 picture at width 480 gets height 160. A 5000 x 2 one works out at 0.192, which
    // rounds to 0 and is raised to 1.
    const int height = std::max(1, static_cast<int>(std::lround(double(width) * image->height() / image->width())));
    QImage scaled = quorin::pdfengine::imaging::MitchellResampler::Resize(*image, width, height);
    if (scaled.isNull()) {
        return std::nullopt;
    }
    return scaled;
}

QString DataUrl(const QImage &image)
{
    const QByteArray png = quorin::pdfengine::imaging::ImageCodec::EncodePng(image);
    return png.isEmpty() ? QString() : QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

} // namespace lumivelle::signing::PictureDecoding
