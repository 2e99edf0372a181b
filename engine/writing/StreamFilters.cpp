/*
 * Decodes PDF stream data in two independent steps: Inflate expands zlib data chunk by chunk under
 * a size limit, and UndoPngPredictor turns predictor-coded rows back into plain bytes. Neither
 * calls the other, so a caller whose data has both layers inflates first and passes the result on.
 * Corrupt zlib data ends in an exception, while an unusable column count gives an empty array.
 */
#include "engine/writing/StreamFilters.h"

#include "platform/core/Errors.h"

#define ZLIB_CONST
#include <zlib.h>

#include <cstdlib>
#include <limits>
#include <memory>

namespace quorin::pdfengine::writing::StreamFilters {

namespace {

core::InvalidDataException Damaged()
{
    return core::InvalidDataException(QStringLiteral("A compressed stream in the file is damaged."));
}

struct InflateEnd {
    void operator()(z_stream *stream) const { inflateEnd(stream); }
};

// Picks the neighbour closest to a + b - c, with ties going to a, then b. For a = 50, b = 60, c =
// 52 the estimate is 58, the distances are 8, 2 and 6, and b is returned.
int Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) {
        return a;
    }
    return pb <= pc ? b : c;
}

} // namespace

QByteArray Inflate(const QByteArray &data, qsizetype limit)
{
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK) {
        throw core::InvalidOperationException(QStringLiteral("The decompressor could not be started."));
    }
    // Set up only once inflateInit has succeeded, so inflateEnd runs on every later exit, throws
    // included. The z_stream itself is on the stack and is not freed.
    const std::unique_ptr<z_stream, InflateEnd> guard(&stream);
    stream.next_in = reinterpret_cast<const Bytef *>(data.constData());
    stream.avail_in = uInt(qMin<qsizetype>(data.size(), std::numeric_limits<uInt>::max()));
    QByteArray out;
    constexpr qsizetype chunk = 64 * 1024;
    while (true) {
        if (out.size() >= limit) {
            throw core::InvalidDataException(
                QStringLiteral("A compressed stream in the file expands beyond the size that can be read."));
        }
        const qsizetype before = out.size();
        // The last chunk shrinks to what the limit still allows, so out never grows past it.
        const qsizetype room = qMin(chunk, limit - before);
        out.resize(before + room);
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + before);
        stream.avail_out = uInt(room);
        const int result = inflate(&stream, Z_NO_FLUSH);
        out.resize(before + room - qsizetype(stream.avail_out));
        if (result == Z_STREAM_END) {
            return out;
        }
        if (result == Z_BUF_ERROR && stream.avail_in == 0) {
            return out; // the data ended early: keep what it held, as readers commonly do
        }
        if (result != Z_OK && result != Z_BUF_ERROR) {
            throw Damaged();
        }
    }
}

QByteArray UndoPngPredictor(const QByteArray &data, qint64 columns)
{
    // One full row needs columns + 1 bytes. Testing this first also keeps width + 1 from
    // overflowing.
    if (columns < 1 || columns >= data.size()) {
        return {};
    }
    const qsizetype width = qsizetype(columns);
    const qsizetype rows = data.size() / (width + 1);
    QByteArray out(rows * width, '\0');
    auto *target = reinterpret_cast<unsigned char *>(out.data());
    const auto *source = reinterpret_cast<const unsigned char *>(data.constData());
    for (qsizetype row = 0; row < rows; ++row) {
        const unsigned char type = source[row * (width + 1)];
        const unsigned char *in = source + row * (width + 1) + 1;
        unsigned char *line = target + row * width;
        const unsigned char *above = row > 0 ? line - width : nullptr;
        for (qsizetype x = 0; x < width; ++x) {
            const int left = x > 0 ? line[x - 1] : 0;
            const int up = above ? above[x] : 0;
            const int upperLeft = above && x > 0 ? above[x - 1] : 0;
            int predicted = 0;
            switch (type) {
            case 1: predicted = left; break;
            case 2: predicted = up; break;
            case 3: predicted = (left + up) / 2; break;
            case 4: predicted = Paeth(left, up, upperLeft); break;
            default: break;
            }
            // Left and above come from bytes already decoded, so rows and columns must run in
            // ascending order. The sum wraps at 256: 200 + 100 gives 44.
            line[x] = static_cast<unsigned char>((in[x] + predicted) & 0xFF);
        }
    }
    return out;
}

} // namespace quorin::pdfengine::writing::StreamFilters
