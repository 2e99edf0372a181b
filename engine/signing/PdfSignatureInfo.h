#pragma once

#include "engine/signing/PdfRevocationStatus.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorin::pdfengine::signing {

enum class PdfSignatureStatus {
    Valid = 0,
    ValidUntrusted = 1,
    Invalid = 2,
    Unsupported = 3,
};

// One signature field of a document as checked by PdfSignatureValidator.
struct PdfSignatureInfo {
    QString FieldName; // full dotted name
    QString Signer; // the certificate's display name, else the dictionary's "Name"
    QString Issuer;
    std::optional<QDateTime> SigningTime; // the CMS signing-time attribute (UTC), else "M"
    QString Reason;
    QString Location;
    QString SubFilter;
    PdfSignatureStatus Status = PdfSignatureStatus::Invalid;
    QString Detail; // English explanation of Status, in plain words
    QString Diagnostics; // the cryptographic library's own words behind Detail, for the log; may be empty
    bool CoversWholeFile = false;
    int Page = -1; // zero-based page of the field's widget
    std::optional<QDateTime> CertificateNotBefore;
    std::optional<QDateTime> CertificateNotAfter;
    std::optional<QDateTime> TimestampTime;
    bool TimestampValid = false; // genuine, of this signature, and from a trusted time-stamping authority
    bool TimestampGenuine = false; // genuine and of this signature, whether or not the authority is trusted
    QString TimestampAuthority; // the authority's display name when the token is genuine
    bool HasValidationData = false;
    PdfRevocationStatus Revocation = PdfRevocationStatus::NotChecked;
    std::optional<QDateTime> RevocationTime;
    bool OnlyValidationDataAfter = false; // later changes only add validation data

    [[nodiscard]] bool operator==(const PdfSignatureInfo &other) const = default;
};

} // namespace quorin::pdfengine::signing
