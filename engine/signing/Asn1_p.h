#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>

namespace quorin::pdfengine::signing::asn1 {

// Identifier bytes of the tags the signing code meets (low tag numbers only).
namespace tag {
constexpr quint8 Integer = 0x02;
constexpr quint8 BitString = 0x03;
constexpr quint8 OctetString = 0x04;
constexpr quint8 Null = 0x05;
constexpr quint8 Oid = 0x06;
constexpr quint8 Enumerated = 0x0A;
constexpr quint8 UtcTime = 0x17;
constexpr quint8 GeneralizedTime = 0x18;
constexpr quint8 Sequence = 0x30;
constexpr quint8 Set = 0x31;
constexpr quint8 ConstructedBit = 0x20;
} // namespace tag

// Malformed ASN.1. Internal to the signing code: every public operation turns it into its own outcome.
class Asn1Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct Element {
    quint8 Tag = 0; // the first identifier byte
    QByteArray Encoded; // identifier, length and contents
    QByteArray Value; // the contents (for an indefinite length, without the end-of-contents marker)
};

// Reads BER (and so DER) elements one after another from untrusted bytes. Every length is checked
// against the data and indefinite lengths nest at most 32 levels, so hostile input ends in Asn1Error.
class Reader
{
public:
    explicit Reader(QByteArray data)
        : m_data(std::move(data))
    { }

    [[nodiscard]] bool HasData() const { return m_position < m_data.size(); }
    // The next identifier byte; Asn1Error at the end.
    [[nodiscard]] quint8 PeekTag() const;
    [[nodiscard]] Element Read();
    // Reads the next element and checks its identifier byte.
    [[nodiscard]] Element Read(quint8 expectedTag);
    // A reader over the contents of the next element, which must carry expectedTag.
    [[nodiscard]] Reader Enter(quint8 expectedTag);
    // Reads the next element when it carries the tag; nothing otherwise.
    [[nodiscard]] std::optional<Element> ReadOptional(quint8 expectedTag);
    // Text of an object identifier, dotted.
    [[nodiscard]] QString ReadOid();
    // A UTCTime or GeneralizedTime, whichever comes next, in UTC.
    [[nodiscard]] QDateTime ReadTime();
    // The contents of a BIT STRING without its unused-bits byte.
    [[nodiscard]] QByteArray ReadBitString();

private:
    [[nodiscard]] Element ReadAt(qsizetype &position, int depth) const;

    QByteArray m_data;
    qsizetype m_position = 0;
};

// The dotted text of encoded object-identifier contents; Asn1Error when malformed.
[[nodiscard]] QString OidText(const QByteArray &contents);
// A UTCTime or GeneralizedTime element's time; Asn1Error when unreadable.
[[nodiscard]] QDateTime TimeOf(const Element &element);

// DER writing.
[[nodiscard]] QByteArray Encode(quint8 tag, const QByteArray &contents);
[[nodiscard]] QByteArray EncodeOid(const QString &dotted);

} // namespace quorin::pdfengine::signing::asn1
