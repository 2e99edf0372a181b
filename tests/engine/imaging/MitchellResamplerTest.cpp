#include "engine/imaging/MitchellResampler.h"

#include "tests/support/TestSupport.h"

#include <QColor>
#include <QCryptographicHash>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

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

// Lines of dark "words" in the upper half of a page of the size, a colour photo in the lower half.
void PaintWordsAndPhoto(QPainter &painter, QSize size, std::mt19937 &random)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 40, 50));
    for (int y = 5; y < size.height() / 2; y += 17) {
        for (int x = 3; x < size.width();) {
            const int word = 9 + static_cast<int>(random() % 40);
            painter.drawRoundedRect(QRectF(x + 0.3, y + 0.6, word, 9.5), 3, 3);
            x += word + 7;
        }
    }
    QLinearGradient photo(0, size.height() / 2.0, 0, size.height());
    photo.setColorAt(0, QColor(70, 110, 160));
    photo.setColorAt(1, QColor(200, 170, 120));
    painter.setBrush(photo);
    painter.drawRect(QRectF(size.width() / 5.0, size.height() / 2.0 + 4, size.width() / 2.0, size.height() / 2.0));
}

// A piece of a scanned page: off-white paper, words with soft edges and a photo, all under the scanner's
// grain. (The grain also keeps filtered values off exact halves, where two right resizes may round apart.)
QImage ScanLike(QSize size)
{
    std::mt19937 random(static_cast<std::mt19937::result_type>(size.width() * 31 + size.height()));
    QImage page(size, QImage::Format_RGB32);
    page.fill(qRgb(240, 238, 230));
    {
        QPainter painter(&page);
        PaintWordsAndPhoto(painter, size, random);
    }
    const auto grainy
        = [&random](int value) { return std::clamp(value + static_cast<int>(random() % 12) - 6, 0, 255); };
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(page.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            line[x] = qRgb(grainy(qRed(line[x])), grainy(qGreen(line[x])), grainy(qBlue(line[x])));
        }
    }
    return page;
}

// The Mitchell-Netravali filter with B = C = 1/3 written out as its two polynomials.
double MitchellWeight(double x)
{
    x = std::abs(x);
    if (x < 1) {
        return (7 * x * x * x - 12 * x * x + 16.0 / 3) / 6;
    }
    return x < 2 ? (-7.0 / 3 * x * x * x + 12 * x * x - 20 * x + 32.0 / 3) / 6 : 0;
}

// One target position's weights along an axis: source positions from First on, adding up to 1.
struct Footprint {
    int First = 0;
    std::vector<double> Weights;
};

// Each target position's footprint along one axis: pixel centres at i + 0.5 on both sides, the filter
// stretched by the reduction when shrinking, and what would fall past an edge left out.
std::vector<Footprint> AxisWeights(int sourceLength, int targetLength)
{
    const double scale = static_cast<double>(targetLength) / sourceLength;
    const double stretch = std::min(scale, 1.0);
    std::vector<Footprint> axis;
    for (int target = 0; target < targetLength; ++target) {
        const double centre = (target + 0.5) / scale;
        Footprint footprint {std::max(0, static_cast<int>(centre - 2 / stretch)), {}};
        for (int source = footprint.First; source < sourceLength && source < centre + 2 / stretch; ++source) {
            footprint.Weights.push_back(MitchellWeight((source + 0.5 - centre) * stretch));
        }
        const double sum = std::accumulate(footprint.Weights.begin(), footprint.Weights.end(), 0.0);
        for (double &weight : footprint.Weights) {
            weight /= sum;
        }
        axis.push_back(std::move(footprint));
    }
    return axis;
}

// The textbook resize: rows across, then columns down, every sum in double precision and rounded to the
// nearest value once at the end.
QImage DirectMitchell(const QImage &source, QSize size)
{
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    const std::vector<Footprint> across = AxisWeights(rgb.width(), size.width());
    const std::vector<Footprint> down = AxisWeights(rgb.height(), size.height());
    const auto rowValues = static_cast<std::size_t>(size.width()) * 3;
    std::vector<double> rows(static_cast<std::size_t>(rgb.height()) * rowValues);
    for (int y = 0; y < rgb.height(); ++y) {
        for (std::size_t value = 0; value < rowValues; ++value) {
            const Footprint &footprint = across[value / 3];
            const uchar *in = rgb.constScanLine(y) + static_cast<std::ptrdiff_t>(footprint.First) * 3 + value % 3;
            for (std::size_t k = 0; k < footprint.Weights.size(); ++k) {
                rows[std::size_t(y) * rowValues + value] += footprint.Weights[k] * in[k * 3];
            }
        }
    }
    QImage resized(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y) {
        const Footprint &footprint = down[std::size_t(y)];
        for (std::size_t value = 0; value < rowValues; ++value) {
            double sum = 0;
            for (std::size_t k = 0; k < footprint.Weights.size(); ++k) {
                sum += footprint.Weights[k] * rows[(std::size_t(footprint.First) + k) * rowValues + value];
            }
            resized.scanLine(y)[value] = static_cast<uchar>(std::lround(std::clamp(sum, 0.0, 255.0)));
        }
    }
    return resized;
}

// ImageMagick's resize with its Mitchell filter, taken at 16 bits a value and rounded to the nearest 8-bit
// value (its own 8-bit output truncates, half a step low on average).
QImage ImageMagickMitchell(const QImage &source, QSize size)
{
    const QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.png"));
    const QString out = dir.filePath(QStringLiteral("out.png"));
    if (!source.save(in)) {
        ADD_FAILURE() << "could not write the source picture";
        return {};
    }
    const vellix::testing::ProgramResult result = vellix::testing::RunProgram(QStringLiteral("convert"),
        {in, QStringLiteral("-filter"), QStringLiteral("Mitchell"), QStringLiteral("-resize"),
            QStringLiteral("%1x%2!").arg(size.width()).arg(size.height()), QStringLiteral("-depth"),
            QStringLiteral("16"), out});
    EXPECT_EQ(result.ExitCode, 0) << result.Output.toStdString();
    const QImage wide = QImage(out).convertToFormat(QImage::Format_RGBX64);
    QImage rounded(wide.size(), QImage::Format_RGB32);
    const auto eight = [](quint16 value) { return static_cast<int>(std::lround(value / 257.0)); };
    for (int y = 0; y < wide.height(); ++y) {
        const auto *wideLine = reinterpret_cast<const QRgba64 *>(wide.constScanLine(y));
        auto *line = reinterpret_cast<QRgb *>(rounded.scanLine(y));
        for (int x = 0; x < wide.width(); ++x) {
            line[x] = qRgb(eight(wideLine[x].red()), eight(wideLine[x].green()), eight(wideLine[x].blue()));
        }
    }
    return rounded;
}

// How far one picture's values stray from another's, over red, green and blue of every pixel.
struct Deviation {
    int Largest = 0;
    double Mean = 0; // signed: a rounding bias or a shift towards one side shows here
    double OffShare = 0; // the share of values that differ at all
};

Deviation Compare(const QImage &ours, const QImage &reference)
{
    const QImage a = ours.convertToFormat(QImage::Format_RGB888);
    const QImage b = reference.convertToFormat(QImage::Format_RGB888);
    Deviation deviation;
    double sum = 0;
    double off = 0;
    const std::ptrdiff_t rowValues = static_cast<std::ptrdiff_t>(a.width()) * 3;
    for (int y = 0; y < a.height(); ++y) {
        for (std::ptrdiff_t value = 0; value < rowValues; ++value) {
            const int difference = a.constScanLine(y)[value] - b.constScanLine(y)[value];
            deviation.Largest = std::max(deviation.Largest, std::abs(difference));
            sum += difference;
            off += difference != 0 ? 1 : 0;
        }
    }
    const double values = static_cast<double>(rowValues) * a.height();
    deviation.Mean = sum / values;
    deviation.OffShare = off / values;
    return deviation;
}

struct IndependentCase {
    const char *Name;
    QSize From;
    QSize To;
    // ImageMagick cuts its enlarging filter at the edges otherwise, a step or two apart there.
    bool ImageMagickAgrees;
};

class MitchellResamplerIndependentTest : public ::testing::TestWithParam<IndependentCase>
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

// Against independent resizes with the same filter (written out here, and ImageMagick's), nearly every
// value is the same, a few one step off where sums in other orders and precisions round apart: a half-pixel
// shift, a filter not widened when shrinking, edges handled otherwise, truncation instead of rounding or a
// colour round trip would each show as many or one-sided differences.
TEST_P(MitchellResamplerIndependentTest, GivesTheSamePixelsAsAnIndependentMitchellResize)
{
    const IndependentCase &c = GetParam();
    const QImage source = ScanLike(c.From);
    const QImage ours = MitchellResampler::Resize(source, c.To.width(), c.To.height());
    ASSERT_EQ(ours.size(), c.To);
    std::vector<std::pair<const char *, QImage>> references {{"direct", DirectMitchell(source, c.To)}};
    if (c.ImageMagickAgrees) {
        references.emplace_back("ImageMagick", ImageMagickMitchell(source, c.To));
    }
    for (const auto &[name, reference] : references) {
        SCOPED_TRACE(name);
        ASSERT_EQ(reference.size(), c.To);
        const Deviation deviation = Compare(ours, reference);
        EXPECT_LE(deviation.Largest, 1);
        EXPECT_LT(deviation.OffShare, 0.001);
        EXPECT_LT(std::abs(deviation.Mean), 0.0005);
    }
}

INSTANTIATE_TEST_SUITE_P(Scans, MitchellResamplerIndependentTest,
    ::testing::Values(IndependentCase {"ThreeHundredToTwoHundredDpi", {600, 390}, {400, 260}, true},
        IndependentCase {"OddShrink", {257, 163}, {101, 67}, true},
        IndependentCase {"ShrinkFourfold", {480, 320}, {120, 80}, true},
        IndependentCase {"ShrinkOneAxis", {300, 200}, {300, 150}, true},
        IndependentCase {"Enlarge", {90, 60}, {211, 143}, false}),
    [](const ::testing::TestParamInfo<IndependentCase> &info) { return std::string(info.param.Name); });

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
