#include "engine/imaging/MitchellResampler.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorin::pdfengine::imaging {

namespace {

constexpr double b = 1.0 / 3.0;
constexpr double c = 1.0 / 3.0;
constexpr int channels = 4;

// For every target pixel, the source pixels that make it (from First[t], Count[t] of them) and their
// normalised weights (from Offset[t] in Weights), in one flat table that the inner loops walk in order.
struct Taps {
    std::vector<int> First;
    std::vector<int> Count;
    std::vector<std::size_t> Offset;
    std::vector<float> Weights;

    [[nodiscard]] int Widest() const { return Count.empty() ? 0 : *std::max_element(Count.begin(), Count.end()); }
};

Taps TapsFor(int sourceSize, int targetSize)
{
    const double scale = static_cast<double>(targetSize) / sourceSize;
    const double widen = std::min(scale, 1.0); // shrinking stretches the filter over more source pixels
    const double support = 2.0 / widen;
    Taps taps;
    std::vector<double> weights;
    for (int target = 0; target < targetSize; ++target) {
        const double center = (target + 0.5) / scale; // in source coordinates, pixel centres at j + 0.5
        const int first = std::max(0, static_cast<int>(std::floor(center - support)));
        const int last = std::min(sourceSize - 1, static_cast<int>(std::ceil(center + support)));
        weights.clear();
        double sum = 0;
        for (int source = first; source <= last; ++source) {
            weights.push_back(MitchellResampler::Kernel((source + 0.5 - center) * widen));
            sum += weights.back();
        }
        taps.Offset.push_back(taps.Weights.size());
        if (sum == 0) { // cannot happen with a support of two or more pixels; keeps the nearest pixel
            taps.First.push_back(std::clamp(static_cast<int>(center), 0, sourceSize - 1));
            taps.Count.push_back(1);
            taps.Weights.push_back(1.0F);
            continue;
        }
        taps.First.push_back(first);
        taps.Count.push_back(static_cast<int>(weights.size()));
        for (const double weight : weights) {
            taps.Weights.push_back(static_cast<float>(static_cast<float>(weight) / sum));
        }
    }
    return taps;
}

// value rounded half away from zero (as std::lround) after clamping to [0, limit], without a library call.
inline uchar ToByte(float value, float limit)
{
    const float clamped = std::clamp(value, 0.0F, limit);
    const int whole = static_cast<int>(clamped);
    return static_cast<uchar>(whole + (clamped - static_cast<float>(whole) >= 0.5F ? 1 : 0));
}

// The source as premultiplied blue, green, red, alpha, one row at a time, read in place for the layouts
// pictures come in and converted once for any other.
class SourceRows
{
public:
    explicit SourceRows(const QImage &source)
        : m_image(Readable(source))
    { }
    [[nodiscard]] int Width() const { return m_image.width(); }
    [[nodiscard]] int Height() const { return m_image.height(); }

    // Row y as floats, four a pixel.
    void Read(int y, float *out) const
    {
        const uchar *line = m_image.constScanLine(y);
        const int width = m_image.width();
        switch (m_image.format()) {
        case QImage::Format_RGB32: // the fourth byte is unused: opaque
            for (int x = 0; x < width; ++x, line += 4, out += 4) {
                out[0] = line[0];
                out[1] = line[1];
                out[2] = line[2];
                out[3] = 255;
            }
            break;
        case QImage::Format_Grayscale8:
            for (int x = 0; x < width; ++x, out += 4) {
                out[0] = out[1] = out[2] = line[x];
                out[3] = 255;
            }
            break;
        case QImage::Format_BGR888:
            for (int x = 0; x < width; ++x, line += 3, out += 4) {
                out[0] = line[0];
                out[1] = line[1];
                out[2] = line[2];
                out[3] = 255;
            }
            break;
        case QImage::Format_RGB888:
            for (int x = 0; x < width; ++x, line += 3, out += 4) {
                out[0] = line[2];
                out[1] = line[1];
                out[2] = line[0];
                out[3] = 255;
            }
            break;
        default: // premultiplied ARGB32
            for (int x = 0; x < width * channels; ++x) {
                out[x] = line[x];
            }
            break;
        }
    }

private:
    static QImage Readable(const QImage &source)
    {
        switch (source.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_Grayscale8:
        case QImage::Format_BGR888:
        case QImage::Format_RGB888:
        case QImage::Format_ARGB32_Premultiplied:
            return source;
        default:
            return source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
    }

    QImage m_image;
};

// The first pass: one source row filtered across to the target width.
void FilterAcross(const float *line, const Taps &across, int width, float *out)
{
    for (int x = 0; x < width; ++x, out += channels) {
        const float *weights = across.Weights.data() + across.Offset[static_cast<std::size_t>(x)];
        const float *pixel = line + static_cast<std::size_t>(across.First[static_cast<std::size_t>(x)]) * channels;
        float sum[channels] = {};
        for (int k = 0; k < across.Count[static_cast<std::size_t>(x)]; ++k, pixel += channels) {
            for (int ch = 0; ch < channels; ++ch) {
                sum[ch] += weights[k] * pixel[ch];
            }
        }
        std::copy(sum, sum + channels, out);
    }
}

// The rows of the first pass that the second needs, kept in a ring as tall as the widest filter: rows
// are made as the filter window moves down, so no copy of the whole picture is ever held.
class AcrossRing
{
public:
    AcrossRing(const SourceRows &source, const Taps &across, int width, int height)
        : m_source(source)
        , m_across(across)
        , m_width(width)
        , m_line(static_cast<std::size_t>(source.Width()) * channels)
        , m_rows(static_cast<std::size_t>(height), -1)
        , m_ring(static_cast<std::size_t>(height) * static_cast<std::size_t>(width) * channels)
    { }

    const float *Row(int y)
    {
        const std::size_t slot = static_cast<std::size_t>(y) % m_rows.size();
        float *row = m_ring.data() + slot * static_cast<std::size_t>(m_width) * channels;
        if (m_rows[slot] != y) {
            m_source.Read(y, m_line.data());
            FilterAcross(m_line.data(), m_across, m_width, row);
            m_rows[slot] = y;
        }
        return row;
    }

private:
    const SourceRows &m_source;
    const Taps &m_across;
    int m_width;
    std::vector<float> m_line;
    std::vector<int> m_rows;
    std::vector<float> m_ring;
};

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
    const SourceRows rows(source);
    const Taps across = TapsFor(rows.Width(), width);
    const Taps down = TapsFor(rows.Height(), height);
    AcrossRing ring(rows, across, width, down.Widest());

    // Then columns, a whole row at a time. Each target value gathers its taps in the same order as a
    // pixel-by-pixel sum, so the result does not depend on this loop order. Overshoot of the filter is
    // clamped, colours to their alpha (premultiplied).
    QImage output(width, height, QImage::Format_ARGB32_Premultiplied);
    std::vector<float> sum(static_cast<std::size_t>(width) * channels);
    bool opaque = true;
    for (int y = 0; y < height; ++y) {
        const float *weights = down.Weights.data() + down.Offset[static_cast<std::size_t>(y)];
        std::fill(sum.begin(), sum.end(), 0.0F);
        for (int k = 0; k < down.Count[static_cast<std::size_t>(y)]; ++k) {
            const float *row = ring.Row(down.First[static_cast<std::size_t>(y)] + k);
            const float weight = weights[k];
            for (std::size_t i = 0; i < sum.size(); ++i) {
                sum[i] += weight * row[i];
            }
        }
        uchar *pixel = output.scanLine(y);
        for (int x = 0; x < width; ++x, pixel += channels) {
            const float *value = sum.data() + static_cast<std::size_t>(x) * channels;
            pixel[3] = ToByte(value[3], 255); // memory order blue, green, red, alpha
            const auto alpha = static_cast<float>(pixel[3]);
            pixel[0] = ToByte(value[0], alpha);
            pixel[1] = ToByte(value[1], alpha);
            pixel[2] = ToByte(value[2], alpha);
            opaque = opaque && pixel[3] == 255;
        }
    }
    if (opaque) { // premultiplied and straight alpha are the same bytes
        output.reinterpretAsFormat(QImage::Format_ARGB32);
        return output;
    }
    return output.convertToFormat(QImage::Format_ARGB32);
}

} // namespace quorin::pdfengine::imaging
