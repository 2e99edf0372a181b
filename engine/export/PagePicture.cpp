/*
 * Works out how many pixels a page picture gets and renders the page at that size into a PNG.
 * PicturePixels turns points into pixels within the render limit, and its result is meant as the
 * size for PagePng.
 */
#include "engine/export/PagePicture.h"

#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "engine/imaging/ImageCodec.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorin::pdfengine::conversion::PdfExport {

namespace {

int Truncated(double pixels)
{
    if (!(pixels >= 1)) {
        return 1; // also NaN
    }
    return pixels >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(pixels);
}

} // namespace

PictureSize PicturePixels(const PdfPageSize &page, int dpi)
{
    // At 150 dpi a page of 612 by 792 points gives 1275 by 1650 pixels.
    PictureSize size {Truncated(dpi * page.Width / 72), Truncated(dpi * page.Height / 72)};
    // The product of two ints could overflow, so it is taken in double.
    const double area = static_cast<double>(size.Width) * size.Height;
    constexpr auto maxPixels = static_cast<double>(PdfDocument::MaxRenderPixels);
    if (area > maxPixels) {
        // Both sides are scaled, so the factor is a square root: four times the limit gives 0.5.
        const double s = std::sqrt(maxPixels / area);
        size.Width = Truncated(size.Width * s);
        size.Height = Truncated(size.Height * s);
    }
    return size;
}

QByteArray PagePng(const PdfDocument &document, int pageIndex, PictureSize size)
{
    // The QImage below only wraps these bytes, so they must outlive it.
    const QByteArray bgra = document.RenderBgra(pageIndex, size.Width, size.Height);
    // The page is rendered on opaque white, so its pixels are read as RGB and the PNG has no alpha.
    const QImage image(reinterpret_cast<const uchar *>(bgra.constData()), size.Width, size.Height,
        static_cast<qsizetype>(size.Width) * 4, QImage::Format_RGB32);
    QByteArray png = imaging::ImageCodec::EncodePng(image);
    if (png.isEmpty()) {
        throw PdfException(PdfError::WriteFailed, QStringLiteral("A page could not be encoded."));
    }
    return png;
}

} // namespace quorin::pdfengine::conversion::PdfExport
