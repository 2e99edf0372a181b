/*
 * Reads and writes single JSON documents in the settings table, keyed by section name. Read and
 * Write work on a caller's connection, while Peek opens its own for one read.
 */
#include "platform/storage/SettingsTable.h"

#include "platform/core/Errors.h"
#include "platform/storage/Sqlite.h"
#include "platform/storage/UtcClock.h"

#include <QFileInfo>

namespace quorin::storage::SettingsTable {

std::optional<QString> Read(SqliteConnection &connection, const QString &section)
{
    SqliteStatement query = connection.Prepare(QStringLiteral("SELECT json FROM settings WHERE section = $s"));
    query.BindText("$s", section);
    // The type is tested before Text is called, because SQLite would otherwise convert a number or
    // blob to text.
    if (!query.Step() || !query.IsText(0)) {
        return std::nullopt;
    }
    return query.Text(0);
}

std::optional<QString> Peek(const QString &databaseFile, const QString &section)
{
    if (!QFileInfo::exists(databaseFile)) {
        return std::nullopt;
    }
    try {
        SqliteConnection connection = SqliteConnection::Open(databaseFile, SqliteOpenMode::ReadOnly);
        return Read(connection, section);
    } catch (const core::Exception &) {
        return std::nullopt; // a database, I/O or access failure: as on a first start
    }
}

void Write(SqliteConnection &connection, const QString &section, const QString &json, const QDateTime &updated)
{
    // One upsert, so SQLite itself decides between insert and update; the conflict clause needs
    // section to be a unique key. The temporary statement lives until Run returns.
    connection
        .Prepare(QStringLiteral("INSERT INTO settings(section, json, updated_utc) "
                                "VALUES ($s, $j, $u)\n"
                                "ON CONFLICT(section) DO UPDATE SET json = "
                                "excluded.json, updated_utc = excluded.updated_utc"))
        .BindText("$s", section)
        .BindText("$j", json)
        .BindText("$u", FormatStoredTime(updated))
        .Run();
}

} // namespace quorin::storage::SettingsTable
