#pragma once

namespace quorin::pdfengine::signing {

// What the revocation data stored in a document says about one signature's certificate chain.
enum class PdfRevocationStatus {
    NotChecked = 0, // no stored data, or no answer for any certificate
    Good = 1, // every certificate below the top has a usable answer, none revoked in time
    Incomplete = 2, // some answers (or only stale ones), none revoked in time
    Revoked = 3,
};

} // namespace quorin::pdfengine::signing
