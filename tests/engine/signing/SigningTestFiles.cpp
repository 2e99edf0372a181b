/*
 * Reads signatures back out of a signed PDF so that tests can hand their parts to other tools.
 * SignaturesOf searches the raw bytes for byte ranges and decodes the hex between them, and
 * SignedBytes cuts out what such a range covers. The other two functions walk the CMS with the
 * ASN.1 reader, starting from FirstSigner. Because the reader moves forward with each read, fields
 * must be consumed in their encoded order.
 */
#include "tests/engine/signing/SigningTestFiles.h"

#include "engine/signing/Asn1_p.h"
#include "engine/signing/PdfSigner.h"

#include <QRegularExpression>

namespace vellix::testing::signing {
namespace {

using namespace quorin::pdfengine::signing;
namespace tag = asn1::tag;

// The first SignerInfo of a CMS ContentInfo, as a reader positioned at its start.
asn1::Reader FirstSigner(const QByteArray &cms)
{
    asn1::Reader info = asn1::Reader(cms).Enter(tag::Sequence);
    (void)info.ReadOid();
    // Skips version, digest algorithms, content info and the optional certificates and revocation
    // lists. The digest algorithms are a SET just like the signer list, so dropping one of these
    // reads would enter the wrong one.
    asn1::Reader signedData = info.Enter(0xA0).Enter(tag::Sequence);
    (void)signedData.Read(tag::Integer);
    (void)signedData.Read(tag::Set);
    (void)signedData.Read(tag::Sequence);
    (void)signedData.ReadOptional(0xA0);
    (void)signedData.ReadOptional(0xA1);
    return signedData.Enter(tag::Set).Enter(tag::Sequence);
}

} // namespace

std::vector<SignatureOnFile> SignaturesOf(const QByteArray &pdf)
{
    // Spaces before the closing bracket are allowed because the numbers may be padded to a fixed
    // width.
    static const QRegularExpression range(QStringLiteral("/ByteRange \\[(\\d+) (\\d+) (\\d+) (\\d+) *\\]"));
    std::vector<SignatureOnFile> found;
    auto matches = range.globalMatch(QString::fromLatin1(pdf));
    while (matches.hasNext()) {
        const auto match = matches.next();
        SignatureOnFile signature;
        for (int i = 1; i <= 4; ++i) {
            signature.ByteRange.push_back(match.captured(i).toLongLong());
        }
        const qint64 start = signature.ByteRange.at(1);
        const qint64 end = signature.ByteRange.at(2);
        // The gap includes both angle brackets. With a range of 0 100 122 50 it runs from 100 to
        // 121, so the 20 digits from 101 on are decoded to 10 bytes before the padding is trimmed.
        signature.Cms = PdfSigner::TrimDer(QByteArray::fromHex(pdf.mid(start + 1, end - start - 2)));
        found.push_back(signature);
    }
    return found;
}

QByteArray SignedBytes(const QByteArray &pdf, const SignatureOnFile &signature)
{
    const auto &r = signature.ByteRange;
    // The range holds offset and length pairs: 0 100 122 50 joins bytes 0 to 99 with bytes 122 to
    // 171.
    return pdf.mid(r.at(0), r.at(1)) + pdf.mid(r.at(2), r.at(3));
}

QByteArray SignatureValueOf(const QByteArray &cms)
{
    // The signer identifier is read without a tag because CMS allows two forms of it.
    asn1::Reader signer = FirstSigner(cms);
    (void)signer.Read(tag::Integer);
    (void)signer.Read(); // signer identifier
    (void)signer.Read(tag::Sequence); // digest algorithm
    (void)signer.ReadOptional(0xA0); // signed attributes
    (void)signer.Read(tag::Sequence); // signature algorithm
    return signer.Read(tag::OctetString).Value;
}

QByteArray TimestampTokenOf(const QByteArray &cms)
{
    asn1::Reader signer = FirstSigner(cms);
    // Passes version, identifier, digest algorithm, signed attributes, signature algorithm and
    // signature. The count relies on signed attributes being present.
    for (int i = 0; i < 6; ++i) {
        (void)signer.Read();
    }
    if (!signer.HasData()) {
        return {};
    }
    asn1::Reader attributes = signer.Enter(0xA1);
    while (attributes.HasData()) {
        asn1::Reader attribute = attributes.Enter(tag::Sequence);
        if (attribute.ReadOid() == QLatin1String(PdfSigner::TimestampTokenOid)) {
            // The token is returned with its tag and length, as a complete DER value.
            return attribute.Enter(tag::Set).Read().Encoded;
        }
    }
    return {};
}

} // namespace vellix::testing::signing
