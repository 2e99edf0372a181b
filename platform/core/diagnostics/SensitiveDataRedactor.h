#pragma once

#include <QString>

namespace quorin::core::diagnostics {

// Masks credentials and personal data in everything written for diagnosis: log records, crash reports
// and the files of a diagnostic report. The rules are fixed, in this order: authorisation and cookie
// headers, bearer tokens, key-value secrets (password=…, "token": "…"), user name and password in
// URLs, e-mail addresses, and finally the user's home folder, which becomes "~".
// Thread-safe; the expressions are compiled once, on first use.
namespace SensitiveDataRedactor {

inline constexpr const char *Mask = "[REDACTED]";

// A null or empty text gives the empty string. Never throws for any input.
[[nodiscard]] QString Redact(const QString &text);

} // namespace SensitiveDataRedactor

} // namespace quorin::core::diagnostics
