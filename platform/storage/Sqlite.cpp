/*
 * Wraps the SQLite C interface in owning C++ objects and turns its result codes into exceptions. A
 * connection prepares statements; a statement has its parameters bound by name, is stepped row by
 * row and has its columns read after a step that returned true. Handles are released by
 * destructors, also while an exception unwinds. A transaction object borrows a connection, which
 * must stay in place and outlive it.
 */
#include "platform/storage/Sqlite.h"

#include <sqlite3.h>

#include <utility>

namespace quorin::storage {

namespace {

QString ErrorDetail(sqlite3 *db, int resultCode)
{
    // The handle's message describes its most recent call, so Throw has to run before anything
    // else uses that connection. Without a handle, only the general text for the code is
    // available.
    if (db != nullptr) {
        return QString::fromUtf8(sqlite3_errmsg(db));
    }
    return QString::fromUtf8(sqlite3_errstr(resultCode));
}

[[noreturn]] void Throw(sqlite3 *db, int resultCode)
{
    // With a handle, its own extended code replaces resultCode; pass nullptr to report exactly the
    // code given.
    throw SqliteException(db != nullptr ? sqlite3_extended_errcode(db) : resultCode, ErrorDetail(db, resultCode));
}

int OpenFlags(SqliteOpenMode mode)
{
    // Private cache and full mutexing off: each connection serves one thread at a time.
    constexpr int common = SQLITE_OPEN_PRIVATECACHE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    switch (mode) {
    case SqliteOpenMode::ReadWriteCreate:
        return common | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    case SqliteOpenMode::ReadWrite:
        return common | SQLITE_OPEN_READWRITE;
    case SqliteOpenMode::ReadOnly:
        return common | SQLITE_OPEN_READONLY;
    }
    // A value outside the enumerators opens read-only, so it cannot create or change a file.
    return common | SQLITE_OPEN_READONLY;
}

} // namespace

SqliteException::SqliteException(int resultCode, const QString &detail)
    : core::Exception(QStringLiteral("The local database reported an error: %1.").arg(detail))
    , m_resultCode(resultCode)
{
}

bool SqliteException::IsCorruption() const noexcept
{
    // Compares the low byte, because extended codes carry detail above it: SQLITE_CORRUPT_VTAB is
    // 267, and 267 & 0xff gives 11, SQLITE_CORRUPT.
    return PrimaryCode() == SQLITE_CORRUPT || PrimaryCode() == SQLITE_NOTADB;
}

SqliteConnection SqliteConnection::Open(const QString &path, SqliteOpenMode mode)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, OpenFlags(mode), nullptr);
    SqliteConnection connection(db); // closes the handle SQLite hands out even on failure
    if (rc != SQLITE_OK) {
        // The error is read from db while connection still owns it; unwinding closes the handle
        // afterwards.
        Throw(db, rc);
    }
    return connection;
}

SqliteConnection::SqliteConnection(sqlite3 *db) noexcept
    : m_db(db)
{
}

// The source is left with a null handle, which sqlite3_close_v2 accepts as a no-op, so the handle
// is closed once.
SqliteConnection::SqliteConnection(SqliteConnection &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
{
}

SqliteConnection &SqliteConnection::operator=(SqliteConnection &&other) noexcept
{
    if (this != &other) {
        sqlite3_close_v2(m_db);
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

SqliteConnection::~SqliteConnection()
{
    // With statements still unfinalised, close_v2 postpones the real close until the last one is
    // finalised.
    sqlite3_close_v2(m_db);
}

void SqliteConnection::Execute(const QString &sql)
{
    // Stops at the first failing statement; effects of earlier ones stay unless the script runs
    // inside a transaction.
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        Throw(m_db, rc);
    }
}

SqliteStatement SqliteConnection::Prepare(const QString &sql)
{
    sqlite3_stmt *statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    // Only the first statement in the text is compiled; the null tail argument means anything
    // after it is ignored.
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), static_cast<int>(utf8.size()), &statement, nullptr);
    // On failure the statement is null, and finalising null does nothing.
    SqliteStatement result(m_db, statement);
    if (rc != SQLITE_OK) {
        Throw(m_db, rc);
    }
    return result;
}

void SqliteConnection::BackupInto(SqliteConnection &destination)
{
    sqlite3_backup *backup = sqlite3_backup_init(destination.m_db, "main", m_db, "main");
    // A failed init leaves its error on the destination connection, not on this one.
    if (backup == nullptr) {
        Throw(destination.m_db, sqlite3_errcode(destination.m_db));
    }
    // A busy or locked source ends the step early without making finish report it, so the step's own
    // result decides whether the copy is complete.
    const int stepped = sqlite3_backup_step(backup, -1);
    // Finish frees the backup object, so it runs before either check can throw.
    const int finished = sqlite3_backup_finish(backup);
    // The step's code is passed without a handle, since a handle's last error would replace it.
    if (stepped != SQLITE_DONE) {
        Throw(nullptr, stepped);
    }
    if (finished != SQLITE_OK) {
        Throw(destination.m_db, finished);
    }
}

qint64 SqliteConnection::Changes() const
{
    return sqlite3_changes64(m_db);
}

bool SqliteConnection::IsAutoCommit() const
{
    return sqlite3_get_autocommit(m_db) != 0;
}

SqliteStatement::SqliteStatement(sqlite3 *db, sqlite3_stmt *statement) noexcept
    : m_db(db)
    , m_statement(statement)
{
}

// Only the statement changes owner; m_db is borrowed for error reports and is merely copied.
SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : m_db(other.m_db)
    , m_statement(std::exchange(other.m_statement, nullptr))
{
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

int SqliteStatement::ParameterIndex(const char *name) const
{
    const int index = sqlite3_bind_parameter_index(m_statement, name);
    // SQLite numbers parameters from 1 and returns 0 for an unknown name. The name includes its
    // "$" prefix.
    if (index == 0) {
        // A caller naming a parameter the SQL lacks is our own bug, never a property of the data.
        throw core::ArgumentException(
            QStringLiteral("The statement has no parameter %1.").arg(QLatin1String(name)), QStringLiteral("name"));
    }
    return index;
}

void SqliteStatement::Check(int resultCode) const
{
    if (resultCode != SQLITE_OK) {
        Throw(m_db, resultCode);
    }
}

SqliteStatement &SqliteStatement::BindText(const char *name, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed on
    // return. The length counts bytes, not characters: "é" is passed as 2.
    Check(sqlite3_bind_text64(m_statement, ParameterIndex(name), utf8.constData(),
        static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

SqliteStatement &SqliteStatement::BindText(const char *name, const std::optional<QString> &value)
{
    if (!value) {
        Check(sqlite3_bind_null(m_statement, ParameterIndex(name)));
        return *this;
    }
    return BindText(name, *value);
}

SqliteStatement &SqliteStatement::BindInt64(const char *name, qint64 value)
{
    Check(sqlite3_bind_int64(m_statement, ParameterIndex(name), value));
    return *this;
}

SqliteStatement &SqliteStatement::BindDouble(const char *name, double value)
{
    Check(sqlite3_bind_double(m_statement, ParameterIndex(name), value));
    return *this;
}

bool SqliteStatement::Step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    // Anything else, a busy database included, is thrown, so false means only that the statement
    // finished. Stepping again after false would start it over.
    Throw(m_db, rc);
}

void SqliteStatement::Run()
{
    while (Step()) { }
}

int SqliteStatement::ColumnIndex(const char *name) const
{
    const int count = sqlite3_column_count(m_statement);
    for (int i = 0; i < count; ++i) {
        // The match is case-sensitive and the first one wins. Columns count from 0: in SELECT a, b
        // the name "b" gives 1.
        if (qstrcmp(sqlite3_column_name(m_statement, i), name) == 0) {
            return i;
        }
    }
    throw core::ArgumentException(
        QStringLiteral("The result has no column %1.").arg(QLatin1String(name)), QStringLiteral("name"));
}

bool SqliteStatement::IsNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

bool SqliteStatement::IsText(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_TEXT;
}

QString SqliteStatement::Text(int column) const
{
    // Text is fetched before its size, because fetching may convert the value and the size must be
    // that of the converted UTF-8.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    return text == nullptr ? QString() : QString::fromUtf8(text, size);
}

std::optional<QString> SqliteStatement::OptionalText(int column) const
{
    // Keeps NULL apart from an empty string, which Text alone returns as equal strings.
    if (IsNull(column)) {
        return std::nullopt;
    }
    return Text(column);
}

qint64 SqliteStatement::Int64(int column) const
{
    // SQLite converts where needed and reads NULL as 0; use IsNull first where the difference
    // matters.
    return sqlite3_column_int64(m_statement, column);
}

double SqliteStatement::Double(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

SqliteTransaction::SqliteTransaction(SqliteConnection &connection)
    : m_connection(connection)
{
    // IMMEDIATE takes the write lock up front, so the busy time-out applies instead of a failed upgrade from reader to
    // writer half-way through.
    m_connection.Execute(QStringLiteral("BEGIN IMMEDIATE;"));
}

SqliteTransaction::~SqliteTransaction()
{
    // Some errors, such as a full disk, can make SQLite roll back by itself; autocommit is then on
    // again and no ROLLBACK is due.
    if (!m_done && !m_connection.IsAutoCommit()) {
        // Calls SQLite directly and ignores the result, because Execute could throw out of a
        // destructor.
        sqlite3_exec(m_connection.Handle(), "ROLLBACK;", nullptr, nullptr, nullptr);
    }
}

void SqliteTransaction::Commit()
{
    m_connection.Execute(QStringLiteral("COMMIT;"));
    // Set only after COMMIT succeeds: if it throws with the transaction still open, the destructor
    // rolls back.
    m_done = true;
}

} // namespace quorin::storage
