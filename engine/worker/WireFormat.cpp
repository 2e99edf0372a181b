/*
 * Turns values into little-endian bytes and back, and moves those bytes over file descriptors or
 * memory. A WireWriter gathers a message as a list of earlier parts plus a tail still being
 * filled, then hands them in order to a sink or joins them into one array. A WireReader pulls
 * values from a source in the same order and widths, since nothing in the bytes says what type
 * comes next. Sources and sinks hide short reads, short writes and interrupted calls, so the code
 * above them sees a value whole or an exception.
 */
#include "engine/worker/WireFormat.h"

#include "engine/PdfException.h"
#include "platform/core/Utf16.h"

#include <QtEndian>

#include <poll.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>

namespace quorin::pdfengine::worker {

namespace {

constexpr qsizetype FdBufferSize = 1 << 20; // large reads keep big replies (pages, documents) cheap
constexpr qsizetype AttachedBlockSize = 1 << 16; // blocks this large are sent from their own memory

} // namespace

EndOfStreamException::EndOfStreamException()
    : IOException(QStringLiteral("The stream ended unexpectedly."))
{ }

BufferSource::BufferSource(QByteArray bytes)
    : m_bytes(std::move(bytes))
{ }

void BufferSource::ReadExact(char *destination, qsizetype length)
{
    // Checked before copying, so a read that asks for too much throws with the position unchanged.
    if (length > Remaining()) {
        throw EndOfStreamException();
    }
    std::memcpy(destination, m_bytes.constData() + m_position, static_cast<size_t>(length));
    m_position += length;
}

FdSource::FdSource(int fd)
    : m_fd(fd)
    , m_buffer(FdBufferSize, Qt::Uninitialized)
{ }

// The settings stay in force for later reads until the next call; -1 with an empty deadline
// restores plain blocking reads. Bytes already in the buffer are handed out without consulting
// either.
void FdSource::Watch(int wake, Deadline deadline)
{
    m_wake = wake;
    m_deadline = deadline;
}

void FdSource::WaitUntilReadable() const
{
    if (m_wake < 0 && !m_deadline) {
        return;
    }
    while (true) {
        int timeout = -1;
        if (m_deadline) {
            // Rounded up because poll counts whole milliseconds: with 0.4 ms left, rounding down
            // would give 0 and time out early, while this waits 1 ms. The time left is worked out
            // again on each pass, so interrupted waits do not extend the deadline.
            const auto left
                = std::chrono::ceil<std::chrono::milliseconds>(*m_deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                throw core::TimeoutException(QStringLiteral("The PDF worker did not answer in time."));
            }
            timeout = static_cast<int>(std::min<qint64>(left.count(), std::numeric_limits<int>::max()));
        }
        pollfd watched[2] = {{m_fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
        // A result of 0 or an EINTR falls through both checks below and loops; after a timeout the
        // next pass finds no time left and throws.
        const int ready = ::poll(watched, m_wake >= 0 ? 2 : 1, timeout);
        if (ready < 0 && errno != EINTR) {
            core::ThrowForErrno(errno, QStringLiteral("Could not wait for the PDF worker's stream:"));
        }
        // Tested before the stream, so a cancellation wins even when bytes are ready at the same
        // moment.
        if (ready > 0 && m_wake >= 0 && watched[1].revents != 0) {
            throw core::OperationCanceledException();
        }
        if (ready > 0 && watched[0].revents != 0) {
            return; // bytes, the end of the stream or an error: the read tells which
        }
    }
}

void FdSource::ReadExact(char *destination, qsizetype length)
{
    while (length > 0) {
        // The descriptor is read only once the buffer is empty, which keeps the bytes in order. A
        // 1.5 MiB request reads directly until less than 1 MiB is missing, then goes through the
        // buffer, which may also take in the start of the next message; that surplus is what
        // HasBufferedInput reports.
        if (m_start == m_end) {
            WaitUntilReadable();
            // Large requests go straight into the destination rather than through the buffer.
            char *target = length >= m_buffer.size() ? destination : m_buffer.data();
            const qsizetype want = length >= m_buffer.size() ? length : m_buffer.size();
            const ssize_t got = ::read(m_fd, target, static_cast<size_t>(want));
            if (got == 0) {
                throw EndOfStreamException();
            }
            if (got < 0) {
                if (errno == EINTR) {
                    // Goes back through the wait, so the deadline and the wake descriptor are
                    // checked again before the retry.
                    continue;
                }
                core::ThrowForErrno(errno, QStringLiteral("Could not read from the PDF worker's stream:"));
            }
            if (target == destination) {
                destination += got;
                length -= got;
                continue;
            }
            m_start = 0;
            m_end = got;
        }
        const qsizetype take = std::min(length, m_end - m_start);
        std::memcpy(destination, m_buffer.constData() + m_start, static_cast<size_t>(take));
        m_start += take;
        destination += take;
        length -= take;
    }
}

void FdSink::WriteAll(const char *data, qsizetype length)
{
    while (length > 0) {
        const ssize_t written = ::write(m_fd, data, static_cast<size_t>(length));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            core::ThrowForErrno(errno, QStringLiteral("Could not write to the PDF worker's stream:"));
        }
        // A pipe may accept only part of the data, so the loop carries on from the first byte not
        // yet taken.
        data += written;
        length -= written;
    }
}

void WireWriter::WriteRaw(const void *data, qsizetype length)
{
    m_data.append(static_cast<const char *>(data), length);
}

void WireWriter::WriteByte(quint8 value)
{
    m_data.append(static_cast<char>(value));
}

void WireWriter::WriteBool(bool value)
{
    WriteByte(value ? 1 : 0);
}

void WireWriter::WriteInt32(qint32 value)
{
    const qint32 little = qToLittleEndian(value);
    WriteRaw(&little, sizeof little);
}

void WireWriter::WriteUInt32(quint32 value)
{
    const quint32 little = qToLittleEndian(value);
    WriteRaw(&little, sizeof little);
}

void WireWriter::WriteInt64(qint64 value)
{
    const qint64 little = qToLittleEndian(value);
    WriteRaw(&little, sizeof little);
}

void WireWriter::WriteFloat32(float value)
{
    // The bit pattern travels as an integer, so negative zero and NaN payloads are not altered by
    // a numeric conversion.
    WriteUInt32(std::bit_cast<quint32>(value));
}

void WireWriter::WriteFloat64(double value)
{
    WriteInt64(std::bit_cast<qint64>(value));
}

void WireWriter::WriteString(const QString &value)
{
    // The length counts UTF-8 bytes, not UTF-16 units, so the text is converted first. Lone
    // surrogates have no valid UTF-8 form and are replaced beforehand.
    const QByteArray utf8 = core::ReplaceLoneSurrogates(value).toUtf8();
    auto length = static_cast<quint32>(utf8.size());
    // Seven bits per byte, lowest first, with the high bit meaning that more follow: 300 becomes
    // 0xAC (44 plus the flag), then 0x02.
    while (length >= 0x80) {
        WriteByte(static_cast<quint8>(length | 0x80));
        length >>= 7;
    }
    WriteByte(static_cast<quint8>(length));
    m_data.append(utf8);
}

void WireWriter::WriteBlock(const QByteArray &value)
{
    // Checked before the length is written, so a refused block leaves the writer as it was.
    if (value.size() > std::numeric_limits<qint32>::max()) {
        throw PdfException(PdfError::TooLarge, QStringLiteral("The result is too large to pass between processes."));
    }
    WriteInt32(static_cast<qint32>(value.size()));
    if (value.size() < AttachedBlockSize) {
        m_data.append(value);
        return;
    }
    // The tail, which already ends with this block's length, must become a part before the block
    // does, or the length would follow its bytes. The block is shared rather than copied, and
    // later values start a new tail.
    m_parts.push_back(std::exchange(m_data, {}));
    m_parts.push_back(value);
}

void WireWriter::Append(const WireWriter &other)
{
    // Our own tail precedes the other writer's parts, so it is closed off first; without such
    // parts a plain append keeps the order.
    if (!other.m_parts.empty()) {
        m_parts.push_back(std::exchange(m_data, {}));
        m_parts.insert(m_parts.end(), other.m_parts.begin(), other.m_parts.end());
    }
    m_data.append(other.m_data);
}

QByteArray WireWriter::Data() const
{
    if (m_parts.empty()) {
        return m_data;
    }
    QByteArray whole;
    for (const QByteArray &part : m_parts) {
        whole.append(part);
    }
    whole.append(m_data);
    return whole;
}

quint8 WireWriter::FirstByte() const
{
    const QByteArray &first = m_parts.empty() ? m_data : m_parts.front();
    return first.isEmpty() ? 0 : static_cast<quint8>(first.front());
}

QByteArray WireWriter::Take()
{
    // Joined before clearing; the writer is then empty and can build another message.
    QByteArray whole = Data();
    m_parts.clear();
    m_data.clear();
    return whole;
}

void WireWriter::SendTo(IByteSink &sink) const
{
    for (const QByteArray &part : m_parts) {
        sink.WriteAll(part.constData(), part.size());
    }
    // The tail holds the newest bytes and so goes last.
    sink.WriteAll(m_data.constData(), m_data.size());
}

WireReader::WireReader(IByteSource &source)
    : m_source(source)
{ }

template<typename T>
T WireReader::ReadLittleEndian()
{
    T value {};
    m_source.ReadExact(reinterpret_cast<char *>(&value), sizeof value);
    return qFromLittleEndian(value);
}

quint8 WireReader::ReadByte()
{
    return ReadLittleEndian<quint8>();
}

bool WireReader::ReadBool()
{
    return ReadByte() != 0;
}

qint32 WireReader::ReadInt32()
{
    return ReadLittleEndian<qint32>();
}

int WireReader::ReadCount(int maximum, const QString &message)
{
    const qint32 count = ReadInt32();
    // The count is signed on the wire, so a negative one is refused here before a caller can use
    // it as a size or loop bound.
    if (count < 0 || count > maximum) {
        throw core::InvalidDataException(message);
    }
    return count;
}

quint32 WireReader::ReadUInt32()
{
    return ReadLittleEndian<quint32>();
}

qint64 WireReader::ReadInt64()
{
    return ReadLittleEndian<qint64>();
}

float WireReader::ReadFloat32()
{
    return std::bit_cast<float>(ReadUInt32());
}

double WireReader::ReadFloat64()
{
    return std::bit_cast<double>(ReadInt64());
}

quint32 WireReader::Read7BitLength()
{
    quint32 value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        const quint8 byte = ReadByte();
        // The fifth byte has room for only the top 4 of 32 bits, so anything above 0x0F would
        // overflow; the same test refuses a continuation flag there.
        if (shift == 28 && byte > 0x0F) {
            throw core::FormatException(
                QStringLiteral("Too many bytes in what should have been a 7-bit encoded integer."));
        }
        // For 0xAC 0x02 this gives 44, then 44 + (2 << 7) = 300.
        value |= static_cast<quint32>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            return value;
        }
    }
    throw core::FormatException(QStringLiteral("Too many bytes in what should have been a 7-bit encoded integer."));
}

QString WireReader::ReadString()
{
    const quint32 length = Read7BitLength();
    if (length > static_cast<quint32>(std::numeric_limits<qint32>::max())) {
        throw core::FormatException(QStringLiteral("The string length in a worker message is invalid."));
    }
    return QString::fromUtf8(ReadBytes(static_cast<qsizetype>(length)));
}

QByteArray WireReader::ReadBlock(qint32 maximum, const QString &message)
{
    return ReadBytes(ReadCount(maximum, message));
}

QByteArray WireReader::ReadBytes(qsizetype length)
{
    // Memory grows with the bytes that really arrive, not with a length a broken peer announces.
    constexpr qsizetype Chunk = 16 * 1024 * 1024;
    QByteArray bytes;
    bytes.reserve(std::min(length, Chunk));
    // A 40 MiB block is read as 16, 16 and 8 MiB; if the stream ends after 20 MiB, the array was
    // sized to 32 MiB at most. A length of 0 returns an empty array without touching the source.
    while (bytes.size() < length) {
        const qsizetype at = bytes.size();
        const qsizetype take = std::min(length - at, Chunk);
        bytes.resize(at + take);
        // The address is taken after resize, which may have moved the bytes.
        m_source.ReadExact(bytes.data() + at, take);
    }
    return bytes;
}

} // namespace quorin::pdfengine::worker
