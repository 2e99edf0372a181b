#pragma once

#include <QString>

#include <optional>

class QUrl;

namespace lumivelle::content::LinkAddress {

// What the link prompt starts with.
inline constexpr char16_t Prompt[] = u"https://";

// The address a user typed for a new link, trimmed and completed: without "://" it gets "mailto:" in front
// when it holds an at sign (unless it already starts with "mailto:" in any letter case), else "https://".
// None for a blank answer or the untouched prompt.
[[nodiscard]] std::optional<QString> Complete(const QString &typed);

// Whether a document's link may open without asking: web and e-mail addresses only. Anything else (a
// local file, a program's own scheme, a script, an address without a scheme) can start a program, so the
// user is asked first.
[[nodiscard]] bool OpensWithoutAsking(const QUrl &address);

} // namespace lumivelle::content::LinkAddress
