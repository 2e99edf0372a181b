#include "engine/imaging/MitchellResampler.h"

#include <gtest/gtest.h>

using namespace quorin::pdfengine::imaging;

TEST(MitchellResamplerTest, KernelHasTheMitchellShapeAndSumsToOne)
{
    EXPECT_NEAR(MitchellResampler::Kernel(0), 16.0 / 18.0, 1e-12);
    EXPECT_NEAR(MitchellResampler::Kernel(1), 1.0 / 18.0, 1e-12);
    EXPECT_NEAR(MitchellResampler::Kernel(-1), 1.0 / 18.0, 1e-12);
    EXPECT_EQ(MitchellResampler::Kernel(2), 0);
    EXPECT_LT(MitchellResampler::Kernel(1.5), 0) << "the negative lobe sharpens edges";
    for (const double offset : {0.0, 0.25, 0.5, 0.8}) {
        double sum = 0;
        for (int k = -3; k <= 3; ++k) {
            sum += MitchellResampler::Kernel(k + offset);
        }
        EXPECT_NEAR(sum, 1, 1e-9) << offset;
    }
}

TEST(MitchellResamplerTest, ShrinkingAveragesFinePatternsInsteadOfAliasing)
{
    // One-pixel black and white columns: a point-sampling shrink would give all black or all white.
    QImage stripes(300, 40, QImage::Format_RGB32);
    for (int x = 0; x < stripes.width(); ++x) {
        for (int y = 0; y < stripes.height(); ++y) {
            stripes.setPixel(x, y, x % 2 == 0 ? 0xFF000000 : 0xFFFFFFFF);
        }
    }
    const QImage small = MitchellResampler::Resize(stripes, QSize(100, 10));
    ASSERT_EQ(small.size(), QSize(100, 10));
    for (int x = 2; x < 98; ++x) {
        EXPECT_NEAR(qRed(small.pixel(x, 5)), 127, 12) << x;
        EXPECT_EQ(qAlpha(small.pixel(x, 5)), 255);
    }
}

TEST(MitchellResamplerTest, KeepsFlatColoursAndEdgesInPlace)
{
    QImage halves(200, 100, QImage::Format_ARGB32);
    halves.fill(0xFF2060A0);
    for (int y = 50; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            halves.setPixel(x, y, 0xFFF0E0D0);
        }
    }
    for (const QSize size : {QSize(100, 50), QSize(37, 91), QSize(400, 200)}) {
        SCOPED_TRACE(size.width());
        const QImage resized = MitchellResampler::Resize(halves, size);
        ASSERT_EQ(resized.size(), size);
        EXPECT_EQ(resized.pixel(size.width() / 2, 0), 0xFF2060A0);
        EXPECT_EQ(resized.pixel(size.width() / 2, size.height() - 1), 0xFFF0E0D0);
    }
    EXPECT_TRUE(MitchellResampler::Resize(halves, QSize(0, 10)).isNull());
}
