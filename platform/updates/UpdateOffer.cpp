/*
 * Falls back from the exact culture name to broader ones; an entry that is present but empty still
 * ends the search.
 */
#include "platform/updates/UpdateOffer.h"

namespace quorin::core::updates {

QString UpdateOffer::NotesFor(const QString &language) const
{
    const QString base = language.section(QLatin1Char('-'), 0, 0);
    for (const QString &key : {language, base, QStringLiteral("en")}) {
        const auto found = Notes.constFind(key);
        if (found != Notes.constEnd()) {
            return *found;
        }
    }
    return {};
}

} // namespace quorin::core::updates
