#include "engine/imaging/MitchellResampler.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorin::pdfengine::imaging {

namespace {

constexpr double b = 1.0 / 3.0;
constexpr double c = 1.0 / 3.0;
constexpr int channels = 4;

// The source pixels that make one target pixel, with their normalised weights.
struct Taps {
    int First = 0;
    std::vector<float> Weights;
};

std::vector<Taps> TapsFor(int sourceSize, int targetSize)
{
    const double scale = static_cast<double>(targetSize) / sourceSize;
    const double widen = std::min(scale, 1.0); // shrinking stretches the filter over more source pixels
    const double support = 2.0 / widen;
    std::vector<Taps> taps(static_cast<std::size_t>(targetSize));
    for (int target = 0; target < targetSize; ++target) {
        const double center = (target + 0.5) / scale; // in source coordinates, pixel centres at j + 0.5
        const int first = std::max(0, static_cast<int>(std::floor(center - support)));
        const int last = std::min(sourceSize - 1, static_cast<int>(std::ceil(center + support)));
        Taps &tap = taps[static_cast<std::size_t>(target)];
        tap.First = first;
        double sum = 0;
        for (int source = first; source <= last; ++source) {
            const double weight = MitchellResampler::Kernel((source + 0.5 - center) * widen);
            tap.Weights.push_back(static_cast<float>(weight));
            sum += weight;
        }
        if (sum == 0) { // cannot happen with a support of two or more pixels; keeps the nearest pixel
            tap.First = std::clamp(static_cast<int>(center), 0, sourceSize - 1);
            tap.Weights.assign(1, 1.0F);
            continue;
        }
        for (float &weight : tap.Weights) {
            weight = static_cast<float>(weight / sum);
        }
    }
    return taps;
}

uchar ToByte(float value, float limit)
{
    return static_cast<uchar>(std::lround(std::clamp(value, 0.0F, limit)));
}

} // namespace

double MitchellResampler::Kernel(double x)
{
    x = std::abs(x);
    if (x < 1) {
        return ((12 - 9 * b - 6 * c) * x * x * x + (-18 + 12 * b + 6 * c) * x * x + (6 - 2 * b)) / 6;
    }
    if (x < 2) {
        return ((-b - 6 * c) * x * x * x + (6 * b + 30 * c) * x * x + (-12 * b - 48 * c) * x + (8 * b + 24 * c)) / 6;
    }
    return 0;
}

QImage MitchellResampler::Resize(const QImage &source, int width, int height)
{
    if (source.isNull() || width < 1 || height < 1) {
        return {};
    }
    const QImage input = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int sourceWidth = input.width();
    const int sourceHeight = input.height();
    const std::vector<Taps> across = TapsFor(sourceWidth, width);
    const std::vector<Taps> down = TapsFor(sourceHeight, height);

    // Rows first: sourceHeight rows of the target width, as floats.
    std::vector<float> rows(static_cast<std::size_t>(sourceHeight) * width * channels);
    for (int y = 0; y < sourceHeight; ++y) {
        const uchar *line = input.constScanLine(y);
        float *out = rows.data() + static_cast<std::size_t>(y) * width * channels;
        for (int x = 0; x < width; ++x) {
            const Taps &tap = across[static_cast<std::size_t>(x)];
            float sum[channels] = {};
            for (std::size_t k = 0; k < tap.Weights.size(); ++k) {
                const uchar *pixel = line + (static_cast<qsizetype>(tap.First) + static_cast<qsizetype>(k)) * channels;
                for (int ch = 0; ch < channels; ++ch) {
                    sum[ch] += tap.Weights[k] * pixel[ch];
                }
            }
            std::copy(sum, sum + channels, out + static_cast<std::size_t>(x) * channels);
        }
    }

    // Then columns. Overshoot of the filter is clamped, colours to their alpha (premultiplied).
    QImage output(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        const Taps &tap = down[static_cast<std::size_t>(y)];
        uchar *line = output.scanLine(y);
        for (int x = 0; x < width; ++x) {
            float sum[channels] = {};
            for (std::size_t k = 0; k < tap.Weights.size(); ++k) {
                const float *pixel = rows.data()
                    + ((static_cast<std::size_t>(tap.First) + k) * width + static_cast<std::size_t>(x)) * channels;
                for (int ch = 0; ch < channels; ++ch) {
                    sum[ch] += tap.Weights[k] * pixel[ch];
                }
            }
            uchar *pixel = line + static_cast<qsizetype>(x) * channels;
            pixel[3] = ToByte(sum[3], 255); // memory order blue, green, red, alpha
            for (int ch = 0; ch < 3; ++ch) {
                pixel[ch] = ToByte(sum[ch], pixel[3]);
            }
        }
    }
    return output.convertToFormat(QImage::Format_ARGB32);
}

} // namespace quorin::pdfengine::imaging
