#pragma once

#include "engine/signing/PdfRevocationStatus.h"
#include "engine/signing/X509Certificate.h"

#include <QByteArray>
#include <QDateTime>

#include <optional>
#include <utility>
#include <vector>

namespace quorin::pdfengine::writing {
class PdfFile;
}

namespace quorin::pdfengine::signing {

// The document security store ("DSS") of one document as read: the certificates, CRLs and OCSP
// answers kept for validating its signatures later without the network.
class PdfValidationStore
{
public:
    struct Verdict {
        PdfRevocationStatus Status = PdfRevocationStatus::NotChecked;
        std::optional<QDateTime> Time; // the revocation time when revoked, else the latest issue time used
    };

    // How much older than the signing time an answer may be issued and still cover the signature:
    // responders and CRL issuers publish ahead of time, so a fresh answer can predate the signing.
    static constexpr qint64 FreshnessGraceSeconds = 15 * 60;
    static constexpr std::size_t MaxItems = 10000;

    // Unreadable streams and certificates are skipped; a document without a DSS gives an empty store.
    [[nodiscard]] static PdfValidationStore Read(const writing::PdfFile &file);

    // Judges chain (signer first, then each issuer) against the stored answers. timestamp: the trusted
    // time-stamp time, when there is one; revocations after it do not count. signedAt: the time from
    // which an answer counts as cover (the trusted time-stamp, else the signing time); older answers
    // make the chain Incomplete at best. Without it every answer covers.
    [[nodiscard]] Verdict Check(const std::vector<X509Certificate> &chain, const std::optional<QDateTime> &timestamp,
        const std::optional<QDateTime> &signedAt = std::nullopt) const;

    [[nodiscard]] bool IsPresent() const { return m_present; }
    [[nodiscard]] const std::vector<X509Certificate> &Certificates() const { return m_certificates; }
    [[nodiscard]] const std::vector<QByteArray> &Crls() const { return m_crls; }
    [[nodiscard]] const std::vector<QByteArray> &Ocsps() const { return m_ocsps; }

    PdfValidationStore(bool present, std::vector<X509Certificate> certificates, std::vector<QByteArray> crls,
        std::vector<QByteArray> ocsps)
        : m_present(present)
        , m_certificates(std::move(certificates))
        , m_crls(std::move(crls))
        , m_ocsps(std::move(ocsps))
    { }

private:
    bool m_present = false;
    std::vector<X509Certificate> m_certificates;
    std::vector<QByteArray> m_crls;
    std::vector<QByteArray> m_ocsps;
};

} // namespace quorin::pdfengine::signing
