/*
 * Moves pixels between caller memory and PDFium bitmaps. For reading, a bitmap's format, buffer,
 * size and stride are checked once and its memory is wrapped as a QImage without copying. The
 * packed BGRA copy is built on that view, row by row, so a bitmap the view refuses gives an empty
 * array. For writing, the caller's BGRA buffer is wrapped as a PDFium bitmap and handed to an
 * image object.
 */
#include "engine/imaging/PdfBitmapPixels.h"

#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"
#include "engine/native/PdfiumHandles.h"

#include <cstring>

namespace quorin::pdfengine::imaging {

using native::Pdfium;

namespace {

// 0 stands for a format not handled here; ViewPixels turns it into no view.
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

// One row of a grey, BGR or BGRx/BGRA view into BGRA: grey spread over blue, green and red, alpha 255
// unless the source's fourth byte is alpha. A loop per layout keeps each one a tight copy.
void CopyRow(const uchar *row, uchar *out, int width, QImage::Format layout, bool keepAlpha)
{
    switch (layout) {
    case QImage::Format_Grayscale8:
        for (int x = 0; x < width; ++x, out += 4) {
            out[0] = out[1] = out[2] = row[x];
            out[3] = 255;
        }
        break;
    case QImage::Format_BGR888:
        for (int x = 0; x < width; ++x, row += 3, out += 4) {
            out[0] = row[0];
            out[1] = row[1];
            out[2] = row[2];
            out[3] = 255;
        }
        break;
    default:
        if (keepAlpha) {
            std::memcpy(out, row, static_cast<std::size_t>(width) * 4);
            break;
        }
        for (int x = 0; x < width; ++x, row += 4, out += 4) {
            out[0] = row[0];
            out[1] = row[1];
            out[2] = row[2];
            out[3] = 255;
        }
        break;
    }
}

} // namespace

bool SetBgra(
    native::FPDF_PAGE page, native::FPDF_PAGEOBJECT image, uchar *bgra, int width, int height, int stride, bool opaque)
{
    // The bitmap is laid over bgra itself, so the buffer must hold height rows of stride bytes and
    // outlive this call.
    const auto &pdfium = Pdfium::Functions();
    const native::BitmapHandle bitmap(
        pdfium.FPDFBitmap_CreateEx(width, height, opaque ? Pdfium::BitmapBgrx : Pdfium::BitmapBgra, bgra, stride));
    // A null page is allowed: PDFium then gets no page list and a count of 0.
    native::FPDF_PAGE pages[] = {page};
    return bitmap && pdfium.FPDFImageObj_SetBitmap(page ? pages : nullptr, page ? 1 : 0, image, bitmap.get()) != 0;
}

QByteArray ToBgra(native::FPDF_BITMAP bitmap, int width, int height)
{
    const std::optional<QImage> view = ViewPixels(bitmap, width, height);
    if (!view) {
        return {};
    }
    // The view is Format_RGB32 for BGRx and BGRA alike, so only the bitmap's own format tells
    // whether the fourth byte is alpha.
    const bool keepAlpha = Pdfium::Functions().FPDFBitmap_GetFormat(bitmap) == Pdfium::BitmapBgra;
    // Widened before multiplying: 30000 x 30000 x 4 is 3.6 billion bytes, more than an int holds.
    QByteArray pixels(static_cast<qsizetype>(width) * height * 4, Qt::Uninitialized);
    auto *out = reinterpret_cast<uchar *>(pixels.data());
    for (int y = 0; y < height; ++y, out += static_cast<qsizetype>(width) * 4) {
        CopyRow(view->constScanLine(y), out, width, view->format(), keepAlpha);
    }
    return pixels;
}

std::optional<QImage> ViewPixels(native::FPDF_BITMAP bitmap, int width, int height)
{
    const auto &pdfium = Pdfium::Functions();
    const int format = pdfium.FPDFBitmap_GetFormat(bitmap);
    const int bytes = BytesPerPixel(format);
    const auto *buffer = static_cast<const uchar *>(pdfium.FPDFBitmap_GetBuffer(bitmap));
    const int stride = pdfium.FPDFBitmap_GetStride(bitmap);
    // A size smaller than the bitmap is accepted and views its top left part. The stride must
    // cover a row: 5 BGR pixels need 15 bytes, so 16 passes and 12 does not.
    if (bytes == 0 || buffer == nullptr || width <= 0 || height <= 0 || width > pdfium.FPDFBitmap_GetWidth(bitmap)
        || height > pdfium.FPDFBitmap_GetHeight(bitmap) || stride < width * bytes) {
        return std::nullopt;
    }
    const QImage::Format layout = bytes == 1 ? QImage::Format_Grayscale8
        : bytes == 3                         ? QImage::Format_BGR888
                                             : QImage::Format_RGB32;
    // The QImage borrows PDFium's buffer, so the bitmap must stay alive while the view is read.
    return QImage(buffer, width, height, stride, layout);
}

} // namespace quorin::pdfengine::imaging
