/*
 * Wraps OpenSSL certificates in shared, immutable values and builds issuer chains from them.
 * Loading goes through FromEncoded or FromPkcs12, which both end in Wrap; the accessors then read
 * from the wrapped object on demand. BuildChain climbs from a signer towards a root, using the
 * caller's certificates first and the trust store second. Failed OpenSSL calls that are tolerated
 * are followed by TakeErrors, so that their errors do not stay queued for a later, unrelated call.
 */
#include "engine/signing/X509Certificate.h"

#include "engine/signing/CryptographicException.h"
#include "engine/signing/X509Certificate_p.h"

#include <QCryptographicHash>

#include <openssl/crypto.h>
#include <openssl/pem.h>

#include <algorithm>

namespace quorin::pdfengine::signing {
namespace {

using namespace openssl;

// The first entry of this kind in the name, trimmed, or an empty string when there is none or it
// cannot be converted to UTF-8.
QString NameEntry(const X509_NAME *name, int nid)
{
    const int index = X509_NAME_get_index_by_NID(name, nid, -1);
    if (index < 0) {
        return {};
    }
    // OpenSSL allocates this buffer, so it has to go back through OPENSSL_free once the text is
    // copied.
    unsigned char *utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index)));
    if (length < 0) {
        TakeErrors();
        return {};
    }
    QString text = QString::fromUtf8(reinterpret_cast<const char *>(utf8), length).trimmed();
    OPENSSL_free(utf8);
    return text;
}

QString SimpleName(const X509_NAME *name)
{
    // The order is the preference. An entry that is present but blank is trimmed to nothing and
    // passed over like a missing one.
    for (const int nid : {NID_commonName, NID_organizationalUnitName, NID_organizationName, NID_pkcs9_emailAddress}) {
        QString text = NameEntry(name, nid);
        if (!text.isEmpty()) {
            return text;
        }
    }
    const BioPtr out(BIO_new(BIO_s_mem()));
    // Without the ESC_MSB flag, non-ASCII letters stay as UTF-8 bytes instead of becoming
    // backslash escapes, which the fromUtf8 below relies on.
    if (!out || X509_NAME_print_ex(out.get(), name, 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB) < 0) {
        TakeErrors();
        return {};
    }
    char *data = nullptr;
    // The pointer leads into the BIO's own memory, so the text must be copied while out is still
    // alive.
    const long length = BIO_get_mem_data(out.get(), &data);
    return QString::fromUtf8(data, qsizetype(length));
}

X509Certificate Wrap(X509Ptr certificate, KeyPtr key = {})
{
    auto impl = std::make_shared<X509Certificate::Impl>();
    impl->Certificate = std::move(certificate);
    impl->PrivateKey = std::move(key);
    return X509Certificate(std::move(impl));
}

} // namespace

X509Certificate::X509Certificate(std::shared_ptr<const Impl> impl)
    : m_impl(std::move(impl))
{
    // The accessors dereference both without a check. A missing private key is fine; a missing
    // certificate is not.
    Q_ASSERT(m_impl && m_impl->Certificate);
}

X509Certificate X509Certificate::FromEncoded(const QByteArray &data)
{
    // DER is tried first and PEM second. d2i_X509 moves the cursor, so the PEM attempt starts
    // again from data itself.
    const unsigned char *cursor = Bytes(data);
    X509Ptr certificate(d2i_X509(nullptr, &cursor, long(data.size())));
    if (!certificate) {
        const BioPtr in(BIO_new_mem_buf(data.constData(), int(data.size())));
        certificate.reset(in ? PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr) : nullptr);
    }
    if (!certificate) {
        Fail(QStringLiteral("The certificate could not be read."));
    }
    return Wrap(std::move(certificate));
}

Pkcs12Contents X509Certificate::FromPkcs12(const QByteArray &data, const QString &password)
{
    const unsigned char *cursor = Bytes(data);
    const Pkcs12Ptr file(d2i_PKCS12(nullptr, &cursor, long(data.size())));
    QByteArray secret = password.toUtf8();
    EVP_PKEY *key = nullptr;
    X509 *certificate = nullptr;
    STACK_OF(X509) *others = nullptr;
    const bool parsed = file && PKCS12_parse(file.get(), secret.constData(), &key, &certificate, &others) == 1;
    // Wipes the UTF-8 copy of the password before anything below can throw; the caller's QString
    // is not touched.
    OPENSSL_cleanse(secret.data(), size_t(secret.size()));
    // The raw results get owners before the check, so they are released when Fail throws.
    KeyPtr ownedKey(key);
    X509Ptr ownedCertificate(certificate);
    const CertificateStackPtr ownedOthers(others);
    if (!parsed || !ownedCertificate || !ownedKey) {
        Fail(QStringLiteral("The certificate file could not be opened: the password is wrong or the file is damaged."));
    }
    Pkcs12Contents contents {Wrap(std::move(ownedCertificate), std::move(ownedKey)), {}};
    for (int i = 0; i < sk_X509_num(ownedOthers.get()); ++i) {
        // The stack frees its certificates at the end of this method, so each one kept needs a
        // reference of its own.
        contents.OtherCertificates.push_back(Wrap(Share(sk_X509_value(ownedOthers.get(), i))));
    }
    return contents;
}

bool X509Certificate::HasPrivateKey() const
{
    return m_impl->PrivateKey != nullptr;
}

QByteArray X509Certificate::Der() const
{
    return openssl::Der(m_impl->Certificate.get(), i2d_X509);
}

QString X509Certificate::Thumbprint() const
{
    // Twenty hash bytes give 40 hexadecimal digits. The hash serves as an identifier here, not as
    // a signature check.
    return QString::fromLatin1(QCryptographicHash::hash(Der(), QCryptographicHash::Sha1).toHex().toUpper());
}

QString X509Certificate::DisplayName() const
{
    return SimpleName(X509_get_subject_name(m_impl->Certificate.get()));
}

QString X509Certificate::IssuerDisplayName() const
{
    return SimpleName(X509_get_issuer_name(m_impl->Certificate.get()));
}

QDateTime X509Certificate::NotBefore() const
{
    return ToDateTime(X509_get0_notBefore(m_impl->Certificate.get()));
}

QDateTime X509Certificate::NotAfter() const
{
    return ToDateTime(X509_get0_notAfter(m_impl->Certificate.get()));
}

openssl::StorePtr SystemTrustStore()
{
    StorePtr store(X509_STORE_new());
    if (!store) {
        Fail(QStringLiteral("The system's trusted certificates could not be read."));
    }
    // A missing folder only means that no root is found there; the chain then ends where it can.
    if (X509_STORE_load_path(store.get(), "/etc/ssl/certs") != 1) {
        TakeErrors();
    }
    return store;
}

std::vector<X509Ptr> BuildChain(X509 *signer, const std::vector<X509Certificate> &extra, X509_STORE *trustStore)
{
    constexpr std::size_t maxLength = 16; // real chains have three or four links; cross-signed loops end here
    std::vector<X509Ptr> chain;
    chain.push_back(Share(signer));
    // The context only serves the issuer lookups in the store below; no verification is run with
    // it.
    const StoreContextPtr context(X509_STORE_CTX_new());
    if (!context || X509_STORE_CTX_init(context.get(), trustStore, signer, nullptr) != 1) {
        Fail(QStringLiteral("The certificate chain could not be built."));
    }
    const auto inChain = [&chain](const X509 *certificate) {
        return std::any_of(chain.begin(), chain.end(),
            [certificate](const X509Ptr &link) { return X509_cmp(link.get(), certificate) == 0; });
    };
    while (chain.size() < maxLength) {
        X509 *current = chain.back().get();
        // A self-issued certificate has no further issuer to look for, so the chain is complete.
        if (X509_check_issued(current, current) == X509_V_OK) {
            break; // a root
        }
        X509Ptr issuer;
        // The caller's certificates win over the store, and among them the first match wins, so
        // their order can decide which path is taken.
        for (const X509Certificate &candidate : extra) {
            X509 *native = candidate.Native().Certificate.get();
            if (X509_check_issued(native, current) == X509_V_OK) {
                issuer = Share(native);
                break;
            }
        }
        if (!issuer) {
            X509 *found = nullptr;
            if (X509_STORE_CTX_get1_issuer(&found, context.get(), current) == 1) {
                // The get1 call already hands over a reference, so it is adopted without Share.
                issuer.reset(found);
            }
            TakeErrors();
        }
        // Stops loops: if A and B issued each other, the chain runs signer, A, B, and the next
        // issuer, A, is already in it.
        if (!issuer || inChain(issuer.get())) {
            break;
        }
        chain.push_back(std::move(issuer));
    }
    return chain;
}

} // namespace quorin::pdfengine::signing
