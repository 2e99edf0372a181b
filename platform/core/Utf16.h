#pragma once

#include <QString>

namespace quorin::core {

// The text with every surrogate that lacks its partner replaced by U+FFFD, so that it has a UTF-8 form
// (QString::toUtf8 would write "?" for it). Text pulled out of damaged files can hold such units.
[[nodiscard]] QString ReplaceLoneSurrogates(const QString &text);

} // namespace quorin::core
