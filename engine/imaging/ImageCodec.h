#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace quorin::pdfengine::imaging {

// How the pixels of a foreign buffer (a PDFium bitmap) are laid out, one row after another.
enum class PixelLayout {
    Gray8, // one byte a pixel
    Bgr24, // blue, green, red
    Bgrx32, // blue, green, red and an unused byte
    Bgra32, // blue, green, red, alpha (not premultiplied)
};

// The engine's picture work: decoding, BGRA conversions and PNG/JPEG encoding. Images are handed out
// as QImage::Format_ARGB32, which on this little-endian platform holds each pixel as the bytes blue,
// green, red, alpha with alpha not premultiplied: the layout PDFium reads and writes.
namespace ImageCodec {

// Decodes a picture in any format Qt reads (PNG, JPEG, GIF, BMP, TIFF, WebP, ...); none when the
// bytes are not a picture Qt can read.
[[nodiscard]] std::optional<QImage> Decode(const QByteArray &data);

// Copies a foreign pixel buffer into a new image. Gray is spread over blue, green and red; alpha is
// kept from Bgra32 and 255 otherwise. stride is the distance between rows in bytes.
[[nodiscard]] QImage FromPixels(const uchar *pixels, int width, int height, qsizetype stride, PixelLayout layout);

// The pixels of an image as tightly packed BGRA rows (width x 4 bytes, top row first), alpha not
// premultiplied.
[[nodiscard]] QByteArray ToBgra(const QImage &image);

// PNG bytes of the image; empty when encoding fails.
[[nodiscard]] QByteArray EncodePng(const QImage &image);

// JPEG bytes of the image at quality 0 to 100 (clamped), with Huffman tables optimised for the picture:
// a grey image (QImage::Format_Grayscale8) as one grey component, anything else as colour with its
// chroma at half resolution both ways (4:2:0). Transparency is flattened onto white, as a JPEG has no
// alpha. Empty when encoding fails.
[[nodiscard]] QByteArray EncodeJpeg(const QImage &image, int quality);

// WebP bytes of the image at quality 0 to 100 (clamped); empty when encoding fails.
[[nodiscard]] QByteArray EncodeWebp(const QImage &image, int quality);

} // namespace ImageCodec

} // namespace quorin::pdfengine::imaging
