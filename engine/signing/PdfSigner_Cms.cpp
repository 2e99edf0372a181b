/*
 * Builds the detached CMS with OpenSSL and attaches RFC 3161 time-stamps to it. DetachedCms opens
 * a partial structure, adds the signer and certificates, finishes it over the content and only
 * then asks for a time-stamp, because the stamp covers the finished signature value. WithTimestamp
 * performs that last step on a CMS made elsewhere. Both go through AddTimestamp, which makes a
 * request, hands it to the callback, has TokenOf check the reply and stores the token as an
 * unsigned attribute.
 */
#include "engine/signing/PdfSigner_p.h"

#include "engine/PdfException.h"
#include "engine/signing/CryptographicException.h"
#include "engine/signing/X509Certificate_p.h"

#include <openssl/rand.h>

#include <algorithm>

namespace quorin::pdfengine::signing {
namespace {

using namespace openssl;

// CMS_PARTIAL holds back completion so that the signer and certificates can be added before
// CMS_final. CMS_DETACHED leaves the content out of the result, and CMS_BINARY keeps its bytes
// from being treated as text with translated line ends.
constexpr unsigned int cmsFlags = CMS_DETACHED | CMS_BINARY | CMS_NOSMIMECAP | CMS_PARTIAL;
constexpr int nonceBytes = 8;

// A sentence for the user about an unusable time-stamp reply.
[[noreturn]] void ReplyUnusable(const QString &why)
{
    throw PdfException(PdfError::Unknown, QStringLiteral("The time-stamping server's reply could not be used: ") + why);
}

// Embeds the chain built for the signer first, then the extra certificates. One that occurs in
// both, such as an intermediate passed in extra and also used for the chain, is embedded once.
void AddCertificates(
    CMS_ContentInfo *cms, const X509Certificate &certificate, const std::vector<X509Certificate> &extra)
{
    const StorePtr trustStore = SystemTrustStore();
    std::vector<X509Ptr> added = BuildChain(certificate.Native().Certificate.get(), extra, trustStore.get());
    for (const X509Certificate &other : extra) {
        added.push_back(Share(other.Native().Certificate.get()));
    }
    // Holds borrowed pointers; certificate and added own the objects and outlive the loop.
    std::vector<X509 *> present {certificate.Native().Certificate.get()}; // CMS_add1_signer put it in
    for (const X509Ptr &candidate : added) {
        const bool known = std::any_of(
            present.begin(), present.end(), [&candidate](X509 *p) { return X509_cmp(p, candidate.get()) == 0; });
        if (known) {
            continue;
        }
        if (CMS_add1_cert(cms, candidate.get()) != 1) {
            Fail(QStringLiteral("A certificate could not be added to the signature."));
        }
        present.push_back(candidate.get());
    }
}

// The nonce and imprint are kept beside the encoded request so that TokenOf can compare the reply
// with them.
struct TimestampRequest {
    QByteArray Der;
    IntegerPtr Nonce;
    QByteArray Imprint;
};

TimestampRequest MakeTimestampRequest(const QByteArray &signatureValue)
{
    TimestampRequest made;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    unsigned char nonce[nonceBytes];
    // The digest is taken over the signature value, not over the document.
    if (EVP_Digest(signatureValue.constData(), std::size_t(signatureValue.size()), digest, &digestLength, EVP_sha256(),
            nullptr)
            != 1
        || RAND_bytes(nonce, nonceBytes) != 1) {
        Fail(QStringLiteral("The time-stamp request could not be made."));
    }
    made.Imprint = QByteArray(reinterpret_cast<const char *>(digest), int(digestLength));
    const BignumPtr number(BN_bin2bn(nonce, nonceBytes, nullptr));
    // If the number could not be made the nonce stays null, and the combined check below reports
    // it.
    made.Nonce.reset(number ? BN_to_ASN1_INTEGER(number.get(), nullptr) : nullptr);
    const TsRequestPtr request(TS_REQ_new());
    const TsImprintPtr imprint(TS_MSG_IMPRINT_new());
    const AlgorithmPtr algorithm(X509_ALGOR_new());
    // The null checks come first, so the setters never see a null pointer. The setters for the
    // algorithm, imprint and nonce store copies: the smart pointers keep their own objects, and
    // the imprint has to be complete before it goes into the request. The last call asks the
    // server to include its certificate, which TokenOf needs to verify the token.
    if (!made.Nonce || !request || !imprint || !algorithm
        || X509_ALGOR_set0(algorithm.get(), OBJ_nid2obj(NID_sha256), V_ASN1_NULL, nullptr) != 1
        || TS_MSG_IMPRINT_set_algo(imprint.get(), algorithm.get()) != 1
        || TS_MSG_IMPRINT_set_msg(imprint.get(), digest, int(digestLength)) != 1
        || TS_REQ_set_version(request.get(), 1) != 1 || TS_REQ_set_msg_imprint(request.get(), imprint.get()) != 1
        || TS_REQ_set_nonce(request.get(), made.Nonce.get()) != 1 || TS_REQ_set_cert_req(request.get(), 1) != 1) {
        Fail(QStringLiteral("The time-stamp request could not be made."));
    }
    made.Der = Der(request.get(), i2d_TS_REQ);
    return made;
}

// Checks the reply against the request and returns the DER of its token: granted, the same imprint
// and nonce, and a token whose signature verifies with the certificate it carries. Whether that
// authority is trusted is judged when the signature is validated, not here.
QByteArray TokenOf(const QByteArray &replyDer, const TimestampRequest &request)
{
    const unsigned char *cursor = Bytes(replyDer);
    const TsResponsePtr reply(d2i_TS_RESP(nullptr, &cursor, long(replyDer.size())));
    if (!reply) {
        TakeErrors();
        ReplyUnusable(QStringLiteral("it is not a time-stamp response."));
    }
    const long status = ASN1_INTEGER_get(TS_STATUS_INFO_get0_status(TS_RESP_get_status_info(reply.get())));
    // Token and info belong to reply and must not be freed or used after it.
    PKCS7 *token = TS_RESP_get_token(reply.get());
    TS_TST_INFO *info = TS_RESP_get_tst_info(reply.get());
    // Status 0 means granted and 1 granted with modifications; other values carry no usable token.
    if ((status != 0 && status != 1) || token == nullptr || info == nullptr) {
        ReplyUnusable(QStringLiteral("the server refused the request."));
    }
    TS_MSG_IMPRINT *imprint = TS_TST_INFO_get_msg_imprint(info);
    const ASN1_OBJECT *algorithm = nullptr;
    X509_ALGOR_get0(&algorithm, nullptr, nullptr, TS_MSG_IMPRINT_get_algo(imprint));
    // The nonce ties the reply to this very request, so a reply to an earlier one over the same
    // signature is refused, as is one without a nonce.
    const ASN1_INTEGER *nonce = TS_TST_INFO_get_nonce(info);
    if (OBJ_obj2nid(algorithm) != NID_sha256 || ToBytes(TS_MSG_IMPRINT_get_msg(imprint)) != request.Imprint
        || nonce == nullptr || ASN1_INTEGER_cmp(nonce, request.Nonce.get()) != 0) {
        ReplyUnusable(QStringLiteral("it does not match the request."));
    }
    // The token is encoded again and read as CMS so that CMS_verify can check it. No certificates
    // are passed in, so the signer's must be in the token; the flag skips only the check of that
    // certificate's chain.
    const QByteArray tokenDer = Der(token, i2d_PKCS7);
    cursor = Bytes(tokenDer);
    const CmsPtr signedToken(d2i_CMS_ContentInfo(nullptr, &cursor, long(tokenDer.size())));
    if (!signedToken
        || CMS_verify(signedToken.get(), nullptr, nullptr, nullptr, nullptr, CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY)
            != 1) {
        TakeErrors();
        ReplyUnusable(QStringLiteral("its signature does not verify with the certificate it carries."));
    }
    return tokenDer;
}

void AddTimestamp(CMS_SignerInfo *signer, const PdfSigner::TimestampCallback &timestamp)
{
    const TimestampRequest request = MakeTimestampRequest(ToBytes(CMS_SignerInfo_get0_signature(signer)));
    QByteArray reply;
    // Only a CryptographicException from the callback is turned into the reply message; its other
    // exceptions pass through unchanged.
    try {
        reply = timestamp(request.Der);
    } catch (const CryptographicException &error) {
        ReplyUnusable(error.Message());
    }
    const QByteArray token = TokenOf(reply, request);
    const ObjectPtr type(OBJ_txt2obj(PdfSigner::TimestampTokenOid, 1));
    // The attribute must be unsigned: it is added after signing, and a change to the signed
    // attributes would break the signature. The token is already an encoded sequence and is stored
    // as it is.
    if (!type
        || CMS_unsigned_add1_attr_by_OBJ(signer, type.get(), V_ASN1_SEQUENCE, token.constData(), int(token.size()))
            != 1) {
        Fail(QStringLiteral("The time-stamp could not be added to the signature."));
    }
}

} // namespace

QByteArray DetachedCms(const QByteArray &content, const X509Certificate &certificate,
    const std::vector<X509Certificate> &extra, const PdfSigner::TimestampCallback &timestamp)
{
    const X509Certificate::Impl &native = certificate.Native();
    const CmsPtr cms(CMS_sign(nullptr, nullptr, nullptr, nullptr, cmsFlags));
    if (!cms) {
        Fail(QStringLiteral("The signature could not be made."));
    }
    // The signer belongs to cms, so it is not freed here and stays usable for the time-stamp
    // below.
    CMS_SignerInfo *signer
        = CMS_add1_signer(cms.get(), native.Certificate.get(), native.PrivateKey.get(), EVP_sha256(), cmsFlags);
    if (signer == nullptr) {
        Fail(QStringLiteral("The certificate's key cannot sign."));
    }
    AddCertificates(cms.get(), certificate, extra);
    // The BIO reads content's memory without copying it, so content has to live until CMS_final
    // returns.
    const BioPtr data(BIO_new_mem_buf(content.constData(), int(content.size())));
    // This call digests the content and computes the signature; before it there is no signature
    // value to time-stamp.
    if (!data || CMS_final(cms.get(), data.get(), nullptr, cmsFlags) != 1) {
        Fail(QStringLiteral("The signature could not be made."));
    }
    if (timestamp) {
        AddTimestamp(signer, timestamp);
    }
    return Der(cms.get(), i2d_CMS_ContentInfo);
}

// Stamps the first signer only and returns the CMS encoded anew. Bytes that do not parse and a CMS
// without signers end in the same error.
QByteArray WithTimestamp(const QByteArray &cms, const PdfSigner::TimestampCallback &timestamp)
{
    const unsigned char *cursor = Bytes(cms);
    const CmsPtr parsed(d2i_CMS_ContentInfo(nullptr, &cursor, long(cms.size())));
    STACK_OF(CMS_SignerInfo) *signers = parsed ? CMS_get0_SignerInfos(parsed.get()) : nullptr;
    if (!signers || sk_CMS_SignerInfo_num(signers) < 1) {
        TakeErrors();
        Fail(QStringLiteral("The signature could not be made."));
    }
    AddTimestamp(sk_CMS_SignerInfo_value(signers, 0), timestamp);
    return Der(parsed.get(), i2d_CMS_ContentInfo);
}

} // namespace quorin::pdfengine::signing
