/*
 * Checks turning encoded pictures and raw pixel rows into images, and images back into PNG, JPEG
 * or plain BGRA bytes. The tests build a small gradient with a half-transparent corner, have Qt or
 * the codec encode it, decode the result and compare. PNG is compared byte for byte, JPEG by
 * average colour error. Raw layouts are built by hand, so their expected colours don't depend on
 * an encoder.
 */
#include "engine/imaging/ImageCodec.h"

#include <QBuffer>
#include <QColor>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace quorin::pdfengine::imaging;

namespace {

// A picture with smooth gradients and one half-transparent corner.
QImage Sample(int width = 64, int height = 48)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The corner covers x and y from 0 to 7; the gradients depend on the size, so at width
            // 64 red ends at 63 * 255 / 64 = 251.
            const int alpha = x < 8 && y < 8 ? 128 : 255;
            image.setPixel(x, y, qRgba(x * 255 / width, y * 255 / height, 128, alpha));
        }
    }
    return image;
}

QByteArray WriteWith(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and won't compile in a
    // function that returns bytes. After a failure the caller still gets whatever was written.
    EXPECT_TRUE(QImageWriter(&buffer, format).write(image)) << format;
    return bytes;
}

// Mean absolute difference per colour value, in steps of 0 to 255. Alpha doesn't count. The first
// picture sets the area, so the second must be at least as large, and neither may be empty.
double MeanDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

} // namespace

TEST(ImageCodecTest, DecodesEveryFormatQtReadsToBgra)
{
    const QImage sample = Sample();
    for (const char *format : {"png", "bmp", "tiff", "webp", "jpeg"}) {
        SCOPED_TRACE(format);
        const std::optional<QImage> decoded = ImageCodec::Decode(WriteWith(sample, format));
        ASSERT_TRUE(decoded.has_value());
        // Pixel values aren't compared here, since JPEG is lossy and has no alpha; format and size
        // must hold for each format.
        EXPECT_EQ(decoded->format(), QImage::Format_ARGB32);
        EXPECT_EQ(decoded->size(), sample.size());
    }
    EXPECT_FALSE(ImageCodec::Decode("not a picture").has_value());
    EXPECT_FALSE(ImageCodec::Decode(QByteArray()).has_value());
}

TEST(ImageCodecTest, PngKeepsEveryPixelAndItsAlpha)
{
    const QImage sample = Sample();
    const QByteArray png = ImageCodec::EncodePng(sample);
    ASSERT_TRUE(png.startsWith("\x89PNG"));
    const std::optional<QImage> decoded = ImageCodec::Decode(png);
    ASSERT_TRUE(decoded.has_value());
    // Comparing the BGRA bytes covers alpha as well as colour.
    EXPECT_EQ(ImageCodec::ToBgra(*decoded), ImageCodec::ToBgra(sample));
    EXPECT_TRUE(ImageCodec::EncodePng(QImage()).isEmpty());
}

TEST(ImageCodecTest, JpegQualityTradesSizeForFidelity)
{
    const QImage sample = Sample(256, 192);
    const QByteArray low = ImageCodec::EncodeJpeg(sample, 20);
    const QByteArray high = ImageCodec::EncodeJpeg(sample, 95);
    ASSERT_TRUE(low.startsWith("\xFF\xD8"));
    EXPECT_LT(low.size(), high.size());
    const QImage lowImage = *ImageCodec::Decode(low);
    const QImage highImage = *ImageCodec::Decode(high);
    // Compare away from the transparent corner, which JPEG flattens onto white.
    const QRect opaque(16, 16, 200, 150);
    // The area spans x 16 to 215 and y 16 to 165, which fits the 256 x 192 sample.
    EXPECT_LT(MeanDifference(highImage.copy(opaque), sample.copy(opaque)),
              MeanDifference(lowImage.copy(opaque), sample.copy(opaque)));
    EXPECT_LT(MeanDifference(highImage.copy(opaque), sample.copy(opaque)), 2.0);
    EXPECT_EQ(QColor(lowImage.pixel(0, 0)).alpha(), 255);
}

TEST(ImageCodecTest, ConvertsForeignPixelLayouts)
{
    struct Case {
        const char *Name;
        PixelLayout Layout;
        int BytesPerPixel;
        QByteArray Pixel; // the first pixel as stored
        QRgb Expected;
    };
    // The colour bytes differ from each other, so swapped channels show. Lengths are explicit
    // because a zero byte would otherwise end the string; that zero must still give alpha 255 in
    // the Bgrx case.
    const Case cases[] = {
        {"Gray", PixelLayout::Gray8, 1, QByteArray("\x40", 1), qRgba(0x40, 0x40, 0x40, 255)},
        {"Bgr", PixelLayout::Bgr24, 3, QByteArray("\x10\x20\x30", 3), qRgba(0x30, 0x20, 0x10, 255)},
        {"BgrWithUnusedByte", PixelLayout::Bgrx32, 4, QByteArray("\x10\x20\x30\x00", 4), qRgba(0x30, 0x20, 0x10, 255)},
        {"Bgra", PixelLayout::Bgra32, 4, QByteArray("\x10\x20\x30\x80", 4), qRgba(0x30, 0x20, 0x10, 0x80)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Two pixels a row, two rows, and rows padded to 16 bytes: the padding must be skipped.
        const int stride = 16;
        // Padding read as a pixel would show up as 0x7F, a value no case expects.
        QByteArray buffer(stride * 2, '\x7F');
        for (int row = 0; row < 2; ++row) {
            for (int x = 0; x < 2; ++x) {
                buffer.replace(row * stride + x * c.BytesPerPixel, c.BytesPerPixel, c.Pixel);
            }
        }
        const QImage image =
            ImageCodec::FromPixels(reinterpret_cast<const uchar *>(buffer.constData()), 2, 2, stride, c.Layout);
        // The second pixel checks the step within a row, the last one the stride: for Bgr24 it
        // starts at byte 16 + 3 = 19.
        for (const QPoint point : {QPoint(0, 0), QPoint(1, 0), QPoint(1, 1)}) {
            EXPECT_EQ(image.pixel(point), c.Expected);
        }
        const QByteArray bgra = ImageCodec::ToBgra(image);
        // 2 x 2 pixels of 4 bytes, with no row padding left.
        ASSERT_EQ(bgra.size(), 16);
        // The cast matters where char is signed: 0x80 would compare as -128 instead of 128.
        EXPECT_EQ(static_cast<uchar>(bgra[3]), qAlpha(c.Expected));
        EXPECT_EQ(static_cast<uchar>(bgra[2]), qRed(c.Expected));
    }
}
