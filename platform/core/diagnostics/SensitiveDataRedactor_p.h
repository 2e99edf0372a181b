#pragma once

#include <QString>

#include <optional>

namespace quorin::core::diagnostics::SensitiveDataRedactor {

// Redact with a given home folder in place of the user's own (absent: no folder is shortened).
[[nodiscard]] QString RedactWithProfile(const QString &text, const std::optional<QString> &userProfile);

// Rewrites a pattern written in the common .NET-style dialect so that PCRE2 gives \s and \b their
// Unicode meaning: \s is any Unicode white space, \b a boundary between a word character (letters,
// non-spacing marks, decimal digits, connector punctuation, ZWNJ, ZWJ) and anything else.
[[nodiscard]] QString TranslatePattern(const QString &pattern);

} // namespace quorin::core::diagnostics::SensitiveDataRedactor
