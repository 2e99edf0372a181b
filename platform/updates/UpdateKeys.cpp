/*
 * Supplies the update key, packages host and feed address set at build time, and checks signatures
 * over given bytes with OpenSSL. Verify decodes the base64 text once and then tries the keys in
 * turn; for each, the raw signature is rewritten into DER and checked as ECDSA over SHA-256. A
 * signature that is malformed or does not match gives false, whereas a key that cannot be read
 * throws FormatException.
 */
#include "platform/updates/UpdateKeys.h"

#include "platform/core/Errors.h"

#include <openssl/bn.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <algorithm>
#include <memory>

// The build passes these in (empty when the build names no update feed).
#ifndef VELLIX_RELEASE_KEY
#define VELLIX_RELEASE_KEY ""
#endif
#ifndef VELLIX_PACKAGES_HOST
#define VELLIX_PACKAGES_HOST ""
#endif
#ifndef VELLIX_UPDATE_FEED
#define VELLIX_UPDATE_FEED ""
#endif

namespace quorin::core::updates::UpdateKeys {

namespace {

struct KeyDeleter {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct SignatureDeleter {
    void operator()(ECDSA_SIG *signature) const { ECDSA_SIG_free(signature); }
};
struct DigestDeleter {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

std::unique_ptr<EVP_PKEY, KeyDeleter> ImportKey(const QByteArray &der)
{
    // d2i_PUBKEY moves the pointer it is given, hence a separate cursor.
    const auto *cursor = reinterpret_cast<const unsigned char *>(der.constData());
    std::unique_ptr<EVP_PKEY, KeyDeleter> key(d2i_PUBKEY(nullptr, &cursor, long(der.size())));
    if (!key || EVP_PKEY_base_id(key.get()) != EVP_PKEY_EC) {
        throw FormatException(QStringLiteral("A trusted update key cannot be read."));
    }
    return key;
}

// The DER form OpenSSL verifies, from the fixed-length r-then-s form; none when the length does not
// match the key's curve.
std::optional<QByteArray> ToDer(const QByteArray &fixed, EVP_PKEY *key)
{
    // Rounds up to whole bytes: a 256-bit curve gives 32 and a 64-byte signature, a 521-bit one
    // gives 66 and 132.
    const int half = (EVP_PKEY_get_bits(key) + 7) / 8;
    if (half <= 0 || fixed.size() != 2 * half) {
        return std::nullopt;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(fixed.constData());
    std::unique_ptr<ECDSA_SIG, SignatureDeleter> signature(ECDSA_SIG_new());
    BIGNUM *r = BN_bin2bn(bytes, half, nullptr);
    BIGNUM *s = BN_bin2bn(bytes + half, half, nullptr);
    // On success the signature object takes ownership of r and s, so they are freed by hand only
    // when this fails.
    if (!signature || r == nullptr || s == nullptr || ECDSA_SIG_set0(signature.get(), r, s) != 1) {
        BN_free(r);
        BN_free(s);
        return std::nullopt;
    }
    // A null pointer makes OpenSSL allocate the buffer, which is then copied and must be freed
    // with OPENSSL_free.
    unsigned char *der = nullptr;
    const int length = i2d_ECDSA_SIG(signature.get(), &der);
    if (length <= 0) {
        return std::nullopt;
    }
    QByteArray result(reinterpret_cast<const char *>(der), length);
    OPENSSL_free(der);
    return result;
}

bool VerifyWith(const QByteArray &data, const QByteArray &fixedSignature, const QByteArray &keyDer)
{
    const auto key = ImportKey(keyDer);
    const std::optional<QByteArray> der = ToDer(fixedSignature, key.get());
    if (!der) {
        return false;
    }
    const std::unique_ptr<EVP_MD_CTX, DigestDeleter> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) {
        return false;
    }
    const auto *signature = reinterpret_cast<const unsigned char *>(der->constData());
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    // A mismatch returns 0 and other errors may be negative, so only exactly 1 counts as a match.
    return EVP_DigestVerify(context.get(), signature, size_t(der->size()), bytes, size_t(data.size())) == 1;
}

std::optional<QByteArray> DecodeSignature(const QString &text)
{
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0x7F; })) {
        return std::nullopt; // base64 is ASCII
    }
    QByteArray compact = text.toLatin1();
    // Lets a signature wrapped over several lines or ending in a newline decode under the strict
    // option below.
    compact.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    if (compact.isEmpty()) {
        return std::nullopt;
    }
    const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return *decoded;
}

} // namespace

QString ReleaseKey1()
{
    return QStringLiteral(VELLIX_RELEASE_KEY);
}

const QList<QByteArray> &Trusted()
{
    // Built on first use, once even with several threads, and the reference stays valid until the
    // program exits. A key that decodes to nothing gives an empty list, with which Verify returns
    // false.
    static const QList<QByteArray> keys = [] {
        const QByteArray key = QByteArray::fromBase64(ReleaseKey1().toLatin1());
        return key.isEmpty() ? QList<QByteArray>() : QList<QByteArray> {key};
    }();
    return keys;
}

QString PackagesHost()
{
    return QStringLiteral(VELLIX_PACKAGES_HOST);
}

std::optional<QUrl> ConfiguredFeed()
{
    const QUrl feed(QStringLiteral(VELLIX_UPDATE_FEED), QUrl::StrictMode);
    if (!feed.isValid() || feed.isRelative()) {
        return std::nullopt;
    }
    return feed;
}

QUrl SignatureAddress(const QUrl &feed)
{
    // The suffix goes onto the encoded form, so percent escapes stay as they are: feed.json
    // becomes feed.json.sig.
    return QUrl::fromEncoded(feed.toEncoded() + ".sig", QUrl::StrictMode);
}

bool Verify(const QByteArray &data, const QString &signatureBase64, const QList<QByteArray> &keys)
{
    const std::optional<QByteArray> signature = DecodeSignature(signatureBase64);
    if (!signature) {
        return false;
    }
    for (const QByteArray &key : keys) {
        if (VerifyWith(data, *signature, key)) {
            return true;
        }
    }
    return false;
}

} // namespace quorin::core::updates::UpdateKeys
