/*
 * Turns the pixels of a PDFium bitmap into a tightly packed BGRA array. ToBgra checks the bitmap's
 * format, buffer, size and stride first, then walks it row by row and hands each pixel to
 * CopyPixel.
 */
#include "engine/imaging/PdfiumPixels.h"

#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"

#include <cstdint>

namespace quorin::pdfengine::imaging {

using native::Pdfium;

namespace {

// Zero marks a format that cannot be copied; ToBgra turns it into an empty result.
int BytesPerPixel(int format)
{
    switch (format) {
    case Pdfium::BitmapGray:
        return 1;
    case Pdfium::BitmapBgr:
        return 3;
    case Pdfium::BitmapBgrx:
    case Pdfium::BitmapBgra:
        return 4;
    default:
        return 0;
    }
}

// Writes all four target bytes for each format, which the uninitialised array in ToBgra relies on.
// The fourth byte of BGRx carries no alpha, so it is replaced by 255.
void CopyPixel(const std::uint8_t *source, int format, std::uint8_t *target)
{
    if (format == Pdfium::BitmapGray) {
        target[0] = target[1] = target[2] = source[0];
    } else {
        target[0] = source[0];
        target[1] = source[1];
        target[2] = source[2];
    }
    target[3] = format == Pdfium::BitmapBgra ? source[3] : 255;
}

} // namespace

QByteArray ToBgra(native::FPDF_BITMAP bitmap, int width, int height)
{
    const auto &pdfium = Pdfium::Functions();
    const int format = pdfium.FPDFBitmap_GetFormat(bitmap);
    const int bytesPerPixel = BytesPerPixel(format);
    const auto *buffer = static_cast<const std::uint8_t *>(pdfium.FPDFBitmap_GetBuffer(bitmap));
    const int stride = pdfium.FPDFBitmap_GetStride(bitmap);
    // The caller's size comes from the picture's dictionary; the decoded bitmap is what we may read.
    if (bytesPerPixel == 0 || buffer == nullptr || width <= 0 || height <= 0
        || pdfium.FPDFBitmap_GetWidth(bitmap) < width || pdfium.FPDFBitmap_GetHeight(bitmap) < height
        || qint64(stride) < qint64(width) * bytesPerPixel) {
        return {};
    }
    // Widening before multiplying keeps the byte count out of int arithmetic.
    QByteArray pixels(qsizetype(width) * height * 4, Qt::Uninitialized);
    auto *target = reinterpret_cast<std::uint8_t *>(pixels.data());
    for (int row = 0; row < height; ++row) {
        // Source rows may be padded, so each starts at its own stride multiple: 3 BGR pixels take
        // 9 bytes, though the stride may be 12. The target has no padding and simply runs on.
        const std::uint8_t *source = buffer + static_cast<std::ptrdiff_t>(row) * stride;
        for (int column = 0; column < width; ++column) {
            CopyPixel(source, format, target);
            source += bytesPerPixel;
            target += 4;
        }
    }
    return pixels;
}

} // namespace quorin::pdfengine::imaging
