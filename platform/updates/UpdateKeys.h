#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace quorin::core::updates::UpdateKeys {

// The release signing key: base64 of a DER SubjectPublicKeyInfo holding a P-256 point. It comes from the
// build configuration; a build without one has no trusted key and therefore creates no update service.
[[nodiscard]] QString ReleaseKey1();
// The keys feeds are checked against, decoded once: the release key, or nothing when none is configured.
[[nodiscard]] const QList<QByteArray> &Trusted();
// The maker's download host (no scheme, no port), where installable files may lie besides the feed's host.
[[nodiscard]] QString PackagesHost();
// The feed this build checks, from the build configuration; none when updates are not configured.
[[nodiscard]] std::optional<QUrl> ConfiguredFeed();

// The most signature text accepted, in bytes.
inline constexpr int MaxSignatureBytes = 4096;

// Where a feed's detached signature lies: the feed's whole address text with ".sig" appended, after any
// query.
[[nodiscard]] QUrl SignatureAddress(const QUrl &feed);

// True when one of keys verifies signatureBase64 (white space ignored) as an ECDSA signature in the
// fixed-length r-then-s form over the SHA-256 digest of data. Text that is not base64, a signature of
// another form (DER included) or length gives false. A key that cannot be imported is a configuration
// fault and throws FormatException.
[[nodiscard]] bool Verify(const QByteArray &data, const QString &signatureBase64, const QList<QByteArray> &keys);

} // namespace quorin::core::updates::UpdateKeys
