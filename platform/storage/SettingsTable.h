#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorin::storage {

class SqliteConnection;

// The rows of the settings table, shared by the settings service and the state store.
namespace SettingsTable {

// The document of a row; nothing when there is no row or its value is not text.
[[nodiscard]] std::optional<QString> Read(SqliteConnection &connection, const QString &section);

// The document of a row read straight from the database file, read-only, before the database is opened for
// the session; nothing when there is no file, no row, or the file cannot be read.
[[nodiscard]] std::optional<QString> Peek(const QString &databaseFile, const QString &section);

// Inserts or replaces the document of a row.
void Write(SqliteConnection &connection, const QString &section, const QString &json, const QDateTime &updated);

} // namespace SettingsTable

} // namespace quorin::storage
