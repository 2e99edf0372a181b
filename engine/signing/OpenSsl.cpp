/*
 * Turns OpenSSL's per-thread error queue into log text and exceptions, and its ASN.1 times into
 * UTC QDateTimes. A failure in either goes through TakeErrors, which leaves the queue empty for
 * the next call.
 */
#include "engine/signing/OpenSsl_p.h"

#include "engine/signing/CryptographicException.h"

#include <QLoggingCategory>

#include <openssl/err.h>

#include <ctime>

namespace quorin::pdfengine::signing::openssl {
namespace {
Q_LOGGING_CATEGORY(cryptoLog, "quorin.signing.crypto")
}

QString TakeErrors()
{
    const unsigned long code = ERR_get_error();
    QString text;
    if (code != 0) {
        char buffer[256] = {};
        ERR_error_string_n(code, buffer, sizeof buffer);
        text = QString::fromLatin1(buffer);
    }
    ERR_clear_error();
    return text;
}

void Fail(const QString &what)
{
    const QString detail = TakeErrors();
    if (!detail.isEmpty()) {
        qCWarning(cryptoLog) << what << detail;
    }
    throw CryptographicException(what);
}

QDateTime ToDateTime(const ASN1_TIME *time)
{
    std::tm parts {};
    if (time == nullptr || ASN1_TIME_to_tm(time, &parts) != 1) {
        TakeErrors();
        return {};
    }
    // std::tm counts years from 1900 and months from 0, so 124 and 0 mean January 2024.
    return QDateTime(QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday),
        QTime(parts.tm_hour, parts.tm_min, parts.tm_sec), Qt::UTC);
}

} // namespace quorin::pdfengine::signing::openssl
