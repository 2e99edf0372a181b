#pragma once

#include "platform/core/Json.h"

#include <QString>

// The JSON form of the reader's stored state documents (open tabs, ribbon): compact UTF-8 text, strict
// syntax (no comments, no trailing commas), keys matched exactly. Reading starts from a record's
// defaults and sets only the keys present; unknown keys are ignored; a value of the wrong type throws
// nlohmann's json::exception, so a damaged document is refused whole rather than half applied.
namespace lumivelle::reader::StateJson {

// The deepest nesting a state document may have; the session needs three levels.
constexpr int MaxDepth = 16;

// Throws nlohmann's json::exception for a syntax error or too deep a document.
[[nodiscard]] quorin::core::Json Parse(const QString &text);
[[nodiscard]] QString Write(const quorin::core::Json &document);

// Throws type_error naming the document when json is not an object.
void RequireObject(const quorin::core::Json &json, const char *document);

// Each reader leaves target as it is when key is absent.
void ReadBool(const quorin::core::Json &json, const char *key, bool &target);
void ReadInt(const quorin::core::Json &json, const char *key, int &target);
void ReadDouble(const quorin::core::Json &json, const char *key, double &target);
void ReadString(const quorin::core::Json &json, const char *key, QString &target);

// The member under key, or null when absent.
[[nodiscard]] const quorin::core::Json *Member(const quorin::core::Json &json, const char *key);

// Throws the type_error of a member whose value does not fit its record.
[[noreturn]] void Refuse(const char *key, const char *expected);

} // namespace lumivelle::reader::StateJson
