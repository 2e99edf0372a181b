#pragma once

#include "platform/core/Errors.h"

#include <QString>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace quorin::storage {

// A failure reported by SQLite. The message is a sentence for the user; the result code tells callers whether the file
// itself is damaged (IsCorruption) or the failure is passing (busy, locked, I/O).
class SqliteException : public core::Exception
{
public:
    SqliteException(int resultCode, const QString &detail);

    [[nodiscard]] int ResultCode() const noexcept { return m_resultCode; }
    [[nodiscard]] int PrimaryCode() const noexcept { return m_resultCode & 0xff; }
    // True for SQLITE_CORRUPT and SQLITE_NOTADB: the bytes on disk are not a sound database.
    [[nodiscard]] bool IsCorruption() const noexcept;

private:
    int m_resultCode;
};

enum class SqliteOpenMode { ReadWriteCreate, ReadWrite, ReadOnly };

class SqliteStatement;

// One open SQLite connection, owned. Used by one thread at a time.
class SqliteConnection
{
public:
    // Opens the file; throws SqliteException when SQLite refuses it. Opening is lazy in SQLite: a file that is no
    // database fails at the first statement, not here.
    [[nodiscard]] static SqliteConnection Open(const QString &path, SqliteOpenMode mode);

    SqliteConnection(SqliteConnection &&other) noexcept;
    SqliteConnection &operator=(SqliteConnection &&other) noexcept;
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;
    ~SqliteConnection();

    // Runs a script of one or more statements that take no parameters.
    void Execute(const QString &sql);
    [[nodiscard]] SqliteStatement Prepare(const QString &sql);
    // Rows changed by the last INSERT, UPDATE or DELETE on this connection.
    [[nodiscard]] qint64 Changes() const;
    // False while a transaction is open.
    [[nodiscard]] bool IsAutoCommit() const;
    [[nodiscard]] sqlite3 *Handle() const noexcept { return m_db; }
    // Copies this connection's main database into the destination's with SQLite's online backup: a consistent copy,
    // including pages still in the write-ahead log.
    void BackupInto(SqliteConnection &destination);

private:
    explicit SqliteConnection(sqlite3 *db) noexcept;
    sqlite3 *m_db = nullptr;
};

// One prepared statement with named "$" parameters. Values are always bound, never spliced into SQL.
class SqliteStatement
{
public:
    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement &operator=(SqliteStatement &&other) = delete;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;
    ~SqliteStatement();

    SqliteStatement &BindText(const char *name, const QString &value);
    // A missing value binds NULL.
    SqliteStatement &BindText(const char *name, const std::optional<QString> &value);
    SqliteStatement &BindInt64(const char *name, qint64 value);
    SqliteStatement &BindDouble(const char *name, double value);

    // Advances to the next row; false when the statement is done.
    [[nodiscard]] bool Step();
    // Runs a statement that returns no rows to its end.
    void Run();

    [[nodiscard]] int ColumnIndex(const char *name) const;
    [[nodiscard]] bool IsNull(int column) const;
    [[nodiscard]] bool IsText(int column) const;
    [[nodiscard]] QString Text(int column) const;
    [[nodiscard]] std::optional<QString> OptionalText(int column) const;
    [[nodiscard]] qint64 Int64(int column) const;
    [[nodiscard]] double Double(int column) const;

private:
    friend class SqliteConnection;
    SqliteStatement(sqlite3 *db, sqlite3_stmt *statement) noexcept;
    [[nodiscard]] int ParameterIndex(const char *name) const;
    void Check(int resultCode) const;

    sqlite3 *m_db;
    sqlite3_stmt *m_statement;
};

// BEGIN on construction; rolls back on destruction unless Commit ran, so an exception leaves nothing.
class SqliteTransaction
{
public:
    explicit SqliteTransaction(SqliteConnection &connection);
    SqliteTransaction(const SqliteTransaction &) = delete;
    SqliteTransaction &operator=(const SqliteTransaction &) = delete;
    ~SqliteTransaction();

    void Commit();

private:
    SqliteConnection &m_connection;
    bool m_done = false;
};

} // namespace quorin::storage
