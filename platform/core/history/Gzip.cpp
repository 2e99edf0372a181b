#include "platform/core/history/Gzip.h"

#include "platform/core/Errors.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace quorin::core::filesystem::Gzip {

namespace {

constexpr int gzipWindowBits = 15 + 16; // the largest window, with a gzip header and trailer
constexpr int memoryLevel = 8;
constexpr qsizetype chunk = 1 << 16;
// zlib counts in 32-bit units; larger inputs are fed in slices.
constexpr qsizetype largestSlice = std::numeric_limits<uInt>::max() / 2;

InvalidDataException Damaged()
{
    return InvalidDataException(QStringLiteral("The stored version is damaged and cannot be read."));
}

Bytef *Input(const QByteArray &bytes, qsizetype offset)
{
    // zlib never writes through next_in; its interface just is not const.
    return reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData() + offset));
}

// Hands zlib the next slice of input when it has used up the last one.
void Feed(z_stream &stream, const QByteArray &bytes, qsizetype &offset)
{
    if (stream.avail_in == 0 && offset < bytes.size()) {
        const qsizetype slice = std::min(bytes.size() - offset, largestSlice);
        stream.next_in = Input(bytes, offset);
        stream.avail_in = static_cast<uInt>(slice);
        offset += slice;
    }
}

// Runs the stream step until it reports the end, appending every produced chunk to output.
template<typename Step>
void Pump(z_stream &stream, QByteArray &output, Step step)
{
    int status = Z_OK;
    do {
        const qsizetype before = output.size();
        output.resize(before + chunk);
        stream.next_out = reinterpret_cast<Bytef *>(output.data() + before);
        stream.avail_out = static_cast<uInt>(chunk);
        status = step();
        output.resize(output.size() - stream.avail_out);
    } while (status == Z_OK);
}

} // namespace

QByteArray Compress(const QByteArray &bytes)
{
    z_stream stream{};
    const int started = deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, gzipWindowBits, memoryLevel,
                                     Z_DEFAULT_STRATEGY);
    if (started != Z_OK) {
        throw InvalidOperationException(QStringLiteral("The compressor could not be started."));
    }
    QByteArray output;
    qsizetype offset = 0;
    int status = Z_OK;
    Pump(stream, output, [&] {
        Feed(stream, bytes, offset);
        status = deflate(&stream, offset < bytes.size() ? Z_NO_FLUSH : Z_FINISH);
        return status;
    });
    deflateEnd(&stream);
    if (status != Z_STREAM_END) {
        throw InvalidOperationException(QStringLiteral("The content could not be compressed."));
    }
    return output;
}

QByteArray Decompress(const QByteArray &gzip)
{
    z_stream stream{};
    if (inflateInit2(&stream, gzipWindowBits) != Z_OK) {
        throw InvalidOperationException(QStringLiteral("The decompressor could not be started."));
    }
    QByteArray output;
    qsizetype offset = 0;
    int status = Z_OK;
    do {
        // One pass per member; another member may follow the end of the first.
        Pump(stream, output, [&] {
            Feed(stream, gzip, offset);
            status = inflate(&stream, Z_NO_FLUSH);
            return status;
        });
        if (status == Z_STREAM_END && (stream.avail_in > 0 || offset < gzip.size())) {
            inflateReset(&stream);
            status = Z_OK;
        }
    } while (status == Z_OK);
    inflateEnd(&stream);
    if (status != Z_STREAM_END) {
        throw Damaged();
    }
    return output;
}

} // namespace quorin::core::filesystem::Gzip
