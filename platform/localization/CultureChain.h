#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quorin::localization {

// The names a culture falls back through, most specific first, spelled as the locale data spells them
// ("de-ch" gives de-CH, de-Latn, de; "zh-CN" gives zh-CN, zh-Hans, zh). A territory implies the script
// its language is usually written in there, which is how zh-TW reaches zh-Hant. Nothing when the name
// is not a culture Qt's locale data knows (an unknown language, script or territory, or no name at all).
// Subtags after the territory (variants, extensions) do not take part.
[[nodiscard]] std::optional<QStringList> CultureChain(const QString &name);

} // namespace quorin::localization
