#include "engine/signing/OpenSsl_p.h"

#include "engine/signing/CryptographicException.h"

#include <QLoggingCategory>

#include <openssl/err.h>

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

} // namespace quorin::pdfengine::signing::openssl
