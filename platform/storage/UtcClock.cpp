#include "platform/storage/UtcClock.h"

#include "platform/core/Errors.h"
#include "platform/core/Formatting.h"

namespace quorin::storage {

UtcClock SystemClock()
{
    return [] { return QDateTime::currentDateTimeUtc(); };
}

QString FormatStoredTime(const QDateTime &time)
{
    // "zzz" of a UTC time writes +00:00 where the round-trip format would write Z.
    return core::Format::DateTime(time.toUTC(), u"yyyy-MM-ddTHH:mm:ss.fffffffzzz");
}

QDateTime ParseStoredTime(const QString &text)
{
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        throw core::FormatException(QStringLiteral("The stored time '%1' is not a valid date and time.").arg(text));
    }
    return parsed.toUTC();
}

} // namespace quorin::storage
