/*
 * Compresses pages as they arrive and later writes them as one TIFF in a single forward pass,
 * without seeking. After the header, each page is a block of strip, padding, bit depths,
 * resolution and directory, in that order. AddPage adds up block sizes with PageBytes to enforce
 * the limit, and WriteTo uses the same sizes to work out offsets before the bytes they point to
 * are written. PageBytes and WriteTo must therefore change together.
 */
#include "engine/creation/TiffWriter.h"

#include "engine/PdfException.h"
#include "engine/creation/PdfImageExport.h"
#include "platform/core/Errors.h"

#include <QScopeGuard>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <zlib.h>

namespace quorin::pdfengine::creation {

namespace {

constexpr quint32 resolutionDenominator = 100;
// Must match the number of Entry calls in WriteTo; a directory then takes 2 + 13 * 12 + 4 = 162
// bytes.
constexpr quint16 entryCount = 13;
constexpr qint64 directoryBytes = 2 + entryCount * 12 + 4;
constexpr qint64 bitsBytes = 6; // three SHORTs 8, 8, 8
constexpr qint64 rationalBytes = 8; // the resolution, shared by X and Y

enum Type : quint16 {
    Short = 3,
    Long = 4,
    Rational = 5,
};

// Little-endian on any host, to agree with the "II" mark in the header.
void Put16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void Put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// Appends one 12-byte directory entry. A single Short occupies the first two bytes of the value
// field and is padded with zeros. Otherwise value fills all four bytes, either as the number
// itself or, when the data is larger, as its file offset.
void Entry(QByteArray &out, quint16 tag, Type type, quint32 count, quint32 value)
{
    Put16(out, tag);
    Put16(out, type);
    Put32(out, count);
    if (type == Short && count == 1) {
        Put16(out, static_cast<quint16>(value));
        Put16(out, 0);
    } else {
        Put32(out, value);
    }
}

// One zlib stream (RFC 1950) of the page as RGB, built row by row so that no RGB copy of the page exists.
QByteArray DeflateRgb(const QByteArray &bgra, int width, int height)
{
    z_stream stream {};
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) {
        throw core::InvalidOperationException(QStringLiteral("Could not start compressing the image."));
    }
    // Set up after deflateInit has succeeded, so the stream is released on every later way out,
    // exceptions included.
    const auto end = qScopeGuard([&stream] { deflateEnd(&stream); });
    QByteArray compressed;
    QByteArray row(static_cast<qsizetype>(width) * 3, Qt::Uninitialized);
    QByteArray chunk(65536, Qt::Uninitialized);
    for (int y = 0; y < height; ++y) {
        // The cast comes before the multiplication, so the row offset of a large page does not
        // overflow int.
        const auto *source = reinterpret_cast<const uchar *>(bgra.constData()) + static_cast<qsizetype>(y) * width * 4;
        auto *target = reinterpret_cast<uchar *>(row.data());
        for (int x = 0; x < width; ++x, source += 4, target += 3) {
            target[0] = source[2];
            target[1] = source[1];
            target[2] = source[0];
        }
        stream.next_in = reinterpret_cast<Bytef *>(row.data());
        stream.avail_in = static_cast<uInt>(row.size());
        // The last row finishes the zlib stream; earlier rows may stay buffered inside deflate.
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        int result = Z_OK;
        do {
            stream.next_out = reinterpret_cast<Bytef *>(chunk.data());
            stream.avail_out = static_cast<uInt>(chunk.size());
            result = deflate(&stream, flush);
            compressed.append(chunk.constData(), chunk.size() - static_cast<qsizetype>(stream.avail_out));
        } while (stream.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    }
    return compressed;
}

} // namespace

TiffWriter::TiffWriter(double dpi, qint64 limit)
    : m_resolution(static_cast<quint32>(std::nearbyint(dpi * resolutionDenominator)))
    , m_limit(std::min(limit, MaxFileBytes))
{ }

// Size of a page's whole block. A strip of 1001 bytes gives 1001 + 1 + 6 + 8 + 162 = 1178, and the
// result is even for any strip.
qint64 TiffWriter::PageBytes(const Page &page)
{
    return page.Strip.size() + (page.Strip.size() % 2) + bitsBytes + rationalBytes + directoryBytes;
}

void TiffWriter::AddPage(const QByteArray &bgra, int width, int height)
{
    // Computed in 64 bits so that large dimensions cannot wrap around and pass the test. A longer
    // buffer is accepted and its excess ignored.
    if (width <= 0 || height <= 0 || bgra.size() < qint64(width) * height * 4) {
        throw core::ArgumentException(
            QStringLiteral("The page pixels do not match their size."), QStringLiteral("bgra"));
    }
    Page page {DeflateRgb(bgra, width, height), width, height};
    const qint64 bytes = PageBytes(page);
    // Padding is counted from the strip's own start, which is always even: every piece before it is.
    if (m_fileBytes + bytes > m_limit) {
        throw PdfException(PdfError::TooLarge, QStringLiteral("The TIFF file would be larger than 4 GB."));
    }
    m_fileBytes += bytes;
    m_pages.push_back(std::move(page));
}

void TiffWriter::WriteTo(QIODevice &output) const
{
    QByteArray header("II", 2);
    Put16(header, 42);
    // The directory ends its block, so the first one lies at 8 + 1178 - 162 = 1024 for the
    // 1178-byte block above. Zero stands for no directory.
    Put32(header, m_pages.empty() ? 0 : static_cast<quint32>(8 + PageBytes(m_pages.front()) - directoryBytes));
    PdfImageExport::WriteAll(output, header);
    qint64 position = 8;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        const Page &page = m_pages[i];
        const auto strip = static_cast<quint32>(position);
        PdfImageExport::WriteAll(output, page.Strip);
        QByteArray tail;
        // TIFF wants directories and the values they point to on even offsets.
        if (page.Strip.size() % 2 != 0) {
            tail.append('\0');
        }
        // The tail holds at most the padding byte here, so this is where the bit depths begin: 8 +
        // 1001 + 1 = 1010 in the same example, with the resolution at 1016.
        const auto bits = static_cast<quint32>(position + page.Strip.size() + tail.size());
        for (int sample = 0; sample < 3; ++sample) {
            Put16(tail, 8);
        }
        const quint32 rational = bits + bitsBytes;
        Put32(tail, m_resolution);
        Put32(tail, resolutionDenominator);
        const qint64 end = position + PageBytes(page);
        // Found the same way as the first directory, from the end of this block; zero ends the
        // chain.
        const quint32 next
            = i + 1 < m_pages.size() ? static_cast<quint32>(end + PageBytes(m_pages[i + 1]) - directoryBytes) : 0;
        Put16(tail, entryCount);
        // TIFF requires entries in ascending tag order, so a new one must go in at its place.
        Entry(tail, 256, Long, 1, static_cast<quint32>(page.Width));
        Entry(tail, 257, Long, 1, static_cast<quint32>(page.Height));
        Entry(tail, 258, Short, 3, bits);
        Entry(tail, 259, Short, 1, 8); // Deflate
        Entry(tail, 262, Short, 1, 2); // RGB
        Entry(tail, 273, Long, 1, strip);
        Entry(tail, 277, Short, 1, 3);
        Entry(tail, 278, Long, 1, static_cast<quint32>(page.Height));
        Entry(tail, 279, Long, 1, static_cast<quint32>(page.Strip.size()));
        Entry(tail, 282, Rational, 1, rational);
        Entry(tail, 283, Rational, 1, rational);
        Entry(tail, 284, Short, 1, 1); // chunky
        Entry(tail, 296, Short, 1, 2); // inch
        Put32(tail, next);
        PdfImageExport::WriteAll(output, tail);
        // Holds only if the strip and tail just written add up to PageBytes.
        position = end;
    }
}

} // namespace quorin::pdfengine::creation
