/*
 * Checks the server's address, posts the query through one process-wide client and returns the
 * reply's bytes uninterpreted. Failures of address, connection, time-out, status and size all
 * become a PdfException with a readable message, so the caller has one type to handle for them.
 */
#include "app/Signing/TimestampClient.h"

#include "engine/PdfException.h"
#include "platform/core/Errors.h"
#include "platform/core/net/HttpClient.h"

#include <QUrl>

namespace lumivelle::signing {
namespace {

using quorin::pdfengine::PdfError;
using quorin::pdfengine::PdfException;

PdfException Failure(const QString &message)
{
    return PdfException(PdfError::Unknown, message);
}

} // namespace

quorin::core::HttpClient &TimestampClient::Client()
{
    // The time-out covers the whole exchange here, the reading of the reply included.
    static quorin::core::HttpClient client({.Timeout = Timeout, .WholeExchange = true, .MaxBodyBytes = MaxReplyBytes});
    return client;
}

void TimestampClient::SetTimeoutForTests(std::chrono::milliseconds timeout)
{
    Client().SetTimeout(timeout);
}

QByteArray TimestampClient::Request(const QString &server, const QByteArray &query, std::stop_token stop)
{
    // Blanks around the address are trimmed first, because StrictMode rejects invalid characters
    // instead of repairing them.
    const QUrl address(server.trimmed(), QUrl::StrictMode);
    const QString scheme = address.scheme(); // QUrl keeps schemes in lower case
    // A bare host name with no scheme parses as a relative URL, so it is refused here, before
    // anything is sent.
    if (!address.isValid() || address.isRelative() || address.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        throw Failure(QStringLiteral("Enter the time-stamping server's address (http:// or https://)."));
    }
    quorin::core::HttpResponse response;
    // Only these two types are translated; the exception for a stop request passes through, so the
    // caller can tell a cancelled request from a failed one.
    try {
        response = Client().Send({.Url = address,
                                     .Body = query,
                                     .Headers = {{"Content-Type", "application/timestamp-query"},
                                         {"Accept", "application/timestamp-reply"}}},
            std::move(stop));
    } catch (const quorin::core::IOException &error) {
        throw Failure(QStringLiteral("The time-stamping server could not be reached: ") + error.Message());
    } catch (const quorin::core::TimeoutException &error) {
        throw Failure(QStringLiteral("The time-stamping server could not be reached: ") + error.Message());
    }
    // Tested before the size, so an error status with an overlong body is reported by its status.
    if (!response.IsSuccess()) {
        throw Failure(
            QStringLiteral("The time-stamping server answered %1 %2.").arg(response.Status).arg(response.Reason));
    }
    if (response.TooLarge) {
        throw Failure(QStringLiteral("The time-stamping server's reply is too large to be a time-stamp."));
    }
    return response.Body;
}

} // namespace lumivelle::signing
