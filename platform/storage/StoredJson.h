#pragma once

#include "platform/core/Json.h"

#include <QString>

namespace quorin::storage::StoredJson {

// The deepest nesting of objects and arrays a stored document may have.
constexpr int MaxDepth = 16;

// Parses a stored document (settings, UI state): comments are skipped, a comma before a closing bracket or brace is
// accepted, and more than MaxDepth levels of nesting is refused. Throws nlohmann's json::exception for a syntax error
// and FormatException for too deep a document.
[[nodiscard]] core::Json Parse(const QString &text);

// The indented text form of a stored document.
[[nodiscard]] QString Write(const core::Json &document);

} // namespace quorin::storage::StoredJson
