#pragma once

#include <QLocale>
#include <QString>

namespace quorin::localization {

// Text as a search that ignores letter case and accents compares it: lower-cased by the culture's rules
// (so a Turkish dotted capital I becomes i), decomposed, stripped of the marks that sit on letters, then
// case-folded. "Café" and "CAFE" both fold to "cafe"; a folded query is found in a folded text with a plain
// substring test.
[[nodiscard]] QString FoldForSearch(const QString &text, const QLocale &culture);

} // namespace quorin::localization
