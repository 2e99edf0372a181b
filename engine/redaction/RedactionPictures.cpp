// Pictures in redaction: painting the covered pixels of a picture in its own data, and putting back
// what removed objects showed around the areas as pictures cut from the page's rendering.

#include "engine/redaction/Redaction_p.h"

#include "engine/PdfException.h"
#include "engine/imaging/PdfBitmapPixels.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"
#include "engine/native/PdfiumHandles.h"

#include <cstring>

namespace quorin::pdfengine::redaction {

using native::Pdfium;
using RedactionGeometry::PixelBox;

namespace {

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
    return imaging::SetBgra(page, image, reinterpret_cast<uchar *>(picture.Bgra.data()), picture.Width, picture.Height,
        picture.Width * 4);
}

void InsertPicture(const edits::EditedPage &page, const QByteArray &pixels, int width, const PixelBox &box,
    double scale, double displayHeight, const PdfMatrix &toPage)
{
    const auto &pdfium = Pdfium::Functions();
    const int w = box.X1 - box.X0;
    const int h = box.Y1 - box.Y0;
    QByteArray cut = CopyBox(pixels, width, box);
    native::OwnedPageObject picture(pdfium.FPDFPageObj_NewImageObj(page.Document));
    if (!picture || !imaging::SetBgra(page.Page, picture.get(), reinterpret_cast<uchar *>(cut.data()), w, h, w * 4)) {
        throw PdfException(PdfError::Unknown, QStringLiteral("The redaction could not be applied."));
    }
    // Over the same rectangle in display space, then onto the page.
    pdfium.FPDFImageObj_SetMatrix(
        picture.get(), w / scale, 0, 0, h / scale, box.X0 / scale, displayHeight - box.Y1 / scale);
    pdfium.FPDFPageObj_Transform(picture.get(), toPage.A, toPage.B, toPage.C, toPage.D, toPage.E, toPage.F);
    pdfium.FPDFPage_InsertObject(page.Page, picture.release());
}

} // namespace quorin::pdfengine::redaction
