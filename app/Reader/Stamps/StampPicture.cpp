/*
 * Loads a picture file into the bytes and pixel size that a stamp needs. The file passes a size
 * limit, a full read and a decode in turn, and is scaled down and encoded anew only when its
 * longer side is over MaxSide. A failure at any step ends in no picture.
 */
#include "app/Reader/Stamps/StampPicture.h"

#include "app/HandSignatures/PictureDecoding.h"
#include "engine/imaging/ImageCodec.h"
#include "engine/imaging/MitchellResampler.h"
#include "platform/core/Formatting.h"

#include <QFile>
#include <QImage>

#include <algorithm>

namespace lumivelle::reader {

std::optional<StampPicture> StampPicture::Read(const QString &path)
{
    QFile file(path);
    if (file.size() > MaxFileBytes || !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // readAll hands back what it got before an error, so a partial read shows only here.
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    const std::optional<QImage> image = signing::PictureDecoding::Decode(bytes);
    if (!image) {
        return std::nullopt;
    }
    const int longer = std::max(image->width(), image->height());
    if (longer <= MaxSide) {
        return StampPicture {bytes, image->width(), image->height()};
    }
    const double scale = double(MaxSide) / longer;
    // 3200 × 1000 pixels become 1600 × 500. The floor of 1 is for thin pictures: 4000 × 1 would
    // round to a height of 0.
    const int width = std::max(1, static_cast<int>(quorin::core::RoundHalfToEven(image->width() * scale)));
    const int height = std::max(1, static_cast<int>(quorin::core::RoundHalfToEven(image->height() * scale)));
    const QImage shrunk = quorin::pdfengine::imaging::MitchellResampler::Resize(*image, width, height);
    if (shrunk.isNull()) {
        return std::nullopt;
    }
    QByteArray png = quorin::pdfengine::imaging::ImageCodec::EncodePng(shrunk);
    if (png.isEmpty()) {
        return std::nullopt;
    }
    return StampPicture {std::move(png), width, height};
}

} // namespace lumivelle::reader
