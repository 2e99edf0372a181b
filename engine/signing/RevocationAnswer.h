#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorin::pdfengine::signing {

// What one OCSP answer or CRL says about one certificate.
struct RevocationAnswer {
    bool Revoked = false;
    QDateTime IssuedAt; // UTC: the OCSP entry's or the CRL's thisUpdate
    std::optional<QDateTime> RevokedAt; // only when revoked
    bool FromOcsp = false; // false: from a CRL

    [[nodiscard]] bool operator==(const RevocationAnswer &other) const = default;
    // "RevocationAnswer { Revoked = True, IssuedAt = …, RevokedAt = , FromOcsp = False }"
    [[nodiscard]] QString ToString() const;
};

} // namespace quorin::pdfengine::signing
