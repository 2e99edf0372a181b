#include "engine/imaging/PdfBitmapPixels.h"

#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"
#include "engine/native/PdfiumHandles.h"

namespace quorin::pdfengine::imaging {

using native::Pdfium;

namespace {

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

} // namespace

bool SetBgra(native::FPDF_PAGE page, native::FPDF_PAGEOBJECT image, uchar *bgra, int width, int height, int stride)
{
    const auto &pdfium = Pdfium::Functions();
    const native::BitmapHandle bitmap(pdfium.FPDFBitmap_CreateEx(width, height, Pdfium::BitmapBgra, bgra, stride));
    native::FPDF_PAGE pages[] = {page};
    return bitmap && pdfium.FPDFImageObj_SetBitmap(page ? pages : nullptr, page ? 1 : 0, image, bitmap.get()) != 0;
}

QByteArray ToBgra(native::FPDF_BITMAP bitmap, int width, int height)
{
    const auto &pdfium = Pdfium::Functions();
    const int format = pdfium.FPDFBitmap_GetFormat(bitmap);
    const int bytes = BytesPerPixel(format);
    const auto *buffer = static_cast<const unsigned char *>(pdfium.FPDFBitmap_GetBuffer(bitmap));
    const int stride = pdfium.FPDFBitmap_GetStride(bitmap);
    if (bytes == 0 || buffer == nullptr || width <= 0 || height <= 0 || width > pdfium.FPDFBitmap_GetWidth(bitmap)
        || height > pdfium.FPDFBitmap_GetHeight(bitmap) || stride < width * bytes) {
        return {};
    }
    QByteArray pixels(static_cast<qsizetype>(width) * height * 4, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(pixels.data());
    for (int y = 0; y < height; ++y) {
        const unsigned char *row = buffer + static_cast<qsizetype>(y) * stride;
        for (int x = 0; x < width; ++x, out += 4) {
            const unsigned char *pixel = row + static_cast<qsizetype>(x) * bytes;
            if (bytes == 1) {
                out[0] = out[1] = out[2] = pixel[0];
            } else {
                out[0] = pixel[0];
                out[1] = pixel[1];
                out[2] = pixel[2];
            }
            out[3] = format == Pdfium::BitmapBgra ? pixel[3] : 255;
        }
    }
    return pixels;
}

} // namespace quorin::pdfengine::imaging
