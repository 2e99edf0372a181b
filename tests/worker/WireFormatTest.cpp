/*
 * Pins down the byte format that WireWriter produces and WireReader takes apart: single bytes,
 * little-endian numbers, strings behind a variable-length prefix and blocks behind a four-byte
 * length. Most tests write into a WireWriter, compare its bytes with a literal or read them back
 * through a BufferSource in the order of writing, as the stream carries no field tags. Malformed
 * input is built by hand, and the last test compares what SendTo delivers with the writer's own
 * view of its bytes.
 */
#include "engine/worker/WireFormat.h"

#include "engine/PdfException.h"

#include <gtest/gtest.h>

using namespace quorin::pdfengine::worker;
using quorin::core::FormatException;

namespace {

// Takes ints because a braced list of char would reject constants such as 0x80 as narrowing where
// char is signed.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int value : values) {
        bytes.append(static_cast<char>(value));
    }
    return bytes;
}

} // namespace

TEST(WireFormatTest, PrefixesStringsWithTheirSevenBitLength)
{
    struct Case {
        const char *Name;
        qsizetype Length;
        QByteArray Prefix;
    };
    // Low seven bits go first, and the top bit says that more follow: 300 is 2 * 128 + 44, so 44 +
    // 0x80 gives 0xAC and then comes 0x02.
    const Case cases[] = {
        {"Empty", 0, Bytes({0})},
        {"OneByte", 127, Bytes({0x7F})},
        {"TwoBytes", 128, Bytes({0x80, 0x01})},
        {"ThreeHundred", 300, Bytes({0xAC, 0x02})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        WireWriter writer;
        const QString text(c.Length, QLatin1Char('a'));
        writer.WriteString(text);
        EXPECT_EQ(writer.Data(), c.Prefix + text.toUtf8());
        BufferSource source(writer.Data());
        WireReader reader(source);
        EXPECT_EQ(reader.ReadString(), text);
    }
}

TEST(WireFormatTest, EncodesTheDocumentedGoldenMessages)
{
    WireWriter request;
    request.WriteByte(3);
    request.WriteInt32(1);
    request.WriteInt32(4);
    EXPECT_EQ(request.Data(), Bytes({0x03, 1, 0, 0, 0, 4, 0, 0, 0}));

    WireWriter reply;
    reply.WriteByte(0);
    reply.WriteString(QStringLiteral("Hi"));
    EXPECT_EQ(reply.Data(), Bytes({0x00, 0x02, 0x48, 0x69}));

    WireWriter error;
    error.WriteByte(1);
    error.WriteInt32(3);
    EXPECT_EQ(error.Data(), Bytes({0x01, 3, 0, 0, 0}));
}

TEST(WireFormatTest, RoundTripsNumbersAndReadsAnyNonZeroBoolAsTrue)
{
    WireWriter writer;
    writer.WriteInt64(-5'000'000'000LL);
    writer.WriteFloat32(1.5F);
    writer.WriteFloat64(-0.125);
    writer.WriteUInt32(0xFFE53935U);
    writer.WriteBlock(QByteArray("pdf"));
    writer.WriteByte(7);
    BufferSource source(writer.Data());
    WireReader reader(source);
    EXPECT_EQ(reader.ReadInt64(), -5'000'000'000LL);
    EXPECT_EQ(reader.ReadFloat32(), 1.5F);
    EXPECT_EQ(reader.ReadFloat64(), -0.125);
    EXPECT_EQ(reader.ReadUInt32(), 0xFFE53935U);
    EXPECT_EQ(reader.ReadBlock(), QByteArray("pdf"));
    EXPECT_TRUE(reader.ReadBool());
    // The source is used up, so one more read throws instead of returning a zero.
    EXPECT_THROW((void)reader.ReadByte(), EndOfStreamException);
}

TEST(WireFormatTest, RefusesMalformedLengthsAndReplacesBadText)
{
    struct Case {
        const char *Name;
        QByteArray Bytes;
    };
    // The fifth byte is shifted by 28 bits: 0x10 would give 2^32, outside 32 bits, and 0x08 gives
    // 2^31, one more than a signed length can hold.
    const Case cases[] = {
        {"SixBytePrefix", Bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x01})},
        {"FifthByteTooBig", Bytes({0x80, 0x80, 0x80, 0x80, 0x10})},
        {"TwoGigabytes", Bytes({0x80, 0x80, 0x80, 0x80, 0x08})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        BufferSource source(c.Bytes);
        WireReader reader(source);
        EXPECT_THROW((void)reader.ReadString(), FormatException);
    }
    BufferSource announcesMore(Bytes({0x05, 'a'}));
    WireReader shortReader(announcesMore);
    EXPECT_THROW((void)shortReader.ReadString(), EndOfStreamException);

    // 0xC3 opens a two-byte sequence, but 0x28 is a plain "(" and cannot continue it; only the
    // first byte is replaced.
    BufferSource badUtf8(Bytes({0x02, 0xC3, 0x28}));
    WireReader utf8Reader(badUtf8);
    EXPECT_EQ(utf8Reader.ReadString(), QStringLiteral("\uFFFD("));

    // Half a surrogate pair has no UTF-8 form, so U+FFFD is written, and the prefix counts its
    // three bytes.
    WireWriter lone;
    lone.WriteString(QString(QChar(0xD800)));
    EXPECT_EQ(lone.Data(), Bytes({0x03, 0xEF, 0xBF, 0xBD}));

    BufferSource negativeBlock(Bytes({0xFF, 0xFF, 0xFF, 0xFF}));
    WireReader blockReader(negativeBlock);
    EXPECT_THROW((void)blockReader.ReadBlock(), quorin::core::InvalidDataException);
}

TEST(WireFormatTest, LargeBlocksAreSentUncopiedInTheirPlace)
{
    const QByteArray large(300000, 'x');
    WireWriter inner;
    inner.WriteBlock(large);
    inner.WriteByte(7);
    WireWriter writer;
    writer.WriteByte(1);
    writer.Append(inner);
    writer.WriteString(QStringLiteral("end"));

    BufferSink sink;
    writer.SendTo(sink);
    EXPECT_EQ(sink.Bytes(), writer.Data());
    BufferSource source(sink.Bytes());
    WireReader reader(source);
    EXPECT_EQ(reader.ReadByte(), 1);
    EXPECT_EQ(reader.ReadBlock(), large);
    EXPECT_EQ(reader.ReadByte(), 7);
    EXPECT_EQ(reader.ReadString(), QStringLiteral("end"));
    // Sending left the writer's content in place; Take hands it over and empties the writer.
    EXPECT_EQ(writer.Take(), sink.Bytes());
    EXPECT_TRUE(writer.Data().isEmpty());
}
