#pragma once

#include <QString>

namespace quorin::localization {

// The pseudo culture "qps-ploc": every text comes out bracketed, with accented look-alike letters and
// about a third longer, so untranslated, truncated or concatenated texts stand out on screen.
// Placeholders ("{0}", "{1:N2}") and anything else between braces pass through untouched.
namespace PseudoLocalizer {

[[nodiscard]] QString Transform(const QString &text);

} // namespace PseudoLocalizer

} // namespace quorin::localization
