/*
 * Opens, checks, migrates, backs up and restores the one database file at m_filePath, which the
 * constructor fixes as an absolute path. Initialize is meant to run first: it settles whether the
 * existing file can be kept, then brings its schema up to the highest entry of m_migrations. Later
 * work borrows connections through Open, while the health check and the backup target use
 * connections of their own outside the pool. Code that moves or replaces the file first empties
 * the pool and removes the write-ahead files, so that no old handle or journal meets the new file.
 * The marker file beside the database carries an unfinished or failed full check over to the next
 * start.
 */
#include "platform/storage/QuorinDatabase.h"

#include "platform/core/AppPaths.h"
#include "platform/core/Errors.h"
#include "platform/core/Formatting.h"
#include "platform/core/filesystem/PrivateAccess.h"
#include "platform/core/logging/Logging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace quorin::storage {

namespace {

// Runs as migration 1, so only on a file whose user_version is still 0. Files already at version 1
// do not see later edits to this text; a table change needs a new migration with a higher number.
// The key (kind, path) of recent_items is what the upsert in RecentItemsStore::Touch conflicts on.
// job_logs.job_id declares no foreign key, so SQLite does not tie its rows to jobs.
const QString platformSchema = QStringLiteral("CREATE TABLE settings (\r\n"
                                              "    section TEXT PRIMARY KEY NOT NULL,\r\n"
                                              "    json TEXT NOT NULL,\r\n"
                                              "    updated_utc TEXT NOT NULL\r\n"
                                              ");\r\n"
                                              "CREATE TABLE recent_items (\r\n"
                                              "    kind TEXT NOT NULL,\r\n"
                                              "    path TEXT NOT NULL,\r\n"
                                              "    display_name TEXT NOT NULL,\r\n"
                                              "    last_used_utc TEXT NOT NULL,\r\n"
                                              "    is_favorite INTEGER NOT NULL DEFAULT 0,\r\n"
                                              "    PRIMARY KEY (kind, path)\r\n"
                                              ");\r\n"
                                              "CREATE TABLE jobs (\r\n"
                                              "    id TEXT PRIMARY KEY NOT NULL,\r\n"
                                              "    kind TEXT NOT NULL,\r\n"
                                              "    display_name TEXT NOT NULL,\r\n"
                                              "    payload_json TEXT NOT NULL,\r\n"
                                              "    priority INTEGER NOT NULL,\r\n"
                                              "    state INTEGER NOT NULL,\r\n"
                                              "    progress REAL NOT NULL,\r\n"
                                              "    status_message TEXT NULL,\r\n"
                                              "    error TEXT NULL,\r\n"
                                              "    attempt INTEGER NOT NULL,\r\n"
                                              "    origin_id TEXT NULL,\r\n"
                                              "    created_utc TEXT NOT NULL,\r\n"
                                              "    started_utc TEXT NULL,\r\n"
                                              "    finished_utc TEXT NULL\r\n"
                                              ");\r\n"
                                              "CREATE INDEX ix_jobs_state ON jobs(state);\r\n"
                                              "CREATE INDEX ix_jobs_created ON jobs(created_utc);\r\n"
                                              "CREATE TABLE job_logs (\r\n"
                                              "    seq INTEGER PRIMARY KEY AUTOINCREMENT,\r\n"
                                              "    job_id TEXT NOT NULL,\r\n"
                                              "    line TEXT NOT NULL\r\n"
                                              ");\r\n"
                                              "CREATE INDEX ix_job_logs_job ON job_logs(job_id);");

// Settings every pooled connection runs once when it is opened. synchronous is a per-connection setting, so it is made
// here rather than only once at start-up.
void SetUpConnection(SqliteConnection &connection)
{
    // In milliseconds; set first, so that the statements after it already wait for a lock instead
    // of failing at once.
    connection.Execute(QStringLiteral("PRAGMA busy_timeout=5000;"));
    connection.Execute(QStringLiteral("PRAGMA foreign_keys=ON;"));
    connection.Execute(QStringLiteral("PRAGMA synchronous=NORMAL;"));
}

// Reads the integer SQLite keeps in the file header. It is 0 in a new file, which places such a
// file before migration 1.
int GetUserVersion(SqliteConnection &connection)
{
    SqliteStatement statement = connection.Prepare(QStringLiteral("PRAGMA user_version;"));
    return statement.Step() ? static_cast<int>(statement.Int64(0)) : 0;
}

// UTC to the second, with the largest unit first, so file names sort by time. Two calls within one
// second give the same text, which is why callers add a GUID.
QString TimeStamp()
{
    return core::Format::DateTime(QDateTime::currentDateTimeUtc(), u"yyyyMMdd-HHmmss");
}

// The 16 bytes of a UUID as 32 hex digits, without braces or hyphens, for use in file names.
QString NewGuidText()
{
    return QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex());
}

// Merges the platform's and the product's steps into one ascending list, on which LatestVersion
// and Migrate rely. Product steps 3 and 2 give 1, 2, 3; a product step numbered 1 collides with
// the platform's own and is refused.
std::vector<Migration> SortedMigrations(std::vector<Migration> productMigrations)
{
    std::vector<Migration> all = QuorinDatabase::PlatformMigrations();
    all.insert(all.end(), std::make_move_iterator(productMigrations.begin()),
        std::make_move_iterator(productMigrations.end()));
    std::stable_sort(
        all.begin(), all.end(), [](const Migration &a, const Migration &b) { return a.Version < b.Version; });
    // Compares neighbours only, which finds every repeat because the list is already sorted.
    const auto repeated = std::adjacent_find(
        all.begin(), all.end(), [](const Migration &a, const Migration &b) { return a.Version == b.Version; });
    if (repeated != all.end()) {
        throw core::ArgumentException(
            QStringLiteral("Duplicate migration versions."), QStringLiteral("productMigrations"));
    }
    return all;
}

// Renames through the error_code overload, so a failure surfaces as one of the core exceptions
// with both paths in its message. An existing target is replaced: RestoreFrom depends on that, and
// Quarantine avoids it with a unique name.
void MoveFile(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(from.toStdString(), to.toStdString(), error);
    if (error) {
        core::ThrowForErrno(error.value(), QStringLiteral("Could not move %1 to %2.").arg(from, to));
    }
}

} // namespace

// The migrations are sorted and checked in the initialiser list, so a duplicate version is
// reported before an empty path is.
QuorinDatabase::QuorinDatabase(
    const QString &filePath, std::vector<Migration> productMigrations, std::shared_ptr<core::ILogger> logger)
    : m_migrations(SortedMigrations(std::move(productMigrations)))
    , m_logger(logger ? std::move(logger) : core::NullLogger())
{
    if (filePath.trimmed().isEmpty()) {
        throw core::ArgumentException(
            QStringLiteral("The database path must not be empty."), QStringLiteral("filePath"));
    }
    // Made absolute once, so a later change of the working directory does not redirect the
    // database, and every Open uses the same pool key.
    m_filePath = QFileInfo(filePath).absoluteFilePath();
}

const std::vector<Migration> &QuorinDatabase::PlatformMigrations()
{
    static const std::vector<Migration> migrations {{1, QStringLiteral("Platform core tables"), platformSchema}};
    return migrations;
}

// Open does not read this text; it passes m_filePath to the pool. Settings that connections must
// really have belong in SetUpConnection.
QString QuorinDatabase::ConnectionString() const
{
    return QStringLiteral("Data "
                          "Source=%1;Mode=ReadWriteCreate;Cache=Private;Pooling="
                          "True;Foreign Keys=True")
        .arg(m_filePath);
}

// The last entry is the highest because the list is sorted. With the platform's migration always
// merged in, the result is at least 1.
int QuorinDatabase::LatestVersion() const
{
    return m_migrations.empty() ? 0 : m_migrations.back().Version;
}

// The order matters: health is judged before any pooled connection exists, and the schema version
// before anything is written to an existing database. If the health check throws, the marker
// stays, so the full check is still owed at the next start.
DatabaseOpenOutcome QuorinDatabase::Initialize(const QString &backupsFolder)
{
    core::CreatePrivateFolder(QFileInfo(m_filePath).absolutePath());
    DatabaseOpenOutcome outcome = DatabaseOpenOutcome::Created;
    if (QFileInfo::exists(m_filePath)) {
        outcome = DatabaseOpenOutcome::Opened;
        // A marker left behind means that the last background check found damage or was cut short,
        // for example by the process ending midway.
        const Depth depth = QFileInfo::exists(FullCheckMarker()) ? Depth::Full : Depth::Quick;
        if (CheckHealth(depth) == Health::Damaged) {
            // Afterwards nothing is left at m_filePath, so the steps below build a new database
            // there and Migrate runs from version 0.
            Quarantine(backupsFolder);
            outcome = DatabaseOpenOutcome::RecoveredFromCorruption;
        }
        QFile::remove(FullCheckMarker()); // the owed check has now been done
    }
    // SQLite creates the file with the umask's mode and gives its journals the file's mode: start private.
    core::filesystem::PrivateAccess::EnsurePrivateFile(m_filePath);
    PooledConnection connection = Open();
    // Refused before the journal mode is switched, so a file of a newer application stays byte for byte.
    (void)CheckSupported(connection.Connection());
    // The journal mode is stored in the file itself, so setting it here also serves connections
    // opened later.
    connection->Execute(QStringLiteral("PRAGMA journal_mode=WAL;"));
    connection->Execute(QStringLiteral("PRAGMA synchronous=NORMAL;"));
    Migrate(connection.Connection());
    return outcome;
}

PooledConnection QuorinDatabase::Open() const
{
    return ConnectionPool::Acquire(m_filePath, &SetUpConnection);
}

int QuorinDatabase::GetSchemaVersion() const
{
    PooledConnection connection = Open();
    return GetUserVersion(connection.Connection());
}

// Uses a connection of its own, which is closed before this returns, so that Quarantine can move
// the file straight afterwards. The mode leaves out creation, because a missing file must not turn
// into an empty, healthy one.
QuorinDatabase::Health QuorinDatabase::CheckHealth(Depth depth) const
{
    try {
        SqliteConnection connection = SqliteConnection::Open(m_filePath, SqliteOpenMode::ReadWrite);
        SqliteStatement check = connection.Prepare(
            depth == Depth::Full ? QStringLiteral("PRAGMA integrity_check;") : QStringLiteral("PRAGMA quick_check;"));
        // One row is enough: a sound file answers with the single row "ok", a damaged one with
        // descriptions of problems. No row at all leaves the text empty, which counts as damaged.
        const QString report = check.Step() ? check.Text(0) : QString();
        if (report == QLatin1String("ok")) {
            return Health::Healthy;
        }
        m_logger->Warning(u"Database integrity check reported {Report}", report);
        return Health::Damaged;
    } catch (const SqliteException &error) {
        if (!error.IsCorruption()) {
            throw; // busy, locked or unreadable: not a reason to move the user's file
                   // aside
        }
        m_logger->Warning(error, u"Database integrity check failed");
        return Health::Damaged;
    }
}

bool QuorinDatabase::IsHealthy() const
{
    return CheckHealth(Depth::Full) == Health::Healthy;
}

// The marker is written before the check begins and removed only on a healthy result. A crash, an
// exception or found damage therefore leaves it in place, and the next Initialize picks
// Depth::Full.
bool QuorinDatabase::VerifyInBackground() const
{
    const QString marker = FullCheckMarker();
    QFile owed(marker);
    // A marker that cannot be written is only logged; the check itself still runs and its result
    // is still returned.
    if (!owed.open(QIODevice::WriteOnly)) {
        m_logger->Warning(u"Could not note the owed database check at {Marker}", marker);
    }
    owed.close();
    const bool healthy = CheckHealth(Depth::Full) == Health::Healthy;
    if (healthy) {
        QFile::remove(marker);
    } else {
        m_logger->Error(u"The database is damaged; it will be moved aside at the next start");
    }
    return healthy;
}

void QuorinDatabase::Quarantine(const QString &backupsFolder)
{
    // Idle handles on the damaged file must be closed before it moves, or they would go on using
    // it under its new name.
    ReleaseConnections();
    core::CreatePrivateFolder(backupsFolder);
    // The GUID keeps two quarantines within one second from overwriting each other.
    const QString name
        = QStringLiteral("corrupt-%1-%2-%3").arg(TimeStamp(), NewGuidText(), QFileInfo(m_filePath).fileName());
    const QString target = QDir(backupsFolder).filePath(name);
    MoveFile(m_filePath, target);
    // Done after the move, so a failed move leaves the file and its journals together. A leftover
    // -wal must not lie beside the new database created at the same path.
    DeleteSidecars();
    m_logger->Error(u"Database failed integrity check and was moved to {Target}", target);
}

// Missing files are fine; one that exists but cannot be deleted raises an error. Changes still
// held only in the -wal file are lost with it, so call this only once the main file has been moved
// away or backed up.
void QuorinDatabase::DeleteSidecars() const
{
    for (const char *suffix : {"-wal", "-shm"}) {
        const QString sidecar = m_filePath + QLatin1String(suffix);
        if (QFileInfo::exists(sidecar) && !QFile::remove(sidecar)) {
            throw core::IOException(QStringLiteral("Could not delete %1.").arg(sidecar));
        }
    }
}

// An equal or older version passes. If the newest known migration is 1, a file at 2 is refused and
// a file at 0 or 1 is accepted.
int QuorinDatabase::CheckSupported(SqliteConnection &connection) const
{
    const int current = GetUserVersion(connection);
    if (LatestVersion() < current) {
        throw core::InvalidOperationException(QStringLiteral("The database schema version (%1) is newer than this "
                                                             "application supports (%2). "
                                                             "Update the application.")
                                                  .arg(current)
                                                  .arg(LatestVersion()));
    }
    return current;
}

// Applies the missing steps in ascending order, each in its own transaction. If step 3 fails,
// steps 1 and 2 stay applied and the next run resumes at 3.
void QuorinDatabase::Migrate(SqliteConnection &connection) const
{
    const int current = CheckSupported(connection);
    for (const Migration &migration : m_migrations) {
        // With migrations 1, 2 and 4 and a file at 2, only 4 runs. A step added later with a
        // number at or below a file's version is skipped there, so new steps need the highest
        // number.
        if (migration.Version <= current) {
            continue;
        }
        SqliteTransaction transaction(connection);
        connection.Execute(migration.Sql);
        connection.Execute(QStringLiteral("PRAGMA user_version = %1;").arg(migration.Version));
        transaction.Commit();
        m_logger->Information(u"Applied migration {Version}: {Description}", migration.Version, migration.Description);
    }
}

QString QuorinDatabase::Backup(const QString &backupsFolder) const
{
    core::CreatePrivateFolder(backupsFolder);
    const QString path
        = QDir(backupsFolder).filePath(QStringLiteral("quorin-%1-%2.db").arg(TimeStamp(), NewGuidText()));
    // Created with private access while still empty, before any data is copied into it.
    core::filesystem::PrivateAccess::EnsurePrivateFile(path);
    PooledConnection source = Open();
    // Opened directly rather than through the pool, so the handle to the finished backup closes on
    // return instead of staying idle.
    SqliteConnection destination = SqliteConnection::Open(path, SqliteOpenMode::ReadWriteCreate);
    source->BackupInto(destination);
    return path;
}

void QuorinDatabase::RestoreFrom(const QString &backupFile, const QString &backupsFolder)
{
    // A temporary object with only the platform's migrations is enough here, because IsHealthy
    // uses the path and the logger but not the migrations.
    if (!QFileInfo::exists(backupFile) || !QuorinDatabase(backupFile).IsHealthy()) {
        throw core::InvalidDataException(QStringLiteral("The selected backup is missing or damaged."));
    }
    if (QFileInfo::exists(m_filePath)) {
        Backup(backupsFolder);
    }
    // Has to follow Backup, which returns its own connection to the pool.
    ReleaseConnections();
    DeleteSidecars();
    // Copied beside the target first, so the database is replaced in one step or not at all.
    const QString staging = m_filePath + QStringLiteral(".%1.partial").arg(NewGuidText());
    if (!QFile::copy(backupFile, staging)) {
        throw core::IOException(QStringLiteral("Could not copy %1.").arg(backupFile));
    }
    // The staging file lies in the same folder, so this is a plain rename over the old database
    // rather than a second copy.
    MoveFile(staging, m_filePath);
    PooledConnection connection = Open();
    // A backup keeps the schema version it was made with, so the steps added since then are
    // applied now.
    Migrate(connection.Connection());
}

void QuorinDatabase::ReleaseConnections()
{
    ConnectionPool::Clear();
}

} // namespace quorin::storage
