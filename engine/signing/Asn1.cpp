/*
 * Reads BER elements from a byte array, decodes object identifiers and times, and writes DER
 * elements. The Reader's public methods all come down to ReadAt, which takes one element and moves
 * the position past it; Enter opens a second reader over an element's contents, so nested
 * structures are walked level by level. Bad input ends in Asn1Error. The position moves while an
 * element is being parsed, so after an error inside one the reader stands somewhere in its middle
 * and should be dropped.
 */
#include "engine/signing/Asn1_p.h"

#include <QStringList>

namespace quorin::pdfengine::signing::asn1 {
namespace {

constexpr int maxDepth = 32;

[[noreturn]] void Malformed(const char *what)
{
    throw Asn1Error(what);
}

} // namespace

quint8 Reader::PeekTag() const
{
    if (!HasData()) {
        Malformed("no more elements");
    }
    return quint8(m_data.at(m_position));
}

Element Reader::Read()
{
    return ReadAt(m_position, 0);
}

Element Reader::ReadAt(qsizetype &position, int depth) const
{
    if (depth > maxDepth) {
        Malformed("nested too deeply");
    }
    const qsizetype start = position;
    const qsizetype size = m_data.size();
    const auto next = [&]() -> quint8 {
        if (position >= size) {
            Malformed("truncated element");
        }
        return quint8(m_data.at(position++));
    };
    const quint8 identifier = next();
    if ((identifier & 0x1F) == 0x1F) { // a high tag number: skip its further bytes
        // Bytes with the top bit set announce another one. Five of them and a closing byte pass; a
        // sixth is refused. Only the first identifier byte ends up in Tag.
        for (int i = 0; (next() & 0x80) != 0; ++i) {
            if (i > 4) {
                Malformed("tag number too long");
            }
        }
    }
    const quint8 first = next();
    Element element;
    element.Tag = identifier;
    if (first == 0x80) {
        if ((identifier & tag::ConstructedBit) == 0) {
            Malformed("indefinite length on a primitive element");
        }
        const qsizetype contents = position;
        // The nested elements are read only to find where they end. Stepping over them whole
        // matters, because two zero bytes inside a nested value must not be taken for the end
        // marker. If the data runs out before the marker, ReadAt throws.
        while (true) {
            if (position + 1 < size && m_data.at(position) == 0 && m_data.at(position + 1) == 0) {
                element.Value = m_data.mid(contents, position - contents);
                position += 2;
                break;
            }
            (void)ReadAt(position, depth + 1);
        }
    } else {
        // Below 0x80 the byte is the length itself. Otherwise its low seven bits count the length
        // bytes that follow: 82 01 2C gives count 2 and length 300. With at most four such bytes
        // the value fits in qint64.
        qint64 length = first;
        if ((first & 0x80) != 0) {
            const int count = first & 0x7F;
            if (count > 4) {
                Malformed("length too long");
            }
            length = 0;
            for (int i = 0; i < count; ++i) {
                length = (length << 8) | next();
            }
        }
        // Compared with what is left instead of adding to position, so a huge length cannot
        // overflow the sum.
        if (length > size - position) {
            Malformed("length beyond the data");
        }
        element.Value = m_data.mid(position, qsizetype(length));
        position += qsizetype(length);
    }
    element.Encoded = m_data.mid(start, position - start);
    return element;
}

Element Reader::Read(quint8 expectedTag)
{
    // The tag is checked before anything is consumed, so after a mismatch the reader still stands
    // at the same element.
    if (PeekTag() != expectedTag) {
        Malformed("unexpected tag");
    }
    return Read();
}

Reader Reader::Enter(quint8 expectedTag)
{
    return Reader(Read(expectedTag).Value);
}

std::optional<Element> Reader::ReadOptional(quint8 expectedTag)
{
    // The end of the data counts as absent too, but an element that has the tag and is malformed
    // still throws.
    if (!HasData() || PeekTag() != expectedTag) {
        return std::nullopt;
    }
    return Read();
}

QString Reader::ReadOid()
{
    return OidText(Read(tag::Oid).Value);
}

QDateTime Reader::ReadTime()
{
    return TimeOf(Read());
}

QByteArray Reader::ReadBitString()
{
    const QByteArray value = Read(tag::BitString).Value;
    if (value.isEmpty()) {
        Malformed("empty bit string");
    }
    return value.mid(1);
}

QString OidText(const QByteArray &contents)
{
    if (contents.isEmpty() || contents.size() > 128) {
        Malformed("bad object identifier");
    }
    QStringList parts;
    quint64 value = 0;
    bool first = true;
    for (qsizetype i = 0; i < contents.size(); ++i) {
        const quint8 byte = quint8(contents.at(i));
        // Checked before the shift: a value of at most 2^56 moved up seven bits still fits in 64
        // bits.
        if (value > (quint64(1) << 56)) {
            Malformed("object identifier arc too large");
        }
        // Seven bits per byte, highest first: 86 48 gives 6 * 128 + 72 = 840.
        value = (value << 7) | (byte & 0x7F);
        if ((byte & 0x80) != 0) {
            if (i + 1 == contents.size()) {
                Malformed("truncated object identifier");
            }
            continue;
        }
        if (first) {
            // The first number packs two arcs as top * 40 + second. 42 gives 1.2, and 85 gives
            // 2.5, since from 80 upwards the top arc is 2 and the second may exceed 39.
            const quint64 top = value < 80 ? value / 40 : 2;
            parts << QString::number(top) << QString::number(value - top * 40);
            first = false;
        } else {
            parts << QString::number(value);
        }
        value = 0;
    }
    return parts.join(QLatin1Char('.'));
}

QDateTime TimeOf(const Element &element)
{
    QString text = QString::fromLatin1(element.Value);
    if (element.Tag == tag::UtcTime) {
        // Two-digit years: 50 and above are 19xx, as X.509 rules.
        if (text.size() < 2) {
            Malformed("bad UTCTime");
        }
        text.prepend(text.left(2).toInt() >= 50 ? QStringLiteral("19") : QStringLiteral("20"));
    } else if (element.Tag != tag::GeneralizedTime) {
        Malformed("not a time");
    }
    if (!text.endsWith(QLatin1Char('Z'))) {
        Malformed("time without Z");
    }
    text.chop(1);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? text : text.left(dot);
    // With the century added, a UTCTime has the same fourteen digits as a GeneralizedTime, so one
    // format reads both.
    QDateTime time = QDateTime::fromString(whole, QStringLiteral("yyyyMMddHHmmss"));
    if (!time.isValid()) {
        Malformed("unreadable time");
    }
    // The digits are UTC already: this only relabels them, where a conversion would shift them by
    // the local offset.
    time.setTimeSpec(Qt::UTC);
    if (dot >= 0) {
        // The dot stays in the text, so ".5" is read as 0.5 and adds 500 ms.
        time = time.addMSecs(qint64(QStringView(text).mid(dot).toDouble() * 1000));
    }
    return time;
}

QByteArray Encode(quint8 tag, const QByteArray &contents)
{
    QByteArray out;
    out.append(char(tag));
    const qsizetype length = contents.size();
    if (length < 0x80) {
        out.append(char(length));
    } else {
        // Long form with the fewest bytes, as DER demands: 300 becomes 01 2C behind a count byte
        // of 82.
        QByteArray digits;
        for (qsizetype rest = length; rest > 0; rest >>= 8) {
            digits.prepend(char(rest & 0xFF));
        }
        out.append(char(0x80 | digits.size()));
        out.append(digits);
    }
    out.append(contents);
    return out;
}

QByteArray EncodeOid(const QString &dotted)
{
    const QStringList parts = dotted.split(QLatin1Char('.'));
    // Callers must pass at least two arcs, because the first two share one encoded number: 1.2
    // becomes 42.
    Q_ASSERT(parts.size() >= 2);
    QByteArray contents;
    const auto append = [&contents](quint64 value) {
        QByteArray bytes;
        // The last byte keeps its top bit clear and the ones put before it have it set: 840
        // becomes 86 48.
        bytes.prepend(char(value & 0x7F));
        for (value >>= 7; value > 0; value >>= 7) {
            bytes.prepend(char(0x80 | (value & 0x7F)));
        }
        contents.append(bytes);
    };
    append(parts.at(0).toULongLong() * 40 + parts.at(1).toULongLong());
    for (qsizetype i = 2; i < parts.size(); ++i) {
        append(parts.at(i).toULongLong());
    }
    return Encode(tag::Oid, contents);
}

} // namespace quorin::pdfengine::signing::asn1
