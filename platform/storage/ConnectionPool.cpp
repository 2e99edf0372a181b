#include "platform/storage/ConnectionPool.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace quorin::storage {

namespace {

// Enough for the UI thread, the job queue's writer and a backup at once, with room to spare.
constexpr std::size_t maxIdlePerFile = 8;

struct Pools {
    std::mutex Gate;
    std::map<QString, std::vector<SqliteConnection>> Idle;
    quint64 Generation = 0;
};

Pools &Instance()
{
    static Pools pools;
    return pools;
}

void Return(const QString &key, SqliteConnection connection, quint64 generation)
{
    if (!connection.IsAutoCommit()) {
        return; // a transaction left open by a failure: closing the handle rolls it
                // back
    }
    Pools &pools = Instance();
    std::unique_lock lock(pools.Gate);
    std::vector<SqliteConnection> &idle = pools.Idle[key];
    if (generation != pools.Generation || idle.size() >= maxIdlePerFile) {
        lock.unlock();
        return; // closed on leaving scope, outside the lock
    }
    idle.push_back(std::move(connection));
}

} // namespace

PooledConnection::PooledConnection(QString key, SqliteConnection connection, quint64 generation)
    : m_key(std::move(key))
    , m_connection(std::make_unique<SqliteConnection>(std::move(connection)))
    , m_generation(generation)
{
}

PooledConnection::~PooledConnection()
{
    if (m_connection) {
        Return(m_key, std::move(*m_connection), m_generation);
    }
}

namespace ConnectionPool {

PooledConnection Acquire(const QString &path, void (*setup)(SqliteConnection &))
{
    Pools &pools = Instance();
    quint64 generation = 0;
    {
        const std::lock_guard lock(pools.Gate);
        generation = pools.Generation;
        auto found = pools.Idle.find(path);
        if (found != pools.Idle.end() && !found->second.empty()) {
            SqliteConnection connection = std::move(found->second.back());
            found->second.pop_back();
            return PooledConnection(path, std::move(connection), generation);
        }
    }
    SqliteConnection connection = SqliteConnection::Open(path, SqliteOpenMode::ReadWriteCreate);
    setup(connection);
    return PooledConnection(path, std::move(connection), generation);
}

void Clear()
{
    std::map<QString, std::vector<SqliteConnection>> closing;
    {
        Pools &pools = Instance();
        const std::lock_guard lock(pools.Gate);
        ++pools.Generation;
        closing.swap(pools.Idle);
    }
    // The handles close here, outside the lock.
}

} // namespace ConnectionPool

} // namespace quorin::storage
