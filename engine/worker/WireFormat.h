#pragma once

#include "platform/core/Errors.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace quorin::pdfengine::worker {

// The stream ended where the protocol expected more bytes.
class EndOfStreamException : public core::IOException
{
public:
    EndOfStreamException();
};

// Where a WireReader takes its bytes from: a pipe, a file descriptor, or a buffer in tests.
class IByteSource
{
public:
    virtual ~IByteSource() = default;
    // Fills exactly length bytes or throws EndOfStreamException (or IOException for a failed read).
    virtual void ReadExact(char *destination, qsizetype length) = 0;
    // The descriptor the bytes come from, -1 for none; a watcher polls it to learn that more has come.
    [[nodiscard]] virtual int Descriptor() const { return -1; }
    // Whether bytes already read from the descriptor wait in a buffer.
    [[nodiscard]] virtual bool HasBufferedInput() const { return false; }
};

// Reads from memory; used for whole messages already received and in tests.
class BufferSource : public IByteSource
{
public:
    explicit BufferSource(QByteArray bytes);
    void ReadExact(char *destination, qsizetype length) override;
    [[nodiscard]] qsizetype Remaining() const { return m_bytes.size() - m_position; }

private:
    QByteArray m_bytes;
    qsizetype m_position = 0;
};

// Reads from a file descriptor (a pipe end) through a buffer; the descriptor stays open.
class FdSource : public IByteSource
{
public:
    using Deadline = std::optional<std::chrono::steady_clock::time_point>;

    explicit FdSource(int fd);
    void ReadExact(char *destination, qsizetype length) override;
    [[nodiscard]] int Descriptor() const override { return m_fd; }
    [[nodiscard]] bool HasBufferedInput() const override { return m_start < m_end; }

    // From now on a read that has to wait gives up with TimeoutException once deadline has passed, and
    // with OperationCanceledException as soon as wake (a descriptor, -1 for none) becomes readable.
    // Without either, reads wait as long as it takes.
    void Watch(int wake, Deadline deadline);

private:
    void WaitUntilReadable() const;

    int m_fd;
    int m_wake = -1;
    Deadline m_deadline;
    QByteArray m_buffer;
    qsizetype m_start = 0;
    qsizetype m_end = 0;
};

// Where a finished message goes: a pipe, a file descriptor, or a buffer in tests.
class IByteSink
{
public:
    virtual ~IByteSink() = default;
    // Writes every byte or throws IOException (a broken pipe included).
    virtual void WriteAll(const char *data, qsizetype length) = 0;
};

// Collects what is written; used in tests and by the fuzz target.
class BufferSink : public IByteSink
{
public:
    void WriteAll(const char *data, qsizetype length) override { m_bytes.append(data, length); }
    [[nodiscard]] const QByteArray &Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Writes to a file descriptor (a pipe end); the descriptor stays open. Writing to a pipe whose
// reader has gone fails with an IOException once SIGPIPE is ignored, as the programs here do.
class FdSink : public IByteSink
{
public:
    explicit FdSink(int fd)
        : m_fd(fd)
    {
    }
    void WriteAll(const char *data, qsizetype length) override;

private:
    int m_fd;
};

// Builds one whole message in memory: little-endian numbers, strings as a 7-bit-encoded UTF-8 byte
// length and the bytes, byte blocks as an int32 length and the bytes. A message is sent only once it
// is complete, so a failure while building it never leaves the peer with half a message.
class WireWriter
{
public:
    void WriteByte(quint8 value);
    void WriteBool(bool value);
    void WriteInt32(qint32 value);
    void WriteUInt32(quint32 value);
    void WriteInt64(qint64 value);
    void WriteFloat32(float value);
    void WriteFloat64(double value);
    void WriteString(const QString &value);
    // Throws PdfException(TooLarge) for blocks of 2 GiB or more, which an int32 length cannot carry.
    void WriteBlock(const QByteArray &value);

    // Appends what another writer built, as it stands.
    void Append(const WireWriter &other);
    // Appends bytes another writer built earlier (WireWriter::Take).
    void AppendRaw(const QByteArray &bytes) { m_data.append(bytes); }

    // The whole message so far, as one array.
    [[nodiscard]] QByteArray Data() const;
    // The first byte of the message (a request's opcode), 0 for an empty one.
    [[nodiscard]] quint8 FirstByte() const;
    [[nodiscard]] QByteArray Take();
    // Sends the message part by part: large blocks go out from their own memory, uncopied.
    void SendTo(IByteSink &sink) const;

private:
    void WriteRaw(const void *data, qsizetype length);
    std::vector<QByteArray> m_parts; // what came before m_data: bytes, then blocks kept whole (shared)
    QByteArray m_data;
};

// Reads the values WireWriter writes. Malformed lengths throw FormatException; the end of the
// stream throws EndOfStreamException.
class WireReader
{
public:
    explicit WireReader(IByteSource &source);

    [[nodiscard]] quint8 ReadByte();
    [[nodiscard]] bool ReadBool();
    [[nodiscard]] qint32 ReadInt32();
    // A count of records that follow, in 0 to maximum; any other value throws InvalidDataException with
    // message. Nothing is reserved for it: callers grow their records as the bytes arrive.
    [[nodiscard]] int ReadCount(int maximum, const QString &message);
    [[nodiscard]] quint32 ReadUInt32();
    [[nodiscard]] qint64 ReadInt64();
    [[nodiscard]] float ReadFloat32();
    [[nodiscard]] double ReadFloat64();
    [[nodiscard]] QString ReadString();
    // maximum bounds the length a peer may announce, so a corrupt length cannot exhaust memory; a length
    // outside 0 to maximum throws InvalidDataException with message.
    [[nodiscard]] QByteArray ReadBlock(qint32 maximum = std::numeric_limits<qint32>::max(),
        const QString &message = QStringLiteral("Invalid count in a worker request."));
    // Fills destination straight from the source, for payloads whose size the caller already knows.
    void ReadRaw(char *destination, qsizetype length) { m_source.ReadExact(destination, length); }

private:
    template<typename T>
    [[nodiscard]] T ReadLittleEndian();
    [[nodiscard]] quint32 Read7BitLength();
    [[nodiscard]] QByteArray ReadBytes(qsizetype length);
    IByteSource &m_source;
};

} // namespace quorin::pdfengine::worker
