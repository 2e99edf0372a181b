#include "engine/imaging/MitchellResampler.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace quorin::pdfengine::imaging {

namespace {

constexpr double b = 1.0 / 3.0;
constexpr double c = 1.0 / 3.0;
constexpr int channels = 4;

// One pixel's four channels, and two pixels side by side, as the compiler's vector types: each operation
// works on every lane alike, exactly as the same operation on single floats would, so the results are the
// scalar results bit for bit. Neither build below has fused multiply-adds (AVX2 does not bring them), so
// a product is rounded before it is added, as in the scalar sums.
using Float4 = float __attribute__((vector_size(16)));
using Float8 = float __attribute__((vector_size(32)));
using Int4 = std::int32_t __attribute__((vector_size(16)));
using Int8 = std::int32_t __attribute__((vector_size(32)));
using Bytes4 = std::uint8_t __attribute__((vector_size(4)));
using Bytes8 = std::uint8_t __attribute__((vector_size(8)));

// The loops that carry the work are built twice, for AVX2 and for the baseline processor, and the one
// the processor running them supports is picked when the program loads.
#define VELLIX_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))

Float4 LoadPixel(const float *from)
{
    Float4 pixel;
    std::memcpy(&pixel, from, sizeof pixel);
    return pixel;
}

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

// The taps of neighbouring target pixels 2p and 2p + 1 side by side, for filtering both at once: at each
// step the first one's weight in four lanes and the second one's in the other four. The shorter filter is
// padded with zero weights over the pixels after its own (the source row carries Widest() spare pixels of
// zero at its end): each padded product is +0, and adding +0 leaves any sum as it was, as no sum of these
// products is ever -0. An odd last pixel is filtered alone.
struct PairedTaps {
    std::vector<int> Count; // per pair, the longer of the two filters
    std::vector<std::size_t> Offset;
    std::vector<Float8> Weights;

    explicit PairedTaps(const Taps &taps)
    {
        for (std::size_t first = 0; first + 1 < taps.First.size(); first += 2) {
            const int count = std::max(taps.Count[first], taps.Count[first + 1]);
            Count.push_back(count);
            Offset.push_back(Weights.size());
            for (int k = 0; k < count; ++k) {
                const float a = k < taps.Count[first] ? taps.Weights[taps.Offset[first] + std::size_t(k)] : 0.0F;
                const float b
                    = k < taps.Count[first + 1] ? taps.Weights[taps.Offset[first + 1] + std::size_t(k)] : 0.0F;
                Weights.push_back(Float8 {a, a, a, a, b, b, b, b});
            }
        }
    }
};

// Values clamped to [0, limit] and rounded half away from zero (as std::lround), as whole numbers. Vectors
// go by reference: a vector wider than the baseline's registers may not cross a call by value.
template<typename Floats, typename Ints>
inline void Round(const Floats &value, const Floats &limit, Ints &rounded)
{
    const Floats zero = {};
    const Floats clamped = value < zero ? zero : (limit < value ? limit : value); // as std::clamp
    const Ints whole = __builtin_convertvector(clamped, Ints); // truncated, as a cast
    const Ints up = clamped - __builtin_convertvector(whole, Floats) >= 0.5F; // -1 where true
    rounded = whole - up;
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
                Bytes4 bytes;
                std::memcpy(&bytes, line, sizeof bytes);
                Float4 pixel = __builtin_convertvector(bytes, Float4);
                pixel[3] = 255;
                std::memcpy(out, &pixel, sizeof pixel);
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
                Bytes4 bytes {line[0], line[1], line[2], 255};
                if (x + 1 < width) { // the next pixel's first byte is there to read along: one load
                    std::memcpy(&bytes, line, sizeof bytes);
                    bytes[3] = 255;
                }
                const Float4 pixel = __builtin_convertvector(bytes, Float4);
                std::memcpy(out, &pixel, sizeof pixel);
            }
            break;
        case QImage::Format_RGB888:
            for (int x = 0; x < width; ++x, line += 3, out += 4) {
                const Float4 pixel = __builtin_convertvector((Bytes4 {line[2], line[1], line[0], 255}), Float4);
                std::memcpy(out, &pixel, sizeof pixel);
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

// The first pass: one source row filtered across to the target width, two target pixels at a time. The
// row holds Widest() spare pixels of zero after its last one (see PairedTaps).
VELLIX_WIDE_VECTORS void FilterAcross(const float *line, const Taps &across, const PairedTaps &pairs, float *out)
{
    const std::size_t width = across.First.size();
    for (std::size_t pair = 0; pair < pairs.Count.size(); ++pair, out += 2 * channels) {
        const Float8 *weights = pairs.Weights.data() + pairs.Offset[pair];
        const float *a = line + static_cast<std::size_t>(across.First[2 * pair]) * channels;
        const float *b = line + static_cast<std::size_t>(across.First[2 * pair + 1]) * channels;
        Float8 sum = {};
        for (int k = 0; k < pairs.Count[pair]; ++k, a += channels, b += channels) {
            Float8 pixels;
            std::memcpy(&pixels, a, sizeof(Float4));
            std::memcpy(reinterpret_cast<char *>(&pixels) + sizeof(Float4), b, sizeof(Float4));
            sum += weights[k] * pixels;
        }
        std::memcpy(out, &sum, sizeof sum);
    }
    if (width % 2 == 1) {
        const float *weights = across.Weights.data() + across.Offset[width - 1];
        const float *pixel = line + static_cast<std::size_t>(across.First[width - 1]) * channels;
        Float4 sum = {};
        for (int k = 0; k < across.Count[width - 1]; ++k, pixel += channels) {
            sum += weights[k] * LoadPixel(pixel);
        }
        std::memcpy(out, &sum, sizeof sum);
    }
}

// The second pass's step: sum += weight x row, value by value.
VELLIX_WIDE_VECTORS void AddWeighted(float *sum, const float *row, float weight, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        sum[i] += weight * row[i];
    }
}

// Pixels of premultiplied sums as bytes, clamped: alpha to [0, 255], the colours to their alpha.
template<typename Floats, typename Ints, typename Bytes>
inline void ToPixels(const Floats &value, Ints &alpha, Bytes &pixels)
{
    constexpr std::size_t lanes = sizeof(Floats) / sizeof(float);
    Floats limit;
    for (std::size_t lane = 0; lane < lanes; ++lane) {
        limit[lane] = 255;
    }
    Round(value, limit, alpha);
    for (std::size_t lane = 0; lane < lanes; ++lane) {
        limit[lane] = lane % channels == 3 ? 255.0F : static_cast<float>(alpha[lane | 3]);
    }
    Ints rounded;
    Round(value, limit, rounded);
    pixels = __builtin_convertvector(rounded, Bytes);
}

// One finished row of premultiplied sums as bytes (memory order blue, green, red, alpha), two pixels at a
// time; overshoot of the filter is clamped. Whether every pixel came out opaque.
VELLIX_WIDE_VECTORS bool StoreRow(const float *sum, uchar *pixel, int width)
{
    bool opaque = true;
    int x = 0;
    for (; x + 1 < width; x += 2, pixel += 2 * channels, sum += 2 * channels) {
        Float8 value;
        std::memcpy(&value, sum, sizeof value);
        Int8 alpha;
        Bytes8 bytes;
        ToPixels(value, alpha, bytes);
        std::memcpy(pixel, &bytes, sizeof bytes);
        opaque = opaque && alpha[3] == 255 && alpha[7] == 255;
    }
    if (x < width) {
        Int4 alpha;
        Bytes4 bytes;
        ToPixels(LoadPixel(sum), alpha, bytes);
        std::memcpy(pixel, &bytes, sizeof bytes);
        opaque = opaque && alpha[3] == 255;
    }
    return opaque;
}

// The rows of the first pass that the second needs, kept in a ring as tall as the widest filter: rows
// are made as the filter window moves down, so no copy of the whole picture is ever held.
class AcrossRing
{
public:
    AcrossRing(const SourceRows &source, const Taps &across, const PairedTaps &pairs, int width, int height)
        : m_source(source)
        , m_across(across)
        , m_pairs(pairs)
        , m_width(width)
        , m_line(static_cast<std::size_t>(source.Width() + across.Widest()) * channels) // spare zeros at the end
        , m_rows(static_cast<std::size_t>(height), -1)
        , m_ring(static_cast<std::size_t>(height) * static_cast<std::size_t>(width) * channels)
    { }

    const float *Row(int y)
    {
        const std::size_t slot = static_cast<std::size_t>(y) % m_rows.size();
        float *row = m_ring.data() + slot * static_cast<std::size_t>(m_width) * channels;
        if (m_rows[slot] != y) {
            m_source.Read(y, m_line.data());
            FilterAcross(m_line.data(), m_across, m_pairs, row);
            m_rows[slot] = y;
        }
        return row;
    }

private:
    const SourceRows &m_source;
    const Taps &m_across;
    const PairedTaps &m_pairs;
    int m_width;
    std::vector<float> m_line;
    std::vector<int> m_rows;
    std::vector<float> m_ring;
};

// One resize: the source, the filters of both passes and the output's pixels.
struct Resizing {
    const SourceRows &Source;
    const Taps &Across;
    const PairedTaps &Pairs;
    const Taps &Down;
    int Width;
    uchar *Bits; // the output's first row
    qsizetype Stride;
};

// Output rows from First up to Last, which one thread makes with a ring of first-pass rows of its own.
struct Band {
    int First = 0;
    int Last = 0;
    bool Opaque = true; // whether every pixel came out opaque
};

// Bands are at least this tall, so that the first-pass rows two bands both make (as many as the
// filter is tall) cost little; and at most this many share a picture.
constexpr int minimumBandRows = 256;
constexpr int maximumBands = 4;

std::vector<Band> BandsFor(int height)
{
    const int threads = std::clamp(QThreadPool::globalInstance()->maxThreadCount(), 1, maximumBands);
    const int count = std::clamp(height / minimumBandRows, 1, threads);
    std::vector<Band> bands;
    for (int band = 0; band < count; ++band) {
        bands.push_back(Band {height * band / count, height * (band + 1) / count});
    }
    return bands;
}

// The second pass over a band's rows: columns, a whole row at a time. Each target value gathers its
// taps in the same order as a pixel-by-pixel sum, so the result depends neither on this loop order nor
// on where the bands part.
void FilterDown(const Resizing &resizing, Band &band)
{
    AcrossRing ring(resizing.Source, resizing.Across, resizing.Pairs, resizing.Width, resizing.Down.Widest());
    std::vector<float> sum(static_cast<std::size_t>(resizing.Width) * channels);
    for (int y = band.First; y < band.Last; ++y) {
        const std::size_t row = static_cast<std::size_t>(y);
        const float *weights = resizing.Down.Weights.data() + resizing.Down.Offset[row];
        std::fill(sum.begin(), sum.end(), 0.0F);
        for (int k = 0; k < resizing.Down.Count[row]; ++k) {
            AddWeighted(sum.data(), ring.Row(resizing.Down.First[row] + k), weights[k], sum.size());
        }
        band.Opaque = StoreRow(sum.data(), resizing.Bits + y * resizing.Stride, resizing.Width) && band.Opaque;
    }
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
    const SourceRows rows(source);
    const Taps across = TapsFor(rows.Width(), width);
    const Taps down = TapsFor(rows.Height(), height);
    const PairedTaps pairs(across);
    QImage output(width, height, QImage::Format_ARGB32_Premultiplied);
    if (output.isNull()) { // too large to hold
        return {};
    }
    const Resizing resizing {rows, across, pairs, down, width, output.bits(), output.bytesPerLine()};

    // Tall pictures are made in bands at once, on the global thread pool's threads.
    std::vector<Band> bands = BandsFor(height);
    if (bands.size() == 1) {
        FilterDown(resizing, bands.front());
    } else {
        QtConcurrent::blockingMap(bands, [&resizing](Band &band) { FilterDown(resizing, band); });
    }
    const bool opaque = std::all_of(bands.begin(), bands.end(), [](const Band &band) { return band.Opaque; });
    if (opaque) { // premultiplied and straight alpha are the same bytes
        output.reinterpretAsFormat(QImage::Format_ARGB32);
        return output;
    }
    return output.convertToFormat(QImage::Format_ARGB32);
}

} // namespace quorin::pdfengine::imaging
