#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

namespace quorin::core {

struct HttpRequest {
    QUrl Url;
    std::optional<QByteArray> Body; // none: a GET; a body (even an empty one): a POST
    QList<std::pair<QByteArray, QByteArray>> Headers;
    // When set, the body of a success response goes here chunk by chunk as it arrives, instead of into
    // HttpResponse::Body (MaxBodyBytes does not apply then); the body of any other status is not read (the
    // response comes back with its status and no body). What the sink throws ends the transfer and
    // reaches the caller of Send unchanged.
    using Sink = std::function<void(QByteArrayView chunk)>;
    Sink BodySink;
};

struct HttpResponse {
    int Status = 0;
    QString Reason; // the status line's reason phrase, or the standard one when the server sent none
    QByteArray Body; // empty when the body was refused as too large
    bool TooLarge = false;

    [[nodiscard]] bool IsSuccess() const { return Status >= 200 && Status <= 299; }
};

// A blocking HTTP(S) client over libcurl for background threads. One instance serves every thread at
// once and shares its name lookups, TLS sessions and connections between calls. Proxy, redirects and
// server-certificate checks are libcurl's defaults (the environment's proxy, the system's trusted
// authorities); only http and https are spoken, also after a redirect, and only a few redirects are
// followed.
class HttpClient
{
public:
    struct Options {
        // Until the response headers have arrived. With WholeExchange the body must arrive within it
        // too; otherwise the body may take longer as long as it keeps coming (a stall of Timeout ends it).
        std::chrono::milliseconds Timeout {20000};
        bool WholeExchange = true;
        // A body (declared or received) longer than this is not kept: TooLarge is set instead.
        std::optional<qint64> MaxBodyBytes;
        // Connections to loopback, link-local and unspecified addresses (checked after the name is
        // resolved, so also after a redirect) are refused: for addresses that come from untrusted data.
        bool RefuseLocalAddresses = false;
        // More redirects than this fail the request: a server that sends it round in circles (or along a
        // long chain of hosts) does not hold the thread until the time-out.
        long MaxRedirects = 5;
    };

    explicit HttpClient(Options options);
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    [[nodiscard]] const Options &Settings() const { return m_options; }
    void SetRefuseLocalAddresses(bool refuse) { m_options.RefuseLocalAddresses = refuse; }
    void SetTimeout(std::chrono::milliseconds timeout) { m_options.Timeout = timeout; }

    // Sends the request and waits for the response. Any status is a response. Throws TimeoutException
    // when the time-out passes, OperationCanceledException when stop is requested, and IOException for
    // every other failure (name lookup, connection, TLS, a refused local address), with libcurl's
    // reason in the message.
    [[nodiscard]] HttpResponse Send(const HttpRequest &request, std::stop_token stop = {}) const;

private:
    struct Shared;

    Options m_options;
    std::unique_ptr<Shared> m_shared;
};

} // namespace quorin::core
