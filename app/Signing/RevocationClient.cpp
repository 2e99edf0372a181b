/*
 * Sends a revocation request through one client, built on first use, and turns the response into
 * bytes or nothing. The test setters change that same client, so what they set stays in force for
 * later fetches.
 */
#include "app/Signing/RevocationClient.h"

#include "platform/core/net/HttpClient.h"

namespace lumivelle::signing {

quorin::core::HttpClient &RevocationClient::Client()
{
    static quorin::core::HttpClient client(
        {.Timeout = Timeout, .WholeExchange = false, .MaxBodyBytes = MaxReplyBytes, .RefuseLocalAddresses = true});
    return client;
}

void RevocationClient::SetAllowLocalAddressesForTests(bool allow)
{
    Client().SetRefuseLocalAddresses(!allow);
}

void RevocationClient::SetTimeoutForTests(std::chrono::milliseconds timeout)
{
    Client().SetTimeout(timeout);
}

std::optional<QByteArray> RevocationClient::Fetch(
    const QUrl &address, const std::optional<QByteArray> &body, std::stop_token stop)
{
    quorin::core::HttpRequest request {.Url = address, .Body = body, .Headers = {}};
    if (body) {
        request.Headers = {{"Content-Type", "application/ocsp-request"}, {"Accept", "application/ocsp-response"}};
    }
    const quorin::core::HttpResponse response = Client().Send(request, std::move(stop));
    // A reply with status 200 can still be over the limit, so both are tested; the caller cannot
    // tell the two refusals apart.
    if (!response.IsSuccess() || response.TooLarge) {
        return std::nullopt;
    }
    return response.Body;
}

} // namespace lumivelle::signing
