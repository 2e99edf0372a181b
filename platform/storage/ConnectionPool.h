#pragma once

#include "platform/storage/Sqlite.h"

#include <QString>

#include <memory>

namespace quorin::storage {

// An open connection borrowed from the process-wide pool; it goes back to the pool when this handle is destroyed. A
// connection left inside a transaction, or borrowed before the pools were cleared, is closed instead of pooled, so a
// moved or replaced file is never reached through an old handle.
class PooledConnection
{
public:
    PooledConnection(QString key, SqliteConnection connection, quint64 generation);
    PooledConnection(PooledConnection &&other) noexcept = default;
    PooledConnection &operator=(PooledConnection &&) = delete;
    PooledConnection(const PooledConnection &) = delete;
    PooledConnection &operator=(const PooledConnection &) = delete;
    ~PooledConnection();

    [[nodiscard]] SqliteConnection &Connection() { return *m_connection; }
    [[nodiscard]] SqliteConnection *operator->() { return m_connection.get(); }

private:
    QString m_key;
    std::unique_ptr<SqliteConnection> m_connection;
    quint64 m_generation;
};

// The pools of every database file of the process, keyed by absolute path.
namespace ConnectionPool {

// Hands out an idle connection of that file, or opens a new one and runs setup on it once.
[[nodiscard]] PooledConnection Acquire(const QString &path, void (*setup)(SqliteConnection &));

// Closes every idle connection of every file; connections in use are closed when they are returned.
void Clear();

} // namespace ConnectionPool

} // namespace quorin::storage
