/*
 * Moves a file to a sibling name stamped with the UTC time to the millisecond, so later ones sort
 * after earlier ones.
 */
#include "platform/core/filesystem/SetAside.h"

#include "platform/core/filesystem/AtomicFileWriter.h"

#include <QDateTime>

namespace quorin::core::filesystem {

QString SetAside(const QString &path)
{
    const QString aside = path + QLatin1String(UnreadableSuffix)
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    MoveNoReplace(path, aside);
    return aside;
}

} // namespace quorin::core::filesystem
