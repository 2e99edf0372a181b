#pragma once

#include "engine/signing/RevocationAnswer.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace quorin::pdfengine::signing {

class X509Certificate;

// Where a certificate's revocation status can be asked, the OCSP request to ask it, and what an OCSP
// answer or a CRL says about it once its signature has been checked against the issuer. No networking
// happens here. Nothing throws on bad data: unreadable, unsigned or mismatching answers give no answer,
// unreadable extensions fewer addresses. Stateless and re-entrant.
class PdfRevocation
{
public:
    static constexpr char OcspBasic[] = "1.3.6.1.5.5.7.48.1.1";
    static constexpr char Sha1[] = "1.3.14.3.2.26";
    static constexpr char Sha256[] = "2.16.840.1.101.3.4.2.1";
    static constexpr char OcspSigning[] = "1.3.6.1.5.5.7.3.9";

    // The certificate's OCSP responder addresses (http and https only), in order, duplicates kept.
    [[nodiscard]] static std::vector<QUrl> OcspUris(const X509Certificate &certificate);
    // Every http(s) address inside the CRL distribution points (full names and CRL issuers alike).
    [[nodiscard]] static std::vector<QUrl> CrlUris(const X509Certificate &certificate);
    // A DER OCSP request for the certificate (SHA-1 certificate ID, no nonce, unsigned).
    [[nodiscard]] static QByteArray OcspRequest(const X509Certificate &certificate, const X509Certificate &issuer);
    // The BasicOCSPResponse inside a successful OCSP response.
    [[nodiscard]] static std::optional<QByteArray> BasicResponse(const QByteArray &ocspResponse);
    // The OCSP answer's word on the certificate, when it is signed by the issuer or by a responder the
    // issuer delegated (OCSP-signing usage, issued by the issuer), and its first matching entry is good
    // or revoked.
    [[nodiscard]] static std::optional<RevocationAnswer> CheckOcsp(
        const QByteArray &ocspResponse, const X509Certificate &certificate, const X509Certificate &issuer);
    // The CRL's word on the certificate, when the issuer's exact name and key signed it. Freshness is
    // the caller's judgement.
    [[nodiscard]] static std::optional<RevocationAnswer> CheckCrl(
        const QByteArray &crl, const X509Certificate &certificate, const X509Certificate &issuer);
    // Whether signature is signer's over data with the algorithm (RSA PKCS #1 v1.5 or ECDSA, with SHA-1
    // or SHA-2); any other algorithm, a key of the wrong type or a library failure is false.
    [[nodiscard]] static bool Verify(
        const X509Certificate &signer, const QString &algorithm, const QByteArray &data, const QByteArray &signature);
};

} // namespace quorin::pdfengine::signing
