/*
 * Finds where a certificate's revocation status can be asked, builds the OCSP request and judges
 * the replies. Both checks work alike: the DER is taken apart with Reader, the signature is
 * verified over the bytes as received, and only then is the certificate looked up by its serial.
 * No value means that the reply proves nothing, because it is malformed, wrongly signed or, for
 * OCSP, has no matching entry with a known status. An answer therefore rests on a signature by the
 * issuer or, for OCSP, by a responder it appointed.
 */
#include "engine/signing/PdfRevocation.h"

#include "engine/PdfRecordText_p.h"
#include "engine/signing/Asn1_p.h"
#include "engine/signing/X509Certificate_p.h"

#include <QCryptographicHash>

#include <openssl/x509v3.h>

#include <algorithm>

namespace quorin::pdfengine::signing {
namespace {

using namespace asn1;

// CollectUris starts at depth 0, so it reads 16 levels at the most and deep nesting cannot exhaust
// the stack.
constexpr int maxUriDepth = 15;
constexpr quint8 uriTag = 0x86; // GeneralName uniformResourceIdentifier [6]
constexpr quint8 explicit0 = 0xA0;
constexpr quint8 goodTag = 0x80; // certStatus good [0] IMPLICIT NULL
constexpr quint8 revokedTag = 0xA1; // revoked [1] IMPLICIT RevokedInfo

// Values as they stand in the reply's responseStatus; 4 is not assigned. A reply with another
// status than Successful carries no answer to read.
enum class OcspStatus {
    Successful = 0,
    MalformedRequest = 1,
    InternalError = 2,
    TryLater = 3,
    SigRequired = 5,
    Unauthorized = 6
};

// The parts of a certificate that revocation data refers to, as their bytes are stored.
struct CertificateParts {
    QByteArray Tbs;
    QString SignatureAlgorithm;
    QByteArray Signature;
    QByteArray Serial;
    QByteArray Issuer;
    QByteArray Subject;
    QByteArray PublicKey; // the subject public key bits without the unused-bits byte
};

// Reads the fields in their fixed order in the certificate, so unneeded ones must still be read
// past. An error from Reader passes to the caller; CheckOcsp and CheckCrl turn it into no answer.
CertificateParts PartsOf(const X509Certificate &certificate)
{
    CertificateParts parts;
    Reader outer = Reader(certificate.Der()).Enter(tag::Sequence);
    const Element tbs = outer.Read(tag::Sequence);
    // Kept with its tag and length bytes, because the certificate's signature covers those as
    // well.
    parts.Tbs = tbs.Encoded;
    parts.SignatureAlgorithm = outer.Enter(tag::Sequence).ReadOid();
    parts.Signature = outer.ReadBitString();
    Reader fields(tbs.Value);
    (void)fields.ReadOptional(explicit0);
    // Raw content bytes, never converted to a number: serial 128 stays 00 80, so it compares equal
    // to the same DER integer in a reply and goes back out unchanged in a request.
    parts.Serial = fields.Read(tag::Integer).Value;
    (void)fields.Read(tag::Sequence);
    parts.Issuer = fields.Read(tag::Sequence).Encoded;
    (void)fields.Read(tag::Sequence);
    parts.Subject = fields.Read(tag::Sequence).Encoded;
    Reader key = fields.Enter(tag::Sequence);
    (void)key.Read(tag::Sequence);
    parts.PublicKey = key.ReadBitString();
    return parts;
}

// Gives only absolute http and https addresses; a distribution point that names an LDAP directory,
// for instance, is dropped here.
std::optional<QUrl> Usable(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.isRelative() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        return std::nullopt;
    }
    return url;
}

// The algorithm is looked up by the OID inside the certificate ID, so a responder may use another
// hash than the request did.
QByteArray Hash(const QString &oid, const QByteArray &data)
{
    const std::pair<const char *, QCryptographicHash::Algorithm> algorithms[] = {
        {PdfRevocation::Sha1, QCryptographicHash::Sha1}, {PdfRevocation::Sha256, QCryptographicHash::Sha256},
        {"2.16.840.1.101.3.4.2.2", QCryptographicHash::Sha384}, {"2.16.840.1.101.3.4.2.3", QCryptographicHash::Sha512}};
    for (const auto &[id, algorithm] : algorithms) {
        if (oid == QLatin1String(id)) {
            return QCryptographicHash::hash(data, algorithm);
        }
    }
    return {};
}

// Generic walk of a distribution-point extension: any URI at any depth counts, in order.
void CollectUris(Reader &reader, std::vector<QUrl> &found, int depth)
{
    while (reader.HasData() && depth <= maxUriDepth) {
        const quint8 next = reader.PeekTag();
        const Element element = reader.Read();
        if (next == uriTag) {
            if (const auto url = Usable(QString::fromLatin1(element.Value))) {
                found.push_back(*url);
            }
        } else if ((next & tag::ConstructedBit) != 0) {
            // Constructed elements such as 0x30 or 0xA0 have bit 0x20 set and hold further
            // elements; 0x86 does not and is a leaf.
            Reader inner(element.Value);
            CollectUris(inner, found, depth + 1);
        }
    }
}

QByteArray WriteCertId(const CertificateParts &certificate, const CertificateParts &issuer, const QString &hash)
{
    const QByteArray algorithm = Encode(tag::Sequence, EncodeOid(hash) + Encode(tag::Null, {}));
    return Encode(tag::Sequence,
        algorithm + Encode(tag::OctetString, Hash(hash, issuer.Subject))
            + Encode(tag::OctetString, Hash(hash, issuer.PublicKey)) + Encode(tag::Integer, certificate.Serial));
}

// The flag must be tested first: OpenSSL reports all usage bits set for a certificate without the
// extended key usage extension, which would otherwise pass as a responder.
bool IsOcspSigner(const X509Certificate &certificate)
{
    X509 *native = certificate.Native().Certificate.get();
    return (X509_get_extension_flags(native) & EXFLAG_XKUSAGE) != 0
        && (X509_get_extended_key_usage(native) & XKU_OCSP_SIGN) != 0;
}

bool IssuedBy(const CertificateParts &certificate, const X509Certificate &issuer)
{
    return PdfRevocation::Verify(issuer, certificate.SignatureAlgorithm, certificate.Tbs, certificate.Signature);
}

// The responder certificates that may have signed an OCSP answer about the issuer's certificates.
std::vector<X509Certificate> CandidateSigners(
    Reader &basic, const X509Certificate &issuer, const CertificateParts &issuerParts)
{
    std::vector<X509Certificate> candidates {issuer};
    const std::optional<Element> certificates = basic.ReadOptional(explicit0);
    if (!certificates) {
        return candidates;
    }
    Reader list = Reader(certificates->Value).Enter(tag::Sequence);
    while (list.HasData()) {
        const Element encoded = list.Read(tag::Sequence);
        try {
            const X509Certificate responder = X509Certificate::FromEncoded(encoded.Encoded);
            const CertificateParts parts = PartsOf(responder);
            // A delegated responder must name this issuer, be marked for OCSP signing and carry
            // the issuer's signature; without the last, a reply could bring a certificate that
            // vouches for itself.
            if (parts.Issuer == issuerParts.Subject && IsOcspSigner(responder) && IssuedBy(parts, issuer)) {
                candidates.push_back(responder);
            }
        } catch (const std::exception &) {
            // an unreadable responder certificate is no candidate
        }
    }
    return candidates;
}

// Each entry is read up to its thisUpdate before it is compared. A serial is unique only within
// one issuer, so the hashes of the issuer's name and key must match as well.
std::optional<RevocationAnswer> FindOcspEntry(
    Reader &responses, const CertificateParts &certificate, const CertificateParts &issuer)
{
    while (responses.HasData()) {
        Reader single = responses.Enter(tag::Sequence);
        Reader certId = single.Enter(tag::Sequence);
        const QString hash = certId.Enter(tag::Sequence).ReadOid();
        const QByteArray nameHash = certId.Read(tag::OctetString).Value;
        const QByteArray keyHash = certId.Read(tag::OctetString).Value;
        const QByteArray serial = certId.Read(tag::Integer).Value;
        // Read without an expected tag, since the tag itself tells good, revoked and unknown
        // apart.
        const Element status = single.Read();
        const QDateTime thisUpdate = single.ReadTime();
        if (serial != certificate.Serial || nameHash != Hash(hash, issuer.Subject)
            || keyHash != Hash(hash, issuer.PublicKey)) {
            continue;
        }
        if (status.Tag == goodTag) {
            return RevocationAnswer {false, thisUpdate, std::nullopt, true};
        }
        if (status.Tag == revokedTag) {
            // The implicit tag replaces the SEQUENCE header, so the content starts directly with
            // the revocation time.
            Reader revoked(status.Value);
            return RevocationAnswer {true, thisUpdate, revoked.ReadTime(), true};
        }
        return std::nullopt; // unknown: the first matching entry decides
    }
    return std::nullopt;
}

} // namespace

QString RevocationAnswer::ToString() const
{
    const auto flag = [](bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); };
    return detail::RecordText("RevocationAnswer",
        {{"Revoked", flag(Revoked)}, {"IssuedAt", IssuedAt.toString(Qt::ISODate)},
            {"RevokedAt", RevokedAt ? RevokedAt->toString(Qt::ISODate) : QString()}, {"FromOcsp", flag(FromOcsp)}});
}

std::vector<QUrl> PdfRevocation::OcspUris(const X509Certificate &certificate)
{
    std::vector<QUrl> found;
    X509 *native = certificate.Native().Certificate.get();
    for (int i = 0; i < X509_get_ext_count(native); ++i) {
        X509_EXTENSION *extension = X509_get_ext(native, i);
        if (OBJ_obj2nid(X509_EXTENSION_get_object(extension)) != NID_info_access) {
            continue;
        }
        using AccessPtr = std::unique_ptr<AUTHORITY_INFO_ACCESS, openssl::Deleter<AUTHORITY_INFO_ACCESS_free>>;
        const AccessPtr access(static_cast<AUTHORITY_INFO_ACCESS *>(X509V3_EXT_d2i(extension)));
        if (!access) {
            openssl::TakeErrors();
            continue;
        }
        for (int j = 0; j < sk_ACCESS_DESCRIPTION_num(access.get()); ++j) {
            const ACCESS_DESCRIPTION *description = sk_ACCESS_DESCRIPTION_value(access.get(), j);
            // The extension can also list places to fetch the issuer's certificate, and the type
            // must be a URI before that member of the union is read.
            if (OBJ_obj2nid(description->method) != NID_ad_OCSP || description->location->type != GEN_URI) {
                continue;
            }
            if (const auto url
                = Usable(QString::fromLatin1(openssl::ToBytes(description->location->d.uniformResourceIdentifier)))) {
                found.push_back(*url);
            }
        }
    }
    return found;
}

std::vector<QUrl> PdfRevocation::CrlUris(const X509Certificate &certificate)
{
    std::vector<QUrl> found;
    X509 *native = certificate.Native().Certificate.get();
    for (int i = 0; i < X509_get_ext_count(native); ++i) {
        X509_EXTENSION *extension = X509_get_ext(native, i);
        if (OBJ_obj2nid(X509_EXTENSION_get_object(extension)) != NID_crl_distribution_points) {
            continue;
        }
        Reader reader(openssl::ToBytes(X509_EXTENSION_get_data(extension)));
        try {
            CollectUris(reader, found, 0);
        } catch (const Asn1Error &) {
            // a malformed extension keeps what was found before the fault
        }
    }
    return found;
}

// Each Encode adds one layer around the certificate ID: Request, the request list, the TBSRequest
// and the OCSPRequest. The optional version, requestor name, extensions and signature are left
// out.
QByteArray PdfRevocation::OcspRequest(const X509Certificate &certificate, const X509Certificate &issuer)
{
    const QByteArray certId = WriteCertId(PartsOf(certificate), PartsOf(issuer), QString::fromLatin1(Sha1));
    const QByteArray request = Encode(tag::Sequence, certId);
    return Encode(tag::Sequence, Encode(tag::Sequence, Encode(tag::Sequence, request)));
}

std::optional<QByteArray> PdfRevocation::BasicResponse(const QByteArray &ocspResponse)
{
    try {
        Reader response = Reader(ocspResponse).Enter(tag::Sequence);
        const QByteArray status = response.Read(tag::Enumerated).Value;
        // The status must be the single byte 0, and error replies end after the status, so there
        // must be more data to read.
        if (status != QByteArray(1, char(OcspStatus::Successful)) || !response.HasData()) {
            return std::nullopt;
        }
        Reader bytes = response.Enter(explicit0).Enter(tag::Sequence);
        if (bytes.ReadOid() != QLatin1String(OcspBasic)) {
            return std::nullopt;
        }
        return bytes.Read(tag::OctetString).Value;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<RevocationAnswer> PdfRevocation::CheckOcsp(
    const QByteArray &ocspResponse, const X509Certificate &certificate, const X509Certificate &issuer)
{
    try {
        const std::optional<QByteArray> basicDer = BasicResponse(ocspResponse);
        if (!basicDer) {
            return std::nullopt;
        }
        Reader basic = Reader(*basicDer).Enter(tag::Sequence);
        const Element data = basic.Read(tag::Sequence);
        const QString algorithm = basic.Enter(tag::Sequence).ReadOid();
        const QByteArray signature = basic.ReadBitString();
        const CertificateParts issuerParts = PartsOf(issuer);
        // basic now stands behind the signature, where the optional certificate list begins, so
        // this call must follow the three reads above.
        const std::vector<X509Certificate> candidates = CandidateSigners(basic, issuer, issuerParts);
        // The signature covers the response data with its header, hence Encoded; Value serves for
        // the fields below, which are not read before a candidate has verified them.
        const bool signedByCandidate = std::any_of(candidates.begin(), candidates.end(),
            [&](const X509Certificate &c) { return Verify(c, algorithm, data.Encoded, signature); });
        if (!signedByCandidate) {
            return std::nullopt;
        }
        Reader fields(data.Value);
        (void)fields.ReadOptional(explicit0); // version
        (void)fields.Read(); // responder ID
        (void)fields.Read(tag::GeneralizedTime);
        Reader responses = fields.Enter(tag::Sequence);
        return FindOcspEntry(responses, PartsOf(certificate), issuerParts);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<RevocationAnswer> PdfRevocation::CheckCrl(
    const QByteArray &crl, const X509Certificate &certificate, const X509Certificate &issuer)
{
    try {
        Reader list = Reader(crl).Enter(tag::Sequence);
        const Element tbs = list.Read(tag::Sequence);
        const QString algorithm = list.Enter(tag::Sequence).ReadOid();
        const QByteArray signature = list.ReadBitString();
        Reader fields(tbs.Value);
        (void)fields.ReadOptional(tag::Integer);
        (void)fields.Read(tag::Sequence);
        const QByteArray crlIssuer = fields.Read(tag::Sequence).Encoded;
        // The names are compared as whole DER, so the same name in another encoding does not
        // match; the signature must also verify with the issuer's key.
        if (crlIssuer != PartsOf(issuer).Subject || !Verify(issuer, algorithm, tbs.Encoded, signature)) {
            return std::nullopt;
        }
        const QDateTime thisUpdate = fields.ReadTime();
        if (fields.HasData() && (fields.PeekTag() == tag::UtcTime || fields.PeekTag() == tag::GeneralizedTime)) {
            (void)fields.Read(); // nextUpdate: freshness is the caller's judgement
        }
        const QByteArray serial = PartsOf(certificate).Serial;
        // The list of revoked entries is missing when nothing is revoked. Extensions that may
        // follow have a context tag, so they are not taken for it.
        if (const std::optional<Element> revoked = fields.ReadOptional(tag::Sequence)) {
            Reader entries(revoked->Value);
            while (entries.HasData()) {
                Reader entry = entries.Enter(tag::Sequence);
                if (entry.Read(tag::Integer).Value == serial) {
                    return RevocationAnswer {true, thisUpdate, entry.ReadTime(), false};
                }
            }
        }
        return RevocationAnswer {false, thisUpdate, std::nullopt, false};
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Checks a signature made with an X.509 algorithm OID; every failure, from an unknown OID to a
// missing key, gives false, and the error queue is emptied on both ways out.
bool PdfRevocation::Verify(
    const X509Certificate &signer, const QString &algorithm, const QByteArray &data, const QByteArray &signature)
{
    struct Algorithm {
        const char *Oid;
        int KeyType;
        const EVP_MD *(*Digest)();
    };
    // Each OID fixes both key type and digest: 1.2.840.10045.4.3.2 asks for an EC key and SHA-256.
    // An algorithm that is not in the table, such as RSA-PSS, does not verify.
    static const Algorithm algorithms[]
        = {{"1.2.840.113549.1.1.5", EVP_PKEY_RSA, EVP_sha1}, {"1.2.840.113549.1.1.11", EVP_PKEY_RSA, EVP_sha256},
            {"1.2.840.113549.1.1.12", EVP_PKEY_RSA, EVP_sha384}, {"1.2.840.113549.1.1.13", EVP_PKEY_RSA, EVP_sha512},
            {"1.2.840.10045.4.1", EVP_PKEY_EC, EVP_sha1}, {"1.2.840.10045.4.3.2", EVP_PKEY_EC, EVP_sha256},
            {"1.2.840.10045.4.3.3", EVP_PKEY_EC, EVP_sha384}, {"1.2.840.10045.4.3.4", EVP_PKEY_EC, EVP_sha512}};
    const auto found = std::find_if(std::begin(algorithms), std::end(algorithms),
        [&algorithm](const Algorithm &a) { return algorithm == QLatin1String(a.Oid); });
    EVP_PKEY *key = X509_get0_pubkey(signer.Native().Certificate.get());
    // The key type is compared because the OID comes with the signed data and the key from the
    // certificate; an RSA OID with an EC key stops here.
    if (found == std::end(algorithms) || key == nullptr || EVP_PKEY_get_base_id(key) != found->KeyType) {
        openssl::TakeErrors();
        return false;
    }
    const openssl::DigestContextPtr context(EVP_MD_CTX_new());
    // EVP_DigestVerify gives 0 for a wrong signature and may give a negative value for other
    // errors, so the result is compared with 1.
    const bool verified = context && EVP_DigestVerifyInit(context.get(), nullptr, found->Digest(), nullptr, key) == 1
        && EVP_DigestVerify(context.get(), openssl::Bytes(signature), std::size_t(signature.size()),
               openssl::Bytes(data), std::size_t(data.size()))
            == 1;
    openssl::TakeErrors();
    return verified;
}

} // namespace quorin::pdfengine::signing
