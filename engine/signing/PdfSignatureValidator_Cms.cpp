/*
 * Does the OpenSSL work behind the signature check: it parses a CMS, verifies it over given bytes,
 * builds certificate chains and checks an embedded time-stamp token. SignatureCms takes signer
 * details from the first signer, whose presence its constructor ensures, so its other methods need
 * no null test. VerifyChain and Timestamp both judge certificates at a given moment against the
 * store that TrustStore assembles. Time-stamps are tried against trusted roots first and then
 * against the authority's own certificate, which separates trusted from merely genuine. TakeErrors
 * is called after library calls so that their messages do not turn up in a later explanation.
 */
#include "engine/signing/PdfSignatureValidator_p.h"

#include "engine/signing/CryptographicException.h"
#include "engine/signing/PdfSigner.h"
#include "engine/signing/X509Certificate_p.h"

#include <QStringList>

#include <algorithm>

namespace quorin::pdfengine::signing {
namespace {

using namespace openssl;

using Pkcs7Ptr = std::unique_ptr<PKCS7, Deleter<PKCS7_free>>;
using TstInfoPtr = std::unique_ptr<TS_TST_INFO, Deleter<TS_TST_INFO_free>>;
using TsVerifyPtr = std::unique_ptr<TS_VERIFY_CTX, Deleter<TS_VERIFY_CTX_free>>;

// The result holds its own reference, so it stays usable after the stack or context that lent the
// pointer is freed.
X509Certificate Wrap(X509 *certificate)
{
    return X509Certificate(
        std::make_shared<const X509Certificate::Impl>(X509Certificate::Impl {Share(certificate), {}}));
}

// The returned stack owns one reference to each certificate and does not depend on the vector
// afterwards.
CertificateStackPtr Stack(const std::vector<X509Certificate> &certificates)
{
    CertificateStackPtr stack(sk_X509_new_null());
    if (!stack) {
        Fail(QStringLiteral("The certificates could not be gathered."));
    }
    for (const X509Certificate &certificate : certificates) {
        X509Ptr shared = Share(certificate.Native().Certificate.get());
        // sk_X509_push returns the new count, so zero or less is a failure. Until it succeeds,
        // shared keeps the reference and frees it on the way out.
        if (sk_X509_push(stack.get(), shared.get()) <= 0) {
            Fail(QStringLiteral("The certificates could not be gathered."));
        }
        shared.release(); // the stack owns it now
    }
    return stack;
}

// Makes OpenSSL compare validity dates with this moment, in whole seconds, instead of with the
// present.
void SetTime(X509_VERIFY_PARAM *parameters, const QDateTime &at)
{
    X509_VERIFY_PARAM_set_time(parameters, time_t(at.toSecsSinceEpoch()));
}

// Records every verification problem and lets the check go on, so that the whole chain is assembled.
int CollectProblems(int ok, X509_STORE_CTX *context)
{
    if (ok == 0) {
        // Slot 0 holds the address of the ChainReading that VerifyChain is filling.
        auto *reading = static_cast<ChainReading *>(X509_STORE_CTX_get_ex_data(context, 0));
        const int error = X509_STORE_CTX_get_error(context);
        const QString text = QString::fromUtf8(X509_verify_cert_error_string(error)).trimmed();
        // One problem can come up for several certificates of a chain; each code is recorded once,
        // together with its text.
        if (reading && !text.isEmpty()
            && std::find(reading->Errors.begin(), reading->Errors.end(), error) == reading->Errors.end()) {
            reading->Errors.push_back(error);
            reading->Problems += (reading->Problems.isEmpty() ? QString() : QStringLiteral("; ")) + text;
        }
    }
    // Returning 1 overrides the failure, so X509_verify_cert can report success for a bad chain.
    // The caller has to look at the recorded errors as well.
    return 1;
}

// The DER of the first value of the first attribute of that type which has one.
std::optional<QByteArray> TimestampToken(CMS_SignerInfo *signer)
{
    const ObjectPtr type(OBJ_txt2obj(PdfSigner::TimestampTokenOid, 1));
    // Each search begins after the given index, so -1 starts at the first attribute and a negative
    // result ends the loop.
    for (int at = CMS_unsigned_get_attr_by_OBJ(signer, type.get(), -1); at >= 0;
         at = CMS_unsigned_get_attr_by_OBJ(signer, type.get(), at)) {
        const ASN1_TYPE *value = X509_ATTRIBUTE_get0_type(CMS_unsigned_get_attr(signer, at), 0);
        // A token is a DER SEQUENCE, and for that type OpenSSL keeps the whole encoding with its
        // header, which is what ReadToken needs.
        if (value && value->type == V_ASN1_SEQUENCE) {
            return ToBytes(value->value.sequence);
        }
    }
    return std::nullopt;
}

// The token's signer certificate among the certificates it carries.
std::optional<X509Certificate> TokenSigner(PKCS7 *token)
{
    STACK_OF(PKCS7_SIGNER_INFO) *signers = PKCS7_get_signer_info(token);
    // The sign member belongs to a union and may be read only once the type is known to be signed
    // data.
    STACK_OF(X509) *certificates = PKCS7_type_is_signed(token) ? token->d.sign->cert : nullptr;
    if (!signers || sk_PKCS7_SIGNER_INFO_num(signers) < 1 || !certificates) {
        return std::nullopt;
    }
    // A serial number is unique only within one issuer, so both parts have to match.
    const PKCS7_ISSUER_AND_SERIAL *id = sk_PKCS7_SIGNER_INFO_value(signers, 0)->issuer_and_serial;
    for (int i = 0; id && i < sk_X509_num(certificates); ++i) {
        X509 *candidate = sk_X509_value(certificates, i);
        if (X509_NAME_cmp(X509_get_issuer_name(candidate), id->issuer) == 0
            && ASN1_INTEGER_cmp(X509_get0_serialNumber(candidate), id->serial) == 0) {
            return Wrap(candidate);
        }
    }
    return std::nullopt;
}

// A store whose only anchor is the given certificate itself, at the given time.
StorePtr AnchorStore(const X509Certificate &anchor, const QDateTime &at)
{
    StorePtr store(X509_STORE_new());
    if (!store || X509_STORE_add_cert(store.get(), anchor.Native().Certificate.get()) != 1) {
        Fail(QStringLiteral("The time-stamp could not be checked."));
    }
    X509_VERIFY_PARAM *parameters = X509_STORE_get0_param(store.get());
    // Without this flag a chain has to end in a self-signed certificate, and an authority
    // certificate issued by someone else could not serve as its own anchor.
    X509_VERIFY_PARAM_set_flags(parameters, X509_V_FLAG_PARTIAL_CHAIN);
    SetTime(parameters, at);
    return store;
}

// Whether the token is its authority's signature over value, with a time-stamping certificate that
// chains into store and matches the token's signing-certificate reference.
bool VerifyToken(PKCS7 *token, const QByteArray &value, StorePtr store, const std::vector<X509Certificate> &untrusted)
{
    const TsVerifyPtr verify(TS_VERIFY_CTX_new());
    // The memory BIO reads value in place and makes no copy, so value must live until the token
    // has been checked.
    BIO *data = BIO_new_mem_buf(value.constData(), int(value.size()));
    if (!verify || !data) {
        // The context does not own the BIO yet, so it is freed by hand here; BIO_free accepts
        // null.
        BIO_free(data);
        Fail(QStringLiteral("The time-stamp could not be checked."));
    }
    // The first flag checks the token's signature and its certificate chain, the second hashes the
    // data and compares it with the digest in the token. There is no request to compare with, so
    // nonce and policy are not checked.
    TS_VERIFY_CTX_set_flags(verify.get(), TS_VFY_SIGNATURE | TS_VFY_DATA);
    TS_VERIFY_CTX_set_data(verify.get(), data);
    // The context takes over the store, the certificate stack and the BIO and frees them with
    // itself. Releasing the smart pointers prevents a second free.
    TS_VERIFY_CTX_set_store(verify.get(), store.release());
    TS_VERIFY_CTX_set_certs(verify.get(), Stack(untrusted).release());
    const bool verified = TS_RESP_verify_token(verify.get(), token) == 1;
    // A failed check is an ordinary outcome here, as Timestamp may try again with another anchor,
    // so the messages are dropped.
    TakeErrors();
    return verified;
}

Pkcs7Ptr ReadToken(const QByteArray &der)
{
    // The parser moves the pointer it is given, so it gets a separate cursor.
    const unsigned char *cursor = Bytes(der);
    // Data that does not parse leaves a null token, which callers must test for.
    Pkcs7Ptr token(d2i_PKCS7(nullptr, &cursor, long(der.size())));
    TakeErrors();
    return token;
}

} // namespace

// Starts from the system's roots and adds the extra ones, so the caller's list widens trust and
// never replaces it.
StorePtr TrustStore(const std::vector<X509Certificate> &extraRoots, const QDateTime &at)
{
    StorePtr store = SystemTrustStore();
    for (const X509Certificate &root : extraRoots) {
        if (X509_STORE_add_cert(store.get(), root.Native().Certificate.get()) != 1) {
            TakeErrors(); // already there
        }
    }
    // Checks that use this store inherit its parameters, which is how the time reaches both the
    // chain and the token verification.
    SetTime(X509_STORE_get0_param(store.get()), at);
    return store;
}

// An untrusted chain is a result and not an exception. The returned chain starts with the given
// certificate and always has at least one entry.
ChainReading VerifyChain(const X509Certificate &certificate, const std::vector<X509Certificate> &untrusted,
    const std::vector<X509Certificate> &trustedRoots, const QDateTime &at)
{
    // The context borrows the store and the stack, so both are declared before it and are
    // destroyed after it.
    const StorePtr store = TrustStore(trustedRoots, at);
    const CertificateStackPtr others = Stack(untrusted);
    const StoreContextPtr context(X509_STORE_CTX_new());
    if (!context
        || X509_STORE_CTX_init(context.get(), store.get(), certificate.Native().Certificate.get(), others.get()) != 1) {
        Fail(QStringLiteral("The certificate chain could not be built."));
    }
    ChainReading reading;
    // The callback writes into reading through this pointer, so both must be set before the
    // verification runs.
    X509_STORE_CTX_set_ex_data(context.get(), 0, &reading);
    X509_STORE_CTX_set_verify_cb(context.get(), CollectProblems);
    const bool verified = X509_verify_cert(context.get()) == 1;
    const QString failure = TakeErrors();
    // Covers a failure that never reached the callback, so that an untrusted reading does not come
    // without an explanation.
    if (!verified && reading.Problems.isEmpty()) {
        reading.Problems = failure.isEmpty() ? QStringLiteral("The certificate chain could not be built.") : failure;
    }
    // Success alone proves nothing because CollectProblems waves every problem through; the
    // recorded lists must be empty too.
    reading.Trusted = verified && reading.Errors.empty() && reading.Problems.isEmpty();
    // This chain is only borrowed from the context, so each certificate is wrapped with its own
    // reference before the context goes.
    if (STACK_OF(X509) *chain = X509_STORE_CTX_get0_chain(context.get())) {
        for (int i = 0; i < sk_X509_num(chain); ++i) {
            reading.Chain.push_back(Wrap(sk_X509_value(chain, i)));
        }
    }
    // Leaves the revocation check at least the signer's certificate to look up.
    if (reading.Chain.empty()) {
        reading.Chain.push_back(certificate);
    }
    return reading;
}

SignatureCms::SignatureCms(const QByteArray &der)
{
    const unsigned char *cursor = Bytes(der);
    m_cms.reset(d2i_CMS_ContentInfo(nullptr, &cursor, long(der.size())));
    if (!m_cms) {
        const QString detail = TakeErrors();
        throw CryptographicException(detail.isEmpty() ? QStringLiteral("The data is not a CMS structure.") : detail);
    }
    // A CMS can also hold other content, such as encrypted data, so the type is tested before the
    // signers are read.
    if (OBJ_obj2nid(CMS_get0_type(m_cms.get())) != NID_pkcs7_signed || !FirstSigner()) {
        TakeErrors();
        throw CryptographicException(QStringLiteral("The CMS structure holds no signer."));
    }
}

// The pointer belongs to m_cms and is valid only as long as this object.
CMS_SignerInfo *SignatureCms::FirstSigner() const
{
    STACK_OF(CMS_SignerInfo) *signers = CMS_get0_SignerInfos(m_cms.get());
    return signers && sk_CMS_SignerInfo_num(signers) > 0 ? sk_CMS_SignerInfo_value(signers, 0) : nullptr;
}

std::vector<X509Certificate> SignatureCms::Certificates() const
{
    std::vector<X509Certificate> out;
    // This call returns a new stack with its own references, or null when the CMS carries no
    // certificates; the smart pointer frees it.
    const CertificateStackPtr certificates(CMS_get1_certs(m_cms.get()));
    for (int i = 0; certificates && i < sk_X509_num(certificates.get()); ++i) {
        out.push_back(Wrap(sk_X509_value(certificates.get(), i)));
    }
    return out;
}

std::optional<X509Certificate> SignatureCms::SignerCertificate() const
{
    CMS_SignerInfo *signer = FirstSigner();
    for (const X509Certificate &candidate : Certificates()) {
        // The comparison uses whichever identifier the signer entry has, issuer and serial number
        // or subject key identifier, so the order of the certificates does not matter.
        if (CMS_SignerInfo_cert_cmp(signer, candidate.Native().Certificate.get()) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<QDateTime> SignatureCms::SigningTime() const
{
    CMS_SignerInfo *signer = FirstSigner();
    std::optional<QDateTime> time;
    for (int at = CMS_signed_get_attr_by_NID(signer, NID_pkcs9_signingTime, -1); at >= 0;
         at = CMS_signed_get_attr_by_NID(signer, NID_pkcs9_signingTime, at)) {
        const ASN1_TYPE *value = X509_ATTRIBUTE_get0_type(CMS_signed_get_attr(signer, at), 0);
        if (value && (value->type == V_ASN1_UTCTIME || value->type == V_ASN1_GENERALIZEDTIME)) {
            // Both time types are the same string structure behind one union, so reading the
            // UTCTime member serves for either. A value that does not parse is passed over, and a
            // later readable one replaces an earlier one.
            const QDateTime read = ToDateTime(value->value.utctime);
            if (read.isValid()) {
                time = read;
            }
        }
    }
    return time;
}

// The result is the problem found, so an empty optional means the signature verified.
std::optional<QString> SignatureCms::Verify(const QByteArray &content) const
{
    const BioPtr data(BIO_new_mem_buf(content.constData(), int(content.size())));
    if (!data) {
        Fail(QStringLiteral("The signed content could not be read."));
    }
    // CMS_BINARY keeps the bytes as they are; otherwise line endings would be converted before
    // hashing and a PDF would not match. The other flag leaves out the chain check, so that an
    // expired or unknown certificate is not taken for changed content.
    if (CMS_verify(m_cms.get(), nullptr, nullptr, data.get(), nullptr, CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) == 1) {
        TakeErrors();
        return std::nullopt;
    }
    const QString detail = TakeErrors();
    return detail.isEmpty() ? QStringLiteral("The signature does not verify.") : detail;
}

TimestampReading SignatureCms::Timestamp(
    const std::vector<X509Certificate> &trustedRoots, const std::vector<X509Certificate> &untrusted) const
{
    CMS_SignerInfo *signer = FirstSigner();
    const std::optional<QByteArray> token = TimestampToken(signer);
    // Having no time-stamp is normal and gives a reading with nothing set.
    if (!token) {
        return {};
    }
    const Pkcs7Ptr pkcs7 = ReadToken(*token);
    // Null as well when the token parses but does not hold time-stamp information.
    const TstInfoPtr info(pkcs7 ? PKCS7_to_TS_TST_INFO(pkcs7.get()) : nullptr);
    if (!info) {
        TakeErrors();
        return {};
    }
    TimestampReading reading;
    const QDateTime time = ToDateTime(TS_TST_INFO_get_time(info.get()));
    if (!time.isValid()) {
        return reading;
    }
    // Set before any check, so Time alone proves nothing and has to be read together with Valid or
    // Genuine.
    reading.Time = time;
    // The token must be the authority's signature over this signature's value, and the authority's
    // certificate must be for time-stamping and chain to a trusted root at the token's time: anyone can
    // add a back-dated token later, since unsigned attributes lie outside what the signer signed.
    const QByteArray value = ToBytes(CMS_SignerInfo_get0_signature(signer));
    // The roots are judged at the token's own time, so a token stays valid after its authority's
    // certificate has expired.
    reading.Valid = VerifyToken(pkcs7.get(), value, TrustStore(trustedRoots, time), untrusted);
    const std::optional<X509Certificate> authority = TokenSigner(pkcs7.get());
    // The same checks with the authority's own certificate as the anchor: a token that passes them is
    // the authority's genuine statement about this signature, though nothing vouches for the authority.
    reading.Genuine
        = reading.Valid || (authority && VerifyToken(pkcs7.get(), value, AnchorStore(*authority, time), {}));
    // The authority's name is reported only when one of the two checks supports it.
    if (reading.Genuine) {
        reading.Authority = authority ? authority->DisplayName() : QString();
    }
    return reading;
}

// Only reads the token's certificates; whether the token is genuine is decided in Timestamp.
std::optional<SignerAndCertificates> SignatureCms::TimestampSigner() const
{
    const std::optional<QByteArray> token = TimestampToken(FirstSigner());
    const Pkcs7Ptr pkcs7 = token ? ReadToken(*token) : nullptr;
    const std::optional<X509Certificate> signer = pkcs7 ? TokenSigner(pkcs7.get()) : std::nullopt;
    if (!signer) {
        return std::nullopt;
    }
    SignerAndCertificates out {*signer, {}};
    // TokenSigner finds a signer only in signed data with a certificate stack, so neither needs
    // testing again. The copied list includes the signer itself.
    STACK_OF(X509) *certificates = pkcs7->d.sign->cert;
    for (int i = 0; i < sk_X509_num(certificates); ++i) {
        out.Certificates.push_back(Wrap(sk_X509_value(certificates, i)));
    }
    return out;
}

} // namespace quorin::pdfengine::signing
