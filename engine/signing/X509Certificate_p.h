#pragma once

#include "engine/signing/OpenSsl_p.h"
#include "engine/signing/X509Certificate.h"

#include <vector>

namespace quorin::pdfengine::signing {

struct X509Certificate::Impl {
    openssl::X509Ptr Certificate;
    openssl::KeyPtr PrivateKey; // null for a certificate without its key
};

// The certificates of the system trust store and the given ones, searched for each link from the
// signer towards a self-issued root: the signer first, the root (when one is found) last. A chain that
// cannot be completed ends with the last certificate found, as far as it goes.
[[nodiscard]] std::vector<openssl::X509Ptr> BuildChain(
    X509 *signer, const std::vector<X509Certificate> &extra, X509_STORE *trustStore);

// The system trust store (/etc/ssl/certs), looked up lazily by subject name.
[[nodiscard]] openssl::StorePtr SystemTrustStore();

} // namespace quorin::pdfengine::signing
