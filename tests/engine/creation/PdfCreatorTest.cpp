/*
 * Checks that PdfCreator::LoadJpeg embeds a JPEG byte for byte and that data it cannot read is
 * refused with an exception carrying the caller's name for it. The one test encodes a small
 * picture in memory, loads it into an image object of a new PDFium document and reads the pixel
 * size and raw stream back. It then offers bad data to the same object.
 */
#include "engine/creation/PdfCreator.h"
#include "engine/PdfException.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"
#include "engine/native/PdfiumHandles.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <mutex>

using namespace quorin::pdfengine;
using native::Pdfium;

namespace {

QByteArray Jpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(0xFF804020);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return buffer.data();
}

} // namespace

TEST(PdfCreatorTest, LoadJpegKeepsTheDctDataUnchangedAndNamesRefusedData)
{
    Pdfium::EnsureInitialized();
    // The lock is declared before the handles, so it outlives them: they are destroyed in reverse
    // order while PDFium is still held.
    const std::scoped_lock lock(Pdfium::Sync());
    const auto &pdfium = Pdfium::Functions();
    const native::DocumentHandle document(pdfium.FPDF_CreateNewDocument());
    const native::PageHandle page(pdfium.FPDFPage_New(document.get(), 0, 612, 792));
    const native::OwnedPageObject image(pdfium.FPDFPageObj_NewImageObj(document.get()));
    ASSERT_TRUE(image);

    const QByteArray jpeg = Jpeg(40, 30);
    creation::PdfCreator::LoadJpeg(page.get(), image.get(), jpeg, QStringLiteral("picture"));
    unsigned int width = 0;
    unsigned int height = 0;
    ASSERT_NE(pdfium.FPDFImageObj_GetImagePixelSize(image.get(), &width, &height), 0);
    EXPECT_EQ(width, 40U);
    EXPECT_EQ(height, 30U);
    // With a null buffer PDFium returns only the size in bytes; the second call then fills a
    // buffer of exactly that size.
    const unsigned long size = pdfium.FPDFImageObj_GetImageDataRaw(image.get(), nullptr, 0);
    QByteArray raw(static_cast<qsizetype>(size), '\0');
    EXPECT_EQ(pdfium.FPDFImageObj_GetImageDataRaw(image.get(), raw.data(), size), size);
    EXPECT_EQ(raw.size(), jpeg.size());
    EXPECT_EQ(raw, jpeg);

    for (const QByteArray &bad : {QByteArray(), QByteArray("not a jpeg at all")}) {
        try {
            creation::PdfCreator::LoadJpeg(page.get(), image.get(), bad, QStringLiteral("cover.jpg"));
            ADD_FAILURE() << "accepted " << bad.size() << " bytes";
        } catch (const PdfException &error) {
            EXPECT_EQ(error.Error(), PdfError::InvalidFormat);
            EXPECT_EQ(error.Message(), QStringLiteral("cover.jpg: the JPEG could not be read."));
        }
    }
}
