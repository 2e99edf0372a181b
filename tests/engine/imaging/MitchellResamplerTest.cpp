#include "engine/imaging/MitchellResampler.h"

#include <QColor>
#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace quorin::pdfengine::imaging;

namespace {

QImage Filled(int width, int height, QRgb color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Noise on the left half (every overshoot of the filter's negative lobes gets clamped) and a smooth
// gradient on the right; the alpha byte is noise too, also where the format ignores it.
QImage Busy(int width, int height, QImage::Format format)
{
    std::mt19937 random(static_cast<std::mt19937::result_type>(width * 7919 + height));
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const auto noise = static_cast<QRgb>(random());
            line[x] = x < width / 2 ? noise : qRgba(x * 255 / width, y * 255 / height, 90, qAlpha(noise));
        }
    }
    if (format == QImage::Format_RGB32) {
        image.reinterpretAsFormat(format); // keeps the noise in the unused byte, which must not matter
        return image;
    }
    return image.convertToFormat(format);
}

QByteArray PixelDigest(const QImage &image)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int y = 0; y < image.height(); ++y) {
        hash.addData(QByteArrayView(image.constScanLine(y), qsizetype(image.width()) * 4));
    }
    return hash.result().toHex();
}

struct PinnedCase {
    const char *Name;
    QImage::Format Format;
    QSize From;
    QSize To;
    const char *Digest; // SHA-256 of the resized pixels, row by row
};

class MitchellResamplerPinnedTest : public ::testing::TestWithParam<PinnedCase>
{
};

} // namespace

// The resampler's output feeds re-encoded pictures in saved documents: a faster implementation must
// give the very same bytes, so every path (opaque, alpha, grey, shrinking, enlarging, odd sizes) is pinned.
TEST_P(MitchellResamplerPinnedTest, GivesTheSamePixelsBitForBit)
{
    const PinnedCase &c = GetParam();
    const QImage resized
        = MitchellResampler::Resize(Busy(c.From.width(), c.From.height(), c.Format), c.To.width(), c.To.height());
    ASSERT_EQ(resized.size(), c.To);
    ASSERT_EQ(resized.format(), QImage::Format_ARGB32);
    EXPECT_EQ(PixelDigest(resized).toStdString(), std::string(c.Digest));
}

INSTANTIATE_TEST_SUITE_P(Pictures, MitchellResamplerPinnedTest,
    ::testing::Values(PinnedCase {"OpaqueOddShrink", QImage::Format_RGB32, {257, 163}, {101, 67},
                          "738fbfdaf5887786cefcadd6f9a12fe49e22713cfb7ee8f60150052f620db4bb"},
        PinnedCase {"OpaqueThreeToTwo", QImage::Format_RGB32, {300, 200}, {200, 133},
            "acecdba532b0a3ee52c372292f22421bd6fe0970b6a0141ca15efcf3c4cd6959"},
        PinnedCase {"OpaqueToOnePixel", QImage::Format_RGB32, {50, 31}, {1, 1},
            "09521bde18954b1aabd93e456e05298335ceb42f82f54055dc0d6f276a842a74"},
        PinnedCase {"OpaqueEnlargeOneAxis", QImage::Format_RGB32, {45, 64}, {45, 129},
            "ffdf701f20c8302d38417c4ce823fa45e2e9168ae6e74ab6d165f2d4934b11bd"},
        PinnedCase {"AlphaShrink", QImage::Format_ARGB32, {199, 131}, {73, 50},
            "f2574169bce1f69e0898a7f2f9bf727eacc68fdb480a5488cc1f8ae1729319f3"},
        PinnedCase {"AlphaEnlarge", QImage::Format_ARGB32, {31, 17}, {95, 40},
            "02c3826a7adcca701f58dd4cccaff3900ac23fcba32f737575338d362e97d0ee"},
        PinnedCase {"PremultipliedSource", QImage::Format_ARGB32_Premultiplied, {64, 45}, {33, 45},
            "0e09374bac595a3be301952cc066891b681ce3dac8f41d87282133f6fff04724"},
        PinnedCase {"Grey", QImage::Format_Grayscale8, {77, 91}, {20, 100},
            "bba8c21062ad2f38dc767636be43b22b44744e020b587bb2feea564ce5bf55c2"},
        PinnedCase {"ThreeBytesAPixel", QImage::Format_RGB888, {123, 77}, {61, 38},
            "132e7387a26519217b84fcda789f78fdb9196328948736ec5d107e32df10dbc6"},
        PinnedCase {"BgrShrinkSixfold", QImage::Format_BGR888, {601, 400}, {100, 67},
            "5b4201762bb05427cc2759f8de623d20106a5cebfa6fdf790799fc0a009d7c28"},
        // Tall pictures, whose rows are made in several bands side by side.
        PinnedCase {"TallBgrThreeToTwo", QImage::Format_BGR888, {450, 1501}, {300, 1001},
            "cb738d66f6e3e05a43d3bb91869c9f352a84b21d02b3b4d0bb58a8010e3ca964"},
        PinnedCase {"TallAlphaShrink", QImage::Format_ARGB32, {203, 1313}, {150, 877},
            "6d60ed57dbbac76f506ce7a874f25cab5861ffcf6f53f323dffeba1fa5a5598d"},
        PinnedCase {"TallGreyEnlarge", QImage::Format_Grayscale8, {41, 300}, {60, 733},
            "32fa1d0395e521ea4e322a4a7730b8afee2ce68243fa60a0e07ea6fb57ea8123"}),
    [](const ::testing::TestParamInfo<PinnedCase> &info) { return std::string(info.param.Name); });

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
