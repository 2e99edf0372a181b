/*
 * Drives QuorinDatabase against real files in a temporary folder: creation, reopening, damage,
 * locks, migrations, backup and restore. Most tests call Initialize with a backups folder and then
 * look at the result from outside, through the sqlite3 program, the folder listing and the
 * recorded log, so sqlite3 must be available where they run. Pooled connections are let go by a
 * static call and not through an object, so tests that imitate a restart or compare the file's
 * bytes call ReleaseConnections first.
 */
#include "platform/storage/QuorinDatabase.h"

#include "platform/core/Errors.h"
#include "tests/platform/storage/StorageTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace quorin::storage;
using quorin::core::LogLevel;
using vellix::testing::RecordingLogger;
using vellix::testing::RunProgram;

namespace {

// SQLite keeps the text of each CREATE statement and .schema prints it, so this comparison covers
// spacing and line breaks, not only columns. SQLite itself adds sqlite_sequence for the
// AUTOINCREMENT column of job_logs, which is why it stands between that table and its index.
constexpr const char *expectedSchema = R"(CREATE TABLE settings (
    section TEXT PRIMARY KEY NOT NULL,
    json TEXT NOT NULL,
    updated_utc TEXT NOT NULL
);
CREATE TABLE recent_items (
    kind TEXT NOT NULL,
    path TEXT NOT NULL,
    display_name TEXT NOT NULL,
    last_used_utc TEXT NOT NULL,
    is_favorite INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (kind, path)
);
CREATE TABLE jobs (
    id TEXT PRIMARY KEY NOT NULL,
    kind TEXT NOT NULL,
    display_name TEXT NOT NULL,
    payload_json TEXT NOT NULL,
    priority INTEGER NOT NULL,
    state INTEGER NOT NULL,
    progress REAL NOT NULL,
    status_message TEXT NULL,
    error TEXT NULL,
    attempt INTEGER NOT NULL,
    origin_id TEXT NULL,
    created_utc TEXT NOT NULL,
    started_utc TEXT NULL,
    finished_utc TEXT NULL
);
CREATE INDEX ix_jobs_state ON jobs(state);
CREATE INDEX ix_jobs_created ON jobs(created_utc);
CREATE TABLE job_logs (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    job_id TEXT NOT NULL,
    line TEXT NOT NULL
);
CREATE TABLE sqlite_sequence(name,seq);
CREATE INDEX ix_job_logs_job ON job_logs(job_id);
)";

// Runs SQL through the sqlite3 program, an independent reader of the file.
QString Sqlite3(const QString &file, const QString &sql)
{
    const auto result = RunProgram(QStringLiteral("sqlite3"), {file, sql});
    // A failed run is recorded but does not stop the test; the caller's own comparison still
    // follows and shows the output.
    EXPECT_EQ(result.ExitCode, 0) << result.Output.toStdString();
    // Trimming drops the last line break, and removing carriage returns makes output of several
    // lines equal on Windows and elsewhere.
    return result.Output.trimmed().remove(QLatin1Char('\r'));
}

// Opening with WriteOnly empties an existing file first. The bytes are flushed when the local
// QFile closes at the end of the function, so the next step of a test sees the full content. A
// failed assertion leaves only this helper; the calling test goes on.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as empty bytes, so a missing file and an empty one look the
// same to the caller.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray RandomBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (char &b : bytes) {
        // bounded(256) gives 0 to 255. The content differs from run to run, so a test that needs
        // it later has to read it back from the file.
        b = static_cast<char>(QRandomGenerator::global()->bounded(256));
    }
    return bytes;
}

// A folder that does not exist gives an empty list, so the isEmpty checks hold whether or not the
// backups folder was ever created.
QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Gives each test its own temporary folder. The data and backups folders inside it are not created
// here: tests that place a file themselves make the data folder first, and the others leave that
// to Initialize.
class QuorinDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }
    // Runs before m_folder is destroyed. An open connection would keep the files in use, and
    // Windows does not delete files that are open.
    void TearDown() override { QuorinDatabase::ReleaseConnections(); }

    [[nodiscard]] QString DatabasePath() const { return m_folder.filePath(QStringLiteral("data/quorin.db")); }
    [[nodiscard]] QString BackupsFolder() const { return m_folder.filePath(QStringLiteral("backups")); }
    // Each call builds a new object on the same path, so calling it twice imitates a restart. The
    // objects share one logger, so log counts add up over all of them. The given migrations come
    // on top of the platform's own version 1.
    [[nodiscard]] QuorinDatabase Make(std::vector<Migration> product = {}) const
    {
        return QuorinDatabase(DatabasePath(), std::move(product), m_logger);
    }

    // A healthy database file in the old rollback-journal mode, as another program might leave it.
    void CreatePlainDatabase(const QString &sql) const
    {
        // SQLite creates a missing database file but not a missing folder.
        QDir().mkpath(QFileInfo(DatabasePath()).absolutePath());
        SqliteConnection connection = SqliteConnection::Open(DatabasePath(), SqliteOpenMode::ReadWriteCreate);
        connection.Execute(sql);
    }

    QTemporaryDir m_folder;
    std::shared_ptr<RecordingLogger> m_logger = std::make_shared<RecordingLogger>();
};

TEST_F(QuorinDatabaseTest, FirstStartCreatesThePlatformSchemaInWalMode)
{
    QuorinDatabase database = Make();
    EXPECT_EQ(database.Initialize(BackupsFolder()), DatabaseOpenOutcome::Created);

    EXPECT_EQ(Sqlite3(DatabasePath(), QStringLiteral(".schema")), QString::fromLatin1(expectedSchema).trimmed());
    // The journal mode is stored in the file, so another program can confirm it.
    EXPECT_EQ(Sqlite3(DatabasePath(), QStringLiteral("PRAGMA journal_mode;")), QStringLiteral("wal"));
    EXPECT_EQ(Sqlite3(DatabasePath(), QStringLiteral("PRAGMA user_version;")), QStringLiteral("1"));
    EXPECT_EQ(database.GetSchemaVersion(), 1);
    EXPECT_EQ(m_logger->Count(LogLevel::Information, QStringLiteral("Applied migration 1: Platform core tables")), 1);
}

TEST_F(QuorinDatabaseTest, SecondStartOpensWithoutMigrating)
{
    (void)Make().Initialize(BackupsFolder());
    // Without this the second start could be served by connections left over from the first.
    QuorinDatabase::ReleaseConnections();

    EXPECT_EQ(Make().Initialize(BackupsFolder()), DatabaseOpenOutcome::Opened);
    // Both starts write to the same logger, so a count of one means the second start applied
    // nothing.
    EXPECT_EQ(m_logger->Count(LogLevel::Information, QStringLiteral("Applied migration 1: Platform core tables")), 1);
    EXPECT_TRUE(Entries(BackupsFolder()).isEmpty());
}

TEST_F(QuorinDatabaseTest, PooledConnectionsWaitForLocksAndEnforceForeignKeys)
{
    QuorinDatabase database = Make();
    (void)database.Initialize(BackupsFolder());
    // The three settings below belong to a connection and are not stored in the file, so they must
    // be read through the pool; the sqlite3 program would report its own values.
    PooledConnection connection = database.Open();
    SqliteStatement busy = connection->Prepare(QStringLiteral("PRAGMA busy_timeout;"));
    ASSERT_TRUE(busy.Step());
    // The value is in milliseconds: a connection waits up to five seconds for a lock before it
    // gives up.
    EXPECT_EQ(busy.Int64(0), 5000);
    SqliteStatement keys = connection->Prepare(QStringLiteral("PRAGMA foreign_keys;"));
    ASSERT_TRUE(keys.Step());
    EXPECT_EQ(keys.Int64(0), 1);
    SqliteStatement synchronous = connection->Prepare(QStringLiteral("PRAGMA synchronous;"));
    ASSERT_TRUE(synchronous.Step());
    EXPECT_EQ(synchronous.Int64(0), 1); // NORMAL
}

// Damage is a plain function pointer, so the lambdas passed for it cannot capture anything; they
// get the path as their argument.
struct DamageCase {
    // Becomes part of the test's name, where GoogleTest allows only letters, digits and
    // underscores.
    const char *Name;
    // Leaves a damaged file at the database path.
    void (*Damage)(const QString &path);
};

class QuorinDatabaseDamageTest : public QuorinDatabaseTest, public ::testing::WithParamInterface<DamageCase>
{
};

TEST_P(QuorinDatabaseDamageTest, DamagedFileIsQuarantinedAndReplaced)
{
    QDir().mkpath(QFileInfo(DatabasePath()).absolutePath());
    GetParam().Damage(DatabasePath());
    // Read before Initialize touches the file, so that the quarantined copy can be compared byte
    // for byte.
    const QByteArray damaged = ReadFile(DatabasePath());
    // SQLite looks for files with these endings next to a database. Ones left from the damaged
    // file must not be taken up by its replacement.
    WriteFile(DatabasePath() + QStringLiteral("-wal"), QByteArrayLiteral("stale log"));
    WriteFile(DatabasePath() + QStringLiteral("-shm"), QByteArrayLiteral("stale index"));

    QuorinDatabase database = Make();
    EXPECT_EQ(database.Initialize(BackupsFolder()), DatabaseOpenOutcome::RecoveredFromCorruption);

    const QStringList quarantined = Entries(BackupsFolder());
    // Exactly one entry: the two side files are not kept beside the damaged database.
    ASSERT_EQ(quarantined.size(), 1);
    EXPECT_TRUE(quarantined.front().startsWith(QStringLiteral("corrupt-"))) << quarantined.front().toStdString();
    EXPECT_TRUE(quarantined.front().endsWith(QStringLiteral("-quorin.db")));
    EXPECT_EQ(ReadFile(QDir(BackupsFolder()).filePath(quarantined.front())), damaged);
    // This also holds when the file is gone, because ReadFile then returns empty bytes.
    EXPECT_NE(ReadFile(DatabasePath() + QStringLiteral("-wal")), QByteArrayLiteral("stale log"));
    EXPECT_EQ(Sqlite3(DatabasePath(), QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
    EXPECT_EQ(database.GetSchemaVersion(), 1);
    const QString target = QDir(BackupsFolder()).filePath(quarantined.front());
    EXPECT_EQ(
        m_logger->Count(LogLevel::Error, QStringLiteral("Database failed integrity check and was moved to ") + target),
        1);
}

// The two cases fail at different depths. Random bytes do not even form a database header, while
// the second file keeps its header and is damaged only in the pages behind it.
INSTANTIATE_TEST_SUITE_P(Damage, QuorinDatabaseDamageTest,
    ::testing::Values(DamageCase {"RandomBytes", [](const QString &path) { WriteFile(path, RandomBytes(8192)); }},
        DamageCase {"OverwrittenTablePages",
            [](const QString &path) {
                {
                    // The inner block ends the connection's life before the file is overwritten
                    // through QFile.
                    SqliteConnection c = SqliteConnection::Open(path, SqliteOpenMode::ReadWriteCreate);
                    // 2000 indexed rows take well over four pages, so the bytes overwritten below
                    // lie inside data that is in use.
                    c.Execute(QStringLiteral("CREATE TABLE t(a TEXT); CREATE INDEX ix ON t(a);"
                                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
                                             "i + 1 FROM n WHERE i < 2000) "
                                             "INSERT INTO t SELECT printf('row %d', i) FROM n;"));
                }
                QFile file(path);
                // ReadWrite keeps the existing content; WriteOnly would empty the file and leave
                // no header.
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                // With SQLite's default page size of 4096 this is byte 12388, 100 bytes into the
                // fourth page. The 3000 bytes written end at 15388, before that page ends at
                // 16384.
                ASSERT_TRUE(file.seek(4096 * 3 + 100));
                file.write(QByteArray(3000, '\x5a'));
            }}),
    [](const ::testing::TestParamInfo<DamageCase> &info) { return std::string(info.param.Name); });

TEST_F(QuorinDatabaseTest, TwoQuarantinesInOneSecondKeepBothCopies)
{
    QDir().mkpath(QFileInfo(DatabasePath()).absolutePath());
    WriteFile(DatabasePath(), RandomBytes(4096));
    (void)Make().Initialize(BackupsFolder());
    QuorinDatabase::ReleaseConnections();
    // The first recovery left a working database with its own side files. They go too, so that the
    // second round starts from nothing but the random bytes.
    QFile::remove(DatabasePath() + QStringLiteral("-wal"));
    QFile::remove(DatabasePath() + QStringLiteral("-shm"));
    WriteFile(DatabasePath(), RandomBytes(4096));

    EXPECT_EQ(Make().Initialize(BackupsFolder()), DatabaseOpenOutcome::RecoveredFromCorruption);
    // The two runs normally follow each other within a second, so each copy needs a name of its
    // own; if one replaced the other, a single entry would remain.
    EXPECT_EQ(Entries(BackupsFolder()).size(), 2);
}

TEST_F(QuorinDatabaseTest, LockedDatabaseIsReportedAndLeftInPlace)
{
    CreatePlainDatabase(QStringLiteral("CREATE TABLE kept(a); INSERT INTO kept VALUES (1);"));
    SqliteConnection holder = SqliteConnection::Open(DatabasePath(), SqliteOpenMode::ReadWrite);
    // The file is still in rollback-journal mode, where an exclusive transaction shuts out readers
    // as well. In WAL mode readers would still get in and Initialize might not meet the lock at
    // its first read.
    holder.Execute(QStringLiteral("BEGIN EXCLUSIVE;"));

    QuorinDatabase database = Make();
    // A lock is not damage: the error must reach the caller instead of starting a quarantine.
    EXPECT_THROW((void)database.Initialize(BackupsFolder()), SqliteException);

    // The lock has to go before sqlite3 reads the file below, or that read would fail too.
    holder.Execute(QStringLiteral("ROLLBACK;"));
    EXPECT_TRUE(Entries(BackupsFolder()).isEmpty());
    EXPECT_EQ(Sqlite3(DatabasePath(), QStringLiteral("SELECT a FROM kept;")), QStringLiteral("1"));
}

TEST_F(QuorinDatabaseTest, NewerSchemaFailsAndLeavesTheFileUntouched)
{
    // One above version 1, the highest that Make() without product migrations knows.
    CreatePlainDatabase(QStringLiteral("PRAGMA user_version = 2;"));
    const QByteArray before = ReadFile(DatabasePath());

    QuorinDatabase database = Make();
    try {
        (void)database.Initialize(BackupsFolder());
        FAIL() << "a newer schema was accepted";
    } catch (const quorin::core::InvalidOperationException &error) {
        EXPECT_EQ(error.Message(),
            QStringLiteral("The database schema version (2) is newer than this application "
                           "supports (1). Update the application."));
    }
    QuorinDatabase::ReleaseConnections();
    // The file header records the journal mode, so a switch to WAL made before the version check
    // would show up here as a difference.
    EXPECT_EQ(ReadFile(DatabasePath()), before);
}

TEST_F(QuorinDatabaseTest, RepeatedMigrationVersionsAreRefused)
{
    // The platform's own migration has version 1, so a product migration with that number clashes
    // with it. The second case clashes within the product's list.
    const struct {
        const char *Name;
        std::vector<Migration> Product;
    } cases[] = {
        {"RepeatsPlatformVersion", {{1, QStringLiteral("again"), QStringLiteral("SELECT 1;")}}},
        {"RepeatsOwnVersion",
            {{3, QStringLiteral("a"), QStringLiteral("SELECT 1;")},
                {3, QStringLiteral("b"), QStringLiteral("SELECT 1;")}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Construction and Initialize both stand inside the try block, so the test accepts the
        // refusal from either of them.
        try {
            (void)Make(c.Product);
            // FAIL would leave the test here; ADD_FAILURE lets the next case run.
            ADD_FAILURE() << "repeated versions were accepted";
        } catch (const quorin::core::ArgumentException &error) {
            EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Duplicate migration versions.")));
            EXPECT_EQ(error.ParamName(), QStringLiteral("productMigrations"));
        }
    }
}

TEST_F(QuorinDatabaseTest, FailingMigrationRollsBackAsAUnit)
{
    // Version 2 is sound. Version 3 begins with a valid statement and then breaks, so table half
    // exists for a moment before the error.
    QuorinDatabase database = Make({{2, QStringLiteral("notes"), QStringLiteral("CREATE TABLE notes (text TEXT);")},
        {3, QStringLiteral("broken"), QStringLiteral("CREATE TABLE half (a TEXT);\r\nTHIS IS NOT SQL;")}});
    EXPECT_THROW((void)database.Initialize(BackupsFolder()), SqliteException);

    // Each migration is committed with its own version number: 2 stays in force, and the table
    // made by the first statement of 3 is undone with the rest of it.
    EXPECT_EQ(Sqlite3(DatabasePath(), QStringLiteral("PRAGMA user_version;")), QStringLiteral("2"));
    EXPECT_EQ(Sqlite3(DatabasePath(),
                  QStringLiteral("SELECT name FROM sqlite_master WHERE name "
                                 "IN ('notes', 'half');")),
        QStringLiteral("notes"));
}

TEST_F(QuorinDatabaseTest, BackupsAreDistinctHealthyCopies)
{
    QuorinDatabase database = Make();
    (void)database.Initialize(BackupsFolder());
    // In WAL mode a fresh commit can sit in the -wal file until a checkpoint. A backup that copied
    // only the main file could miss this row.
    database.Open()->Execute(QStringLiteral("INSERT INTO settings(section, json, updated_utc) VALUES "
                                            "('state.x', '{}', 'now');"));

    const QString first = database.Backup(BackupsFolder());
    // Taken straight after the first one, so the name must differ even when the clock has hardly
    // moved.
    const QString second = database.Backup(BackupsFolder());

    EXPECT_NE(first, second);
    for (const QString &backup : {first, second}) {
        EXPECT_TRUE(QFileInfo(backup).fileName().startsWith(QStringLiteral("quorin-")));
        EXPECT_EQ(Sqlite3(backup, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
        EXPECT_EQ(Sqlite3(backup, QStringLiteral("SELECT section FROM settings;")), QStringLiteral("state.x"));
    }
}

TEST_F(QuorinDatabaseTest, RestoreMigratesAnOlderBackupAndRefusesAMissingOne)
{
    QuorinDatabase current = Make();
    (void)current.Initialize(BackupsFolder());
    current.Open()->Execute(QStringLiteral("INSERT INTO settings(section, json, updated_utc) VALUES "
                                           "('state.old', '{}', 'then');"));
    const QString backup = current.Backup(BackupsFolder());

    // Knows one migration more than the object that made the backup, so the backup at version 1 is
    // an older one from its point of view.
    QuorinDatabase newer = Make({{2, QStringLiteral("notes"), QStringLiteral("CREATE TABLE notes (text TEXT);")}});
    try {
        newer.RestoreFrom(m_folder.filePath(QStringLiteral("missing.db")), BackupsFolder());
        ADD_FAILURE() << "a missing backup was accepted";
    } catch (const quorin::core::InvalidDataException &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("The selected backup is missing or damaged."));
    }
    // Initialize was not called on this object, so RestoreFrom itself has to bring the restored
    // file from version 1 to 2. The row from the backup must survive that step.
    newer.RestoreFrom(backup, BackupsFolder());

    EXPECT_EQ(newer.GetSchemaVersion(), 2);
    EXPECT_EQ(Sqlite3(DatabasePath(), QStringLiteral("SELECT section FROM settings;")), QStringLiteral("state.old"));
}

TEST_F(QuorinDatabaseTest, BlankPathIsRefused)
{
    // The constructor itself must refuse a path of nothing but spaces, before any file is touched.
    try {
        (void)QuorinDatabase(QStringLiteral("  "));
        FAIL() << "a blank path was accepted";
    } catch (const quorin::core::ArgumentException &error) {
        EXPECT_EQ(error.ParamName(), QStringLiteral("filePath"));
    }
}

} // namespace

// An index whose recorded definition no longer matches its entries: SQLite's quick check does not look at
// index contents, its full check does.
TEST_F(QuorinDatabaseTest, DamageOnlyTheFullCheckSeesIsFoundLaterAndMovedAsideAtTheNextStart)
{
    (void)Make().Initialize(BackupsFolder());
    // The sqlite3 program changes the file next, so no connection of the pool should still hold
    // it.
    QuorinDatabase::ReleaseConnections();
    (void)Sqlite3(DatabasePath(),
        QStringLiteral("CREATE TABLE t(a TEXT, b TEXT); CREATE INDEX ix ON t(a);"
                       "INSERT INTO t VALUES ('1', 'z'), ('2', 'y'), ('3', 'x');"
                       "PRAGMA writable_schema = ON;"
                       "UPDATE sqlite_schema SET sql = 'CREATE INDEX ix ON t(b)' WHERE name = 'ix';"));
    const QString marker = DatabasePath() + QStringLiteral(".check");

    // The index was filled from column a ('1', '2', '3') while its recorded definition now names
    // column b ('z', 'y', 'x'). The start does not notice this, so the outcome is Opened.
    QuorinDatabase database = Make();
    EXPECT_EQ(database.Initialize(BackupsFolder()), DatabaseOpenOutcome::Opened);
    // A result of false means the full check found damage. The marker file carries that finding to
    // the next start, when the database is not in use and can be moved.
    EXPECT_FALSE(database.VerifyInBackground());
    EXPECT_TRUE(Entries(BackupsFolder()).isEmpty()) << "a file in use is never moved";
    EXPECT_TRUE(QFileInfo::exists(marker));

    QuorinDatabase::ReleaseConnections();
    EXPECT_EQ(Make().Initialize(BackupsFolder()), DatabaseOpenOutcome::RecoveredFromCorruption);
    EXPECT_EQ(Entries(BackupsFolder()).size(), 1);
    // The marker must go with the damaged file, or the healthy replacement would still be marked
    // as damaged.
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_TRUE(Make().VerifyInBackground());
    EXPECT_FALSE(QFileInfo::exists(marker));
}
