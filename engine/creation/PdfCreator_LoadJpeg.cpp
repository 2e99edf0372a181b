#include "engine/creation/PdfCreator.h"

#include "engine/PdfException.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"

#include <QBuffer>
#include <QImageReader>

#include <cstring>

namespace quorin::pdfengine::creation {

using native::Pdfium;

namespace {

// PDFium pulls the JPEG through this callback while LoadJpeg runs; a request outside the bytes is a 0.
int ReadJpegBlock(void *param, unsigned long position, unsigned char *buffer, unsigned long size)
{
    const auto *jpeg = static_cast<const QByteArray *>(param);
    const auto length = static_cast<unsigned long>(jpeg->size());
    if (position > length || size > length - position) {
        return 0;
    }
    std::memcpy(buffer, jpeg->constData() + position, size);
    return 1;
}

// The pixel size the JPEG's header announces; invalid when the bytes are not a JPEG Qt can read.
// PDFium does not report data it cannot parse, so the bytes are checked here and the result after.
QSize JpegSize(const QByteArray &jpeg)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    return reader.canRead() ? reader.size() : QSize();
}

bool HasPixelSize(native::FPDF_PAGEOBJECT image, QSize size)
{
    unsigned int width = 0;
    unsigned int height = 0;
    return Pdfium::Functions().FPDFImageObj_GetImagePixelSize(image, &width, &height) != 0
        && width == static_cast<unsigned int>(size.width()) && height == static_cast<unsigned int>(size.height());
}

} // namespace

void PdfCreator::LoadJpeg(native::FPDF_PAGE page, native::FPDF_PAGEOBJECT image, const QByteArray &jpeg,
                          const QString &name)
{
    const QSize size = JpegSize(jpeg);
    QByteArray data = jpeg; // shares the bytes; PDFium's read record wants a non-const pointer
    native::FPDF_FILEACCESS access{static_cast<unsigned long>(data.size()), &ReadJpegBlock, &data};
    native::FPDF_PAGE pages[] = {page};
    if (!size.isValid() || Pdfium::Functions().FPDFImageObj_LoadJpegFileInline(pages, 1, image, &access) == 0
        || !HasPixelSize(image, size)) {
        throw PdfException(PdfError::InvalidFormat, QStringLiteral("%1: the JPEG could not be read.").arg(name));
    }
}

} // namespace quorin::pdfengine::creation
