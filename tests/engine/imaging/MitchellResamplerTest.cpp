#include "engine/imaging/MitchellResampler.h"

#include <QColor>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorin::pdfengine::imaging;

namespace {

QImage Filled(int width, int height, QRgb color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

} // namespace

TEST(MitchellResamplerTest, KernelHasTheMitchellShape)
{
    // With B = C = 1/3: k(0) = 8/9, k(1) = 1/18, zero from 2 on, and the integer taps sum to one.
    EXPECT_NEAR(MitchellResampler::Kernel(0), 8.0 / 9.0, 1e-12);
    EXPECT_NEAR(MitchellResampler::Kernel(1), 1.0 / 18.0, 1e-12);
    EXPECT_NEAR(MitchellResampler::Kernel(-1), 1.0 / 18.0, 1e-12);
    EXPECT_EQ(MitchellResampler::Kernel(2), 0.0);
    EXPECT_EQ(MitchellResampler::Kernel(3.5), 0.0);
    EXPECT_LT(MitchellResampler::Kernel(1.5), 0.0); // the negative lobe that keeps edges sharp
    EXPECT_NEAR(MitchellResampler::Kernel(0.25) + MitchellResampler::Kernel(0.75) + MitchellResampler::Kernel(1.25)
                    + MitchellResampler::Kernel(1.75),
                1.0, 1e-12);
}

TEST(MitchellResamplerTest, KeepsAFlatColourFlatAtAnySize)
{
    const QRgb color = qRgba(200, 100, 50, 255);
    for (const QSize size : {QSize(1, 1), QSize(7, 3), QSize(40, 90), QSize(333, 17)}) {
        SCOPED_TRACE(size.width());
        const QImage resized = MitchellResampler::Resize(Filled(64, 48, color), size.width(), size.height());
        ASSERT_EQ(resized.size(), size);
        EXPECT_EQ(resized.format(), QImage::Format_ARGB32);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                ASSERT_EQ(resized.pixel(x, y), color) << x << "," << y;
            }
        }
    }
}

TEST(MitchellResamplerTest, ReproducesALinearRampWhenShrinking)
{
    QImage ramp(256, 4, QImage::Format_ARGB32);
    for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 4; ++y) {
            ramp.setPixel(x, y, qRgb(x, x, x));
        }
    }
    const QImage half = MitchellResampler::Resize(ramp, 128, 4);
    for (int x = 4; x < 124; ++x) { // away from the edges, where the filter is cut
        EXPECT_NEAR(qRed(half.pixel(x, 1)), 2 * x + 0.5, 1.0) << x;
    }
}

TEST(MitchellResamplerTest, AveragesFineDetailInsteadOfAliasing)
{
    QImage stripes(200, 200, QImage::Format_ARGB32);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            stripes.setPixel(x, y, x % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    const QImage small = MitchellResampler::Resize(stripes, 37, 37);
    for (int x = 3; x < 34; ++x) {
        EXPECT_NEAR(qGray(small.pixel(x, 18)), 127.5, 12) << x;
    }
}

TEST(MitchellResamplerTest, LendsNoColourFromTransparentPixels)
{
    QImage image(40, 10, QImage::Format_ARGB32);
    for (int x = 0; x < 40; ++x) {
        for (int y = 0; y < 10; ++y) {
            image.setPixel(x, y, x < 20 ? qRgba(255, 0, 0, 0) : qRgba(0, 0, 255, 255));
        }
    }
    const QImage resized = MitchellResampler::Resize(image, 17, 5);
    for (int x = 0; x < 17; ++x) {
        const QRgb pixel = resized.pixel(x, 2);
        if (qAlpha(pixel) > 0) {
            EXPECT_LE(qRed(pixel), 2) << x; // a straight resize of unpremultiplied pixels would bleed red
        }
    }
    EXPECT_TRUE(MitchellResampler::Resize(QImage(), 5, 5).isNull());
    EXPECT_TRUE(MitchellResampler::Resize(image, 0, 5).isNull());
}
