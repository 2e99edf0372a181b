/*
 * Walks the text once, stepping over complete surrogate pairs and overwriting each surrogate left
 * alone in place, so the length never changes.
 */
#include "platform/core/Utf16.h"

namespace quorin::core {

QString ReplaceLoneSurrogates(const QString &text)
{
    QString clean = text;
    for (qsizetype i = 0; i < clean.size(); ++i) {
        const QChar c = clean.at(i);
        if (c.isHighSurrogate() && i + 1 < clean.size() && clean.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            clean[i] = QChar::ReplacementCharacter;
        }
    }
    return clean;
}

} // namespace quorin::core
