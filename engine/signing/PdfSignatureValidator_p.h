#pragma once

#include "engine/signing/OpenSsl_p.h"
#include "engine/signing/X509Certificate.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace quorin::pdfengine::signing {

// What a signature's time-stamp token says.
struct TimestampReading {
    QString Authority; // the authority's display name when the token is genuine
    bool Genuine = false; // signed by its time-stamping certificate over this signature, whoever that is
    bool Valid = false; // genuine, and from a trusted time-stamping authority at its time
    std::optional<QDateTime> Time;
};

// The outcome of verifying a certificate's chain against the trusted roots at a given time.
struct ChainReading {
    bool Trusted = false;
    QString Problems; // the verifier's distinct texts joined by "; "
    std::vector<int> Errors; // the verifier's distinct error codes, in the order met
    std::vector<X509Certificate> Chain; // signer first, as far as it was built
};

// The trusted roots: the system's and the caller's.
[[nodiscard]] openssl::StorePtr TrustStore(const std::vector<X509Certificate> &extraRoots, const QDateTime &at);

[[nodiscard]] ChainReading VerifyChain(const X509Certificate &certificate,
    const std::vector<X509Certificate> &untrusted, const std::vector<X509Certificate> &trustedRoots,
    const QDateTime &at);

struct SignerAndCertificates {
    X509Certificate Signer;
    std::vector<X509Certificate> Certificates; // those that came with it
};

// The detached CMS of one signature, as read from its contents.
class SignatureCms
{
public:
    // Throws CryptographicException with the library's message when the bytes are no signed data.
    explicit SignatureCms(const QByteArray &der);

    [[nodiscard]] std::vector<X509Certificate> Certificates() const;
    // The first signer's certificate, when the CMS carries it.
    [[nodiscard]] std::optional<X509Certificate> SignerCertificate() const;
    // The last signing-time attribute of the first signer.
    [[nodiscard]] std::optional<QDateTime> SigningTime() const;
    // The library's complaint when the signature does not verify over content with its own
    // certificates; none when it does.
    [[nodiscard]] std::optional<QString> Verify(const QByteArray &content) const;
    // untrusted: certificates that may complete the authority's chain (the token carries only its own).
    [[nodiscard]] TimestampReading Timestamp(
        const std::vector<X509Certificate> &trustedRoots, const std::vector<X509Certificate> &untrusted) const;

    // The time-stamp token's signer, when the token reads and carries its certificate.
    [[nodiscard]] std::optional<SignerAndCertificates> TimestampSigner() const;

private:
    [[nodiscard]] CMS_SignerInfo *FirstSigner() const;

    openssl::CmsPtr m_cms;
};

} // namespace quorin::pdfengine::signing
