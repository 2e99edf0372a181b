/*
 * Builds the key that a case-blind and accent-blind search compares.
 */
#include "platform/localization/SearchFold.h"

namespace quorin::localization {

QString FoldForSearch(const QString &text, const QLocale &culture)
{
    // Decomposition must precede the filter: a precomposed "é" is one letter, with no separate
    // mark to drop.
    const QString decomposed = culture.toLower(text).normalized(QString::NormalizationForm_D);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing) {
            bare.append(c);
        }
    }
    return bare.toCaseFolded();
}

} // namespace quorin::localization
