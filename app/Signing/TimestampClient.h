#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <stop_token>

namespace quorin::core {
class HttpClient;
}

namespace lumivelle::signing {

// Posts RFC 3161 time-stamp queries to the server the user named. The signer builds the query and
// judges the reply; this only moves the bytes. One client for the whole process, shared by all threads.
class TimestampClient
{
public:
    static constexpr std::chrono::seconds Timeout {20};
    // A time-stamp token is a few kilobytes; a longer reply is abandoned while it is read, declared or not.
    static constexpr qint64 MaxReplyBytes = 1024 * 1024;

    // The server's reply to query, whatever its content type. Throws PdfException (Unknown): for an
    // address that is empty or not http(s), for a status outside 200 to 299 ("The time-stamping server
    // answered 503 Service Unavailable."), for a reply over MaxReplyBytes, and when the server cannot be
    // reached or the time-out passes.
    // A stop request throws OperationCanceledException. Blocks: call it from a background thread.
    [[nodiscard]] static QByteArray Request(const QString &server, const QByteArray &query, std::stop_token stop = {});

    // Tests shorten the time-out; never called while a request runs.
    static void SetTimeoutForTests(std::chrono::milliseconds timeout);

private:
    [[nodiscard]] static quorin::core::HttpClient &Client();
};

} // namespace lumivelle::signing
