#pragma once

#include "platform/storage/ConnectionPool.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace quorin::core {
class ILogger;
}

namespace quorin::storage {

// One numbered schema step; Sql is a script of one or more statements run in one transaction.
struct Migration {
    int Version = 0;
    QString Description;
    QString Sql;

    friend bool operator==(const Migration &, const Migration &) = default;
};

enum class DatabaseOpenOutcome : qint32 { Opened = 0, Created = 1, RecoveredFromCorruption = 2 };

// The application's one SQLite file: connection settings, pooled connections, the start-up integrity check with
// quarantine of a damaged file, numbered migrations kept in user_version, and online backups. Holds no open connection
// itself; any thread may call Open and use what it returns alone.
class QuorinDatabase
{
public:
    // Throws ArgumentException naming "filePath" for an empty path, and naming "productMigrations" ("Duplicate
    // migration versions.") when two migrations share a version. Touches no file.
    explicit QuorinDatabase(const QString &filePath, std::vector<Migration> productMigrations = {},
        std::shared_ptr<core::ILogger> logger = nullptr);

    // The platform's own schema: migration 1, "Platform core tables".
    [[nodiscard]] static const std::vector<Migration> &PlatformMigrations();

    [[nodiscard]] const QString &FilePath() const { return m_filePath; }
    [[nodiscard]] QString ConnectionString() const;
    [[nodiscard]] int LatestVersion() const;

    // Prepares the file at start-up: checks an existing file, moves a damaged one (only one that SQLite reports as
    // corrupt or not a database, or whose integrity report is not "ok") into backupsFolder and starts afresh, turns on
    // write-ahead logging and migrates. The check is SQLite's quick check, so that start-up time does not grow with
    // the file; the full check runs later through VerifyInBackground, and when that one found damage, or never
    // finished, this start runs the full check instead. A busy, locked or unreadable file is raised to the caller and
    // left where it is. Throws InvalidOperationException when the file's schema is newer than this application knows;
    // the file is then untouched.
    [[nodiscard]] DatabaseOpenOutcome Initialize(const QString &backupsFolder);

    // A pooled connection with the busy time-out of 5,000 ms and foreign keys on.
    [[nodiscard]] PooledConnection Open() const;

    [[nodiscard]] int GetSchemaVersion() const;

    // True when SQLite's integrity check answers "ok"; false when the file is damaged (a warning is logged). Other
    // database failures, such as a busy or unreadable file, are raised.
    [[nodiscard]] bool IsHealthy() const;

    // The full integrity check while the application runs (blocking: call it on the thread pool). A file in use
    // is never moved; a damage found here is left for the next start, whose Initialize then checks fully and
    // moves the file aside. Returns whether the file is healthy.
    bool VerifyInBackground() const;

    // Writes a consistent online copy (including what is still in the write-ahead log) into backupsFolder and returns
    // its path.
    QString Backup(const QString &backupsFolder) const;

    // Replaces the database by a backup after backing up the current file; an older backup is migrated. Throws
    // InvalidDataException "The selected backup is missing or damaged." before touching anything.
    void RestoreFrom(const QString &backupFile, const QString &backupsFolder);

    // Closes every idle pooled connection of the process; needed before a database file is moved.
    static void ReleaseConnections();

private:
    enum class Health { Healthy, Damaged };
    enum class Depth { Quick, Full };
    [[nodiscard]] Health CheckHealth(Depth depth) const;
    // Present while a full check is owed: written before a background check starts, removed when it passed.
    [[nodiscard]] QString FullCheckMarker() const { return m_filePath + QStringLiteral(".check"); }
    void Quarantine(const QString &backupsFolder);
    void DeleteSidecars() const;
    // The file's schema version; throws when it is newer than this application knows.
    int CheckSupported(SqliteConnection &connection) const;
    void Migrate(SqliteConnection &connection) const;

    QString m_filePath;
    std::vector<Migration> m_migrations;
    std::shared_ptr<core::ILogger> m_logger;
};

} // namespace quorin::storage
