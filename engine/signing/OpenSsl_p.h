#pragma once

// The signing code's one binding of OpenSSL: owning handles for its objects and the check that turns a
// failed call into our exception. Only the .cpp files of this folder include it.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/ts.h>
#include <openssl/x509.h>

#include <memory>

namespace quorin::pdfengine::signing::openssl {

template<auto Free>
struct Deleter {
    template<typename T>
    void operator()(T *object) const
    {
        Free(object);
    }
};

inline void FreeCertificates(STACK_OF(X509) * certificates)
{
    sk_X509_pop_free(certificates, X509_free);
}

using X509Ptr = std::unique_ptr<X509, Deleter<X509_free>>;
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using CertificateStackPtr = std::unique_ptr<STACK_OF(X509), Deleter<FreeCertificates>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO_free>>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, Deleter<CMS_ContentInfo_free>>;
using Pkcs12Ptr = std::unique_ptr<PKCS12, Deleter<PKCS12_free>>;
using TsRequestPtr = std::unique_ptr<TS_REQ, Deleter<TS_REQ_free>>;
using TsResponsePtr = std::unique_ptr<TS_RESP, Deleter<TS_RESP_free>>;
using TsImprintPtr = std::unique_ptr<TS_MSG_IMPRINT, Deleter<TS_MSG_IMPRINT_free>>;
using AlgorithmPtr = std::unique_ptr<X509_ALGOR, Deleter<X509_ALGOR_free>>;
using IntegerPtr = std::unique_ptr<ASN1_INTEGER, Deleter<ASN1_INTEGER_free>>;
using BignumPtr = std::unique_ptr<BIGNUM, Deleter<BN_free>>;
using ObjectPtr = std::unique_ptr<ASN1_OBJECT, Deleter<ASN1_OBJECT_free>>;
using StorePtr = std::unique_ptr<X509_STORE, Deleter<X509_STORE_free>>;
using StoreContextPtr = std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX_free>>;
using DigestContextPtr = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX_free>>;

// The text of the oldest queued OpenSSL error (empty when none), and the queue cleared, so that one
// failure's detail never leaks into the next call's report on this thread.
QString TakeErrors();

// A failed OpenSSL call: the queued error text goes to the log and a CryptographicException with
// the given sentence is thrown.
[[noreturn]] void Fail(const QString &what);

// DER encoding through an i2d function; Fail()s when the object cannot be encoded.
template<typename T, typename Encode>
[[nodiscard]] QByteArray Der(const T *object, Encode encode)
{
    const int length = encode(object, nullptr);
    if (length <= 0) {
        Fail(QStringLiteral("An object could not be encoded."));
    }
    QByteArray out(length, Qt::Uninitialized);
    auto *cursor = reinterpret_cast<unsigned char *>(out.data());
    if (encode(object, &cursor) != length) {
        Fail(QStringLiteral("An object could not be encoded."));
    }
    return out;
}

[[nodiscard]] inline const unsigned char *Bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

[[nodiscard]] inline QByteArray ToBytes(const ASN1_STRING *text)
{
    return text ? QByteArray(reinterpret_cast<const char *>(ASN1_STRING_get0_data(text)), ASN1_STRING_length(text))
                : QByteArray();
}

// An ASN.1 time in UTC; an invalid QDateTime when unreadable.
[[nodiscard]] QDateTime ToDateTime(const ASN1_TIME *time);

// A new reference to a certificate that someone else owns.
[[nodiscard]] inline X509Ptr Share(X509 *certificate)
{
    X509_up_ref(certificate);
    return X509Ptr(certificate);
}

} // namespace quorin::pdfengine::signing::openssl
