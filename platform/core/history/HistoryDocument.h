#pragma once

#include "platform/core/Json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorin::core::filesystem {

// The description of a document in the history store, kept as "document.json" in its folder.
struct HistoryDocument {
    QString Key;
    std::optional<QString> DisplayName;
    std::optional<QString> FilePath;
    QDateTime LastSnapshot; // time of the last save request, UTC

    friend bool operator==(const HistoryDocument &, const HistoryDocument &) = default;
};

// The JSON form: "Key", "DisplayName", "FilePath", "LastSnapshot" in that order, null for absent
// values, the time as ISO 8601 with the offset +00:00. Reading ignores other keys, takes missing ones
// as absent and accepts any ISO 8601 time with an offset; a value of the wrong type throws
// FormatException.
void to_json(Json &json, const HistoryDocument &document);
void from_json(const Json &json, HistoryDocument &document);

// The indented text of "document.json", and its reading. ParseHistoryDocument returns nothing for the
// JSON value null and throws FormatException for text that is not such a document.
[[nodiscard]] QString SerializeHistoryDocument(const HistoryDocument &document);
[[nodiscard]] std::optional<HistoryDocument> ParseHistoryDocument(const QByteArray &utf8);

} // namespace quorin::core::filesystem
