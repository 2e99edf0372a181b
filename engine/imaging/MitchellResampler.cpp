#include "engine/imaging/MitchellResampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace quorin::pdfengine::imaging::MitchellResampler {

namespace {

constexpr double b = 1.0 / 3.0;
constexpr double c = 1.0 / 3.0;
constexpr double support = 2.0;
constexpr int channels = 4;

// The source pixels that make one destination pixel along one axis, with weights summing to 1.
struct Taps {
    int First = 0;
    std::vector<float> Weights;
};

std::vector<Taps> AxisTaps(int sourceLength, int targetLength)
{
    const double scale = double(targetLength) / sourceLength;
    const double widen = std::max(1.0, 1.0 / scale);
    const double reach = support * widen;
    std::vector<Taps> taps(static_cast<std::size_t>(targetLength));
    for (int target = 0; target < targetLength; ++target) {
        const double centre = (target + 0.5) / scale; // pixel centres sit at half-integers
        const int first = std::max(0, static_cast<int>(std::floor(centre - reach)));
        const int last = std::min(sourceLength - 1, static_cast<int>(std::ceil(centre + reach)));
        Taps &tap = taps[static_cast<std::size_t>(target)];
        tap.First = first;
        double sum = 0;
        for (int source = first; source <= last; ++source) {
            const double weight = Kernel((source + 0.5 - centre) / widen);
            tap.Weights.push_back(static_cast<float>(weight));
            sum += weight;
        }
        if (sum != 0) {
            for (float &weight : tap.Weights) {
                weight = static_cast<float>(weight / sum);
            }
        }
    }
    return taps;
}

std::size_t WidestTap(const std::vector<Taps> &taps)
{
    std::size_t widest = 1;
    for (const Taps &tap : taps) {
        widest = std::max(widest, tap.Weights.size());
    }
    return widest;
}

void FilterRow(const std::uint8_t *source, const std::vector<Taps> &columns, float *target)
{
    for (const Taps &tap : columns) {
        float sums[channels] = {};
        const std::uint8_t *pixel = source + static_cast<std::ptrdiff_t>(tap.First) * channels;
        for (const float weight : tap.Weights) {
            for (int channel = 0; channel < channels; ++channel) {
                sums[channel] += weight * pixel[channel];
            }
            pixel += channels;
        }
        std::copy(sums, sums + channels, target);
        target += channels;
    }
}

std::uint8_t ToByte(float value)
{
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// Horizontally filtered source rows, computed on demand and kept only while destination rows still
// need them: the rows one destination row reads never exceed the ring's size, and the first row read
// never moves backwards, so a slot is reused only once its row is no longer needed.
class RowRing
{
public:
    RowRing(const QImage &source, const std::vector<Taps> &columns, std::size_t capacity)
        : m_source(source)
        , m_columns(columns)
        , m_width(columns.size() * channels)
        , m_rows(capacity * m_width)
        , m_tags(capacity, -1)
    {
    }

    const float *Row(int row)
    {
        const std::size_t slot = static_cast<std::size_t>(row) % m_tags.size();
        float *data = m_rows.data() + slot * m_width;
        if (m_tags[slot] != row) {
            FilterRow(m_source.constScanLine(row), m_columns, data);
            m_tags[slot] = row;
        }
        return data;
    }

private:
    const QImage &m_source;
    const std::vector<Taps> &m_columns;
    std::size_t m_width;
    std::vector<float> m_rows;
    std::vector<int> m_tags;
};

} // namespace

double Kernel(double x) noexcept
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

QImage Resize(const QImage &source, QSize size)
{
    if (source.isNull() || size.isEmpty()) {
        return {};
    }
    const QImage pixels = source.format() == QImage::Format_ARGB32 || source.format() == QImage::Format_RGB32
        ? source
        : source.convertToFormat(QImage::Format_ARGB32);
    QImage target(size, pixels.format());
    if (target.isNull()) {
        return {};
    }
    const std::vector<Taps> columns = AxisTaps(pixels.width(), size.width());
    const std::vector<Taps> rows = AxisTaps(pixels.height(), size.height());
    RowRing ring(pixels, columns, WidestTap(rows));
    const std::size_t rowValues = columns.size() * channels;
    std::vector<float> sums(rowValues);
    for (int y = 0; y < size.height(); ++y) {
        const Taps &tap = rows[static_cast<std::size_t>(y)];
        std::fill(sums.begin(), sums.end(), 0.0F);
        for (std::size_t k = 0; k < tap.Weights.size(); ++k) {
            const float *row = ring.Row(tap.First + static_cast<int>(k));
            const float weight = tap.Weights[k];
            for (std::size_t i = 0; i < rowValues; ++i) {
                sums[i] += weight * row[i];
            }
        }
        std::uint8_t *line = target.scanLine(y);
        std::transform(sums.begin(), sums.end(), line, ToByte);
    }
    return target;
}

} // namespace quorin::pdfengine::imaging::MitchellResampler
