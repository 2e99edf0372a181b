// Pictures in redaction: painting the covered pixels of a picture in its own data, and putting back
// what removed objects showed around the areas as pictures cut from the page's rendering.

#include "engine/redaction/Redaction_p.h"

#include "engine/PdfException.h"
#include "engine/creation/PdfCreator.h"
#include "engine/imaging/ImageCodec.h"
#include "engine/imaging/PdfBitmapPixels.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"
#include "engine/native/PdfiumHandles.h"

#include <QImage>

#include <array>
#include <cstring>

namespace quorin::pdfengine::redaction {

using native::Pdfium;
using RedactionGeometry::PixelBox;

namespace {

constexpr int repaintedJpegQuality = 92;

// The picture's own pixels (without its mask) as BGRA with their size; empty when PDFium cannot give
// them or they are larger than a page rendering may be.
struct PicturePixels {
    QByteArray Bgra;
    int Width = 0;
    int Height = 0;
};

PicturePixels ReadPicture(native::FPDF_PAGEOBJECT image)
{
    const auto &pdfium = Pdfium::Functions();
    const native::BitmapHandle bitmap(pdfium.FPDFImageObj_GetBitmap(image));
    if (!bitmap) {
        return {};
    }
    const int width = pdfium.FPDFBitmap_GetWidth(bitmap.get());
    const int height = pdfium.FPDFBitmap_GetHeight(bitmap.get());
    if (width <= 0 || height <= 0 || double(width) * height > RedactionGeometry::MaxPixels) {
        return {};
    }
    return PicturePixels {.Bgra = imaging::ToBgra(bitmap.get(), width, height), .Width = width, .Height = height};
}

bool IsOpaque(const QByteArray &bgra)
{
    for (qsizetype at = 3; at < bgra.size(); at += 4) {
        if (quint8(bgra[at]) != 255) {
            return false;
        }
    }
    return true;
}

// Whether the picture's data is a JPEG: DCTDecode is its only filter.
bool IsJpeg(native::FPDF_PAGEOBJECT image)
{
    const auto &pdfium = Pdfium::Functions();
    constexpr QByteArrayView dct("DCTDecode");
    std::array<char, dct.size() + 1> name {};
    return pdfium.FPDFImageObj_GetImageFilterCount(image) == 1
        && pdfium.FPDFImageObj_GetImageFilter(image, 0, name.data(), name.size()) == name.size()
        && QByteArrayView(name.data()) == dct;
}

// Stores painted pixels as the picture's data. A photograph that was a JPEG stays one, at high quality:
// as plain pixels a partly painted photograph would take many times the room. Other pictures keep their
// pixels, without a soft mask when every pixel is opaque.
bool StorePainted(native::FPDF_PAGE page, native::FPDF_PAGEOBJECT image, PicturePixels &picture)
{
    const bool opaque = IsOpaque(picture.Bgra);
    if (opaque && IsJpeg(image)) {
        const QImage painted(reinterpret_cast<const uchar *>(picture.Bgra.constData()), picture.Width, picture.Height,
            qsizetype(picture.Width) * 4, QImage::Format_ARGB32);
        const QByteArray jpeg = imaging::ImageCodec::EncodeJpeg(painted, repaintedJpegQuality);
        if (!jpeg.isEmpty()) {
            creation::PdfCreator::LoadJpeg(page, image, jpeg, QStringLiteral("picture"));
            return true;
        }
    }
    return imaging::SetBgra(page, image, reinterpret_cast<uchar *>(picture.Bgra.data()), picture.Width, picture.Height,
        picture.Width * 4, opaque);
}

QByteArray CopyBox(const QByteArray &pixels, int width, const PixelBox &box)
{
    const int boxWidth = box.X1 - box.X0;
    const qsizetype rowBytes = qsizetype(boxWidth) * 4;
    QByteArray copy(rowBytes * (box.Y1 - box.Y0), Qt::Uninitialized);
    for (int y = box.Y0; y < box.Y1; ++y) {
        std::memcpy(copy.data() + (y - box.Y0) * rowBytes, pixels.constData() + (qsizetype(y) * width + box.X0) * 4,
            static_cast<std::size_t>(rowBytes));
    }
    return copy;
}

} // namespace

bool TryPaintImage(
    native::FPDF_PAGE page, native::FPDF_PAGEOBJECT image, const std::vector<PdfRect> &areas, quint32 fill)
{
    native::FS_MATRIX matrix {};
    if (Pdfium::Functions().FPDFPageObj_GetMatrix(image, &matrix) == 0) {
        return false;
    }
    PicturePixels picture = ReadPicture(image);
    if (picture.Bgra.isEmpty()) {
        return false;
    }
    const PdfMatrix inverse = RedactionGeometry::Invert(
        PdfMatrix {.A = matrix.a, .B = matrix.b, .C = matrix.c, .D = matrix.d, .E = matrix.e, .F = matrix.f});
    // Every area, not only those that meet the picture's bounds: the others clamp to nothing.
    for (const PdfRect &area : areas) {
        RedactionGeometry::Paint(picture.Bgra, picture.Width,
            RedactionGeometry::PicturePixelRect(inverse, area, picture.Width, picture.Height), fill);
    }
    return StorePainted(page, image, picture);
}

void InsertPicture(const edits::EditedPage &page, const QByteArray &pixels, int width, const PixelBox &box,
    double scale, double displayHeight, const PdfMatrix &toPage)
{
    const auto &pdfium = Pdfium::Functions();
    const int w = box.X1 - box.X0;
    const int h = box.Y1 - box.Y0;
    QByteArray cut = CopyBox(pixels, width, box);
    native::OwnedPageObject picture(pdfium.FPDFPageObj_NewImageObj(page.Document));
    // The rendering is opaque throughout, so the cut-out needs no soft mask.
    if (!picture
        || !imaging::SetBgra(page.Page, picture.get(), reinterpret_cast<uchar *>(cut.data()), w, h, w * 4, true)) {
        throw PdfException(PdfError::Unknown, QStringLiteral("The redaction could not be applied."));
    }
    // Over the same rectangle in display space, then onto the page.
    pdfium.FPDFImageObj_SetMatrix(
        picture.get(), w / scale, 0, 0, h / scale, box.X0 / scale, displayHeight - box.Y1 / scale);
    pdfium.FPDFPageObj_Transform(picture.get(), toPage.A, toPage.B, toPage.C, toPage.D, toPage.E, toPage.F);
    pdfium.FPDFPage_InsertObject(page.Page, picture.release());
}

} // namespace quorin::pdfengine::redaction
