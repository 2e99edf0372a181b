#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

namespace quorin::pdfengine::signing {

struct Pkcs12Contents;

// An X.509 certificate, with its private key when it was loaded from a PKCS #12 file. Copies share the
// same certificate and key (both are immutable); the key lives in memory only, is never written or
// logged, and is released with the last copy.
class X509Certificate
{
public:
    struct Impl;

    // A certificate from DER or PEM bytes. Throws CryptographicException when the bytes hold none.
    [[nodiscard]] static X509Certificate FromEncoded(const QByteArray &data);
    // The certificate with a private key from a PKCS #12 file, plus the file's further certificates.
    // A wrong password and a damaged file give the same CryptographicException; the password is not
    // kept.
    [[nodiscard]] static Pkcs12Contents FromPkcs12(const QByteArray &data, const QString &password);

    [[nodiscard]] bool HasPrivateKey() const;
    [[nodiscard]] QByteArray Der() const;
    // The upper-case hexadecimal SHA-1 of the DER encoding, as certificate lists show it.
    [[nodiscard]] QString Thumbprint() const;
    // The subject's common name; without one, its first organisational unit, organisation or e-mail
    // address; without any, the whole subject in one line.
    [[nodiscard]] QString DisplayName() const;
    [[nodiscard]] QString IssuerDisplayName() const;
    [[nodiscard]] QDateTime NotBefore() const;
    [[nodiscard]] QDateTime NotAfter() const;

    // For the signing code of this folder: the OpenSSL objects.
    [[nodiscard]] const Impl &Native() const { return *m_impl; }
    explicit X509Certificate(std::shared_ptr<const Impl> impl);

private:
    std::shared_ptr<const Impl> m_impl;
};

struct Pkcs12Contents {
    X509Certificate Certificate; // the one that holds the key
    std::vector<X509Certificate> OtherCertificates; // the file's chain, as stored
};

} // namespace quorin::pdfengine::signing
