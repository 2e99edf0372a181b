#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace lumivelle::signing::PictureDecoding {

// The most pixels a signature or stamp picture may have, checked from its header before it is decoded.
constexpr qint64 MaxPixels = 200'000'000;

// Decodes a picture in any format Qt reads, judged by its content rather than its name. None when the
// bytes are not a picture, its header claims no size or more than MaxPixels, or decoding fails.
[[nodiscard]] std::optional<QImage> Decode(const QByteArray &bytes);

// Decode, then resized with the Mitchell filter to width pixels wide, the height in proportion (at
// least 1).
[[nodiscard]] std::optional<QImage> DecodeToWidth(const QByteArray &bytes, int width);

// PNG bytes of the image as a data URL, which a QML Image shows without an image provider.
[[nodiscard]] QString DataUrl(const QImage &image);

} // namespace lumivelle::signing::PictureDecoding
