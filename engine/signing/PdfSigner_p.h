#pragma once

#include "engine/signing/PdfSigner.h"

#include <QByteArray>

#include <vector>

namespace quorin::pdfengine::signing {

// The DER of a detached CMS signed data over content: SHA-256, the signing time, the signer's chain
// and the extra certificates, and with a callback an RFC 3161 time-stamp token as unsigned attribute.
[[nodiscard]] QByteArray DetachedCms(const QByteArray &content, const X509Certificate &certificate,
    const std::vector<X509Certificate> &extra, const PdfSigner::TimestampCallback &timestamp);

// The CMS with an RFC 3161 time-stamp token over its first signer's signature added as unsigned attribute.
[[nodiscard]] QByteArray WithTimestamp(const QByteArray &cms, const PdfSigner::TimestampCallback &timestamp);

} // namespace quorin::pdfengine::signing
