#pragma once

#include <QByteArray>
#include <QUrl>

#include <chrono>
#include <optional>
#include <stop_token>

namespace quorin::core {
class HttpClient;
}

namespace lumivelle::signing {

// Fetches revocation data for long-term validation: OCSP answers (POST) and CRLs (GET). The addresses
// come from certificates inside documents, which anyone can make, so connections to this computer and
// to link-local addresses are refused (after name resolution, redirects included); private networks
// stay reachable for company authorities. One client for the whole process, shared by all threads.
class RevocationClient
{
public:
    static constexpr std::chrono::seconds Timeout {20}; // until the response headers
    static constexpr qint64 MaxReplyBytes = 33554432; // 32 MiB, declared or received

    // The reply's bytes, or none for a status outside 200 to 299 or a reply over MaxReplyBytes. body:
    // an OCSP request, sent as a POST with the OCSP media types; none for a GET without Accept header.
    // Throws what the transfer throws: IOException (connection, refused local address),
    // TimeoutException, OperationCanceledException. Blocks: call it from a background thread.
    [[nodiscard]] static std::optional<QByteArray> Fetch(
        const QUrl &address, const std::optional<QByteArray> &body, std::stop_token stop = {});

    // Tests serve revocation data on loopback and shorten the time-out; never called while a fetch runs.
    static void SetAllowLocalAddressesForTests(bool allow);
    static void SetTimeoutForTests(std::chrono::milliseconds timeout);

private:
    [[nodiscard]] static quorin::core::HttpClient &Client();
};

} // namespace lumivelle::signing
