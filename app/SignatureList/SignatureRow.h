#pragma once

#include "engine/signing/PdfSignatureInfo.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <optional>

namespace lumivelle::signing {

// One checked signature as the signature list shows it. It keeps only the validator's record; every text
// is worked out from it, in the current language, each time it is read. Texts that come from the document
// (signer, reason, location, authority, detail) are passed on unchanged: the view shows them as plain text.
class SignatureRow
{
    Q_GADGET
    Q_PROPERTY(QString signer READ Signer CONSTANT)
    Q_PROPERTY(QString status READ Status CONSTANT)
    Q_PROPERTY(QString toneKey READ ToneKey CONSTANT)
    Q_PROPERTY(QString when READ When CONSTANT)
    Q_PROPERTY(QString validity READ Validity CONSTANT)
    Q_PROPERTY(bool hasValidity READ HasValidity CONSTANT)
    Q_PROPERTY(bool certificateOutOfDate READ CertificateOutOfDate CONSTANT)
    Q_PROPERTY(QString timestamp READ Timestamp CONSTANT)
    Q_PROPERTY(bool hasTimestamp READ HasTimestamp CONSTANT)
    Q_PROPERTY(QString purpose READ Purpose CONSTANT)
    Q_PROPERTY(bool hasPurpose READ HasPurpose CONSTANT)
    Q_PROPERTY(QString changes READ Changes CONSTANT)
    Q_PROPERTY(bool changedAfter READ ChangedAfter CONSTANT)
    Q_PROPERTY(QString longTerm READ LongTerm CONSTANT)
    Q_PROPERTY(bool hasLongTerm READ HasLongTerm CONSTANT)
    Q_PROPERTY(bool isRevoked READ IsRevoked CONSTANT)
    Q_PROPERTY(QString detail READ Detail CONSTANT)
    Q_PROPERTY(QString diagnostics READ Diagnostics CONSTANT)
    Q_PROPERTY(bool hasDiagnostics READ HasDiagnostics CONSTANT)
    Q_PROPERTY(QString page READ Page CONSTANT)

public:
    SignatureRow() = default;
    explicit SignatureRow(quorin::pdfengine::signing::PdfSignatureInfo info);

    [[nodiscard]] const quorin::pdfengine::signing::PdfSignatureInfo &Info() const { return m_info; }
    // The signer's name, else the field's name.
    [[nodiscard]] QString Signer() const;
    // The verdict sentence. It names the worst fact known about the signature: damaged, revoked, file
    // changed after signing, certificate not trusted; a status this list does not know reads as not checked.
    [[nodiscard]] QString Status() const;
    // The theme brush of that verdict: error, warning, success, or secondary text when not checked.
    [[nodiscard]] QString ToneKey() const;
    // The signing time in local time, long date with short time; empty without one.
    [[nodiscard]] QString When() const;
    // Whether the signer's certificate was valid when the signature was made (at the trusted time-stamp's
    // time when there is one) and whether it is now; empty when the signature carries no certificate.
    [[nodiscard]] QString Validity() const;
    [[nodiscard]] bool HasValidity() const { return !Validity().isEmpty(); }
    // The certificate had expired or was not yet valid when the signature was made: the list stresses it.
    [[nodiscard]] bool CertificateOutOfDate() const;
    [[nodiscard]] QString Timestamp() const;
    [[nodiscard]] bool HasTimestamp() const { return !Timestamp().isEmpty(); }
    // Reason and location, the empty ones left out, joined by a middle dot.
    [[nodiscard]] QString Purpose() const;
    [[nodiscard]] bool HasPurpose() const { return !Purpose().isEmpty(); }
    // Whether the file is as signed, only gained validation data, or changed after the signature.
    [[nodiscard]] QString Changes() const;
    // The file changed after an intact signature: the list stresses the line.
    [[nodiscard]] bool ChangedAfter() const;
    // What the validation data stored in the document says; empty when it holds none.
    [[nodiscard]] QString LongTerm() const;
    [[nodiscard]] bool HasLongTerm() const { return !LongTerm().isEmpty(); }
    [[nodiscard]] bool IsRevoked() const;
    // The validator's explanation, unchanged.
    [[nodiscard]] QString Detail() const { return m_info.Detail; }
    // The cryptographic library's own words behind the explanation, shown only on request.
    [[nodiscard]] QString Diagnostics() const { return m_info.Diagnostics; }
    [[nodiscard]] bool HasDiagnostics() const { return !m_info.Diagnostics.isEmpty(); }
    // "On page 3" for the field's widget; empty when the field has none.
    [[nodiscard]] QString Page() const;

    [[nodiscard]] bool operator==(const SignatureRow &other) const = default;

private:
    // The time the certificate is judged at for "when signed": the trusted time-stamp's, else the claimed one.
    [[nodiscard]] std::optional<QDateTime> SignedAt() const;

    quorin::pdfengine::signing::PdfSignatureInfo m_info;
};

} // namespace lumivelle::signing

Q_DECLARE_METATYPE(lumivelle::signing::SignatureRow)
