/*
 * Gives the storage tests their shared footing: a logger that remembers what it was told, a clock
 * that moves by hand and a fixture with a database in a temporary folder. The logger and the clock
 * guard their state with a mutex, so services may use them from other threads. The clock hands out
 * closures over one shared time, so a single Advance is seen by each service holding one. A
 * derived fixture calls DatabaseTest::SetUp first and then builds its store on m_database.
 */
#pragma once

#include "platform/core/logging/Logging.h"
#include "platform/storage/QuorinDatabase.h"
#include "platform/storage/UtcClock.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

// Lets GoogleTest print QString values readably in failure messages.
inline void PrintTo(const QString &value, std::ostream *out)
{
    *out << '"' << value.toStdString() << '"';
}

namespace vellix::testing {

// Keeps every record written to it, for assertions on what a service logged.
class RecordingLogger : public quorin::core::ILogger
{
public:
    struct Record {
        quorin::core::LogLevel Level;
        QString Message;
    };

    // Enabled at every level, so a caller that asks before writing does not leave a record out.
    [[nodiscard]] bool IsEnabled(quorin::core::LogLevel) const override { return true; }
    // Keeps the level and the message. The integer argument and the exception are dropped, so
    // tests cannot assert on them.
    void Write(quorin::core::LogLevel level, int, const QString &message, const std::exception *) override
    {
        const std::lock_guard lock(m_gate);
        m_records.push_back({level, message});
    }
    // Returns a copy made under the lock, so the caller can walk through it while other threads go
    // on writing.
    [[nodiscard]] std::vector<Record> Records() const
    {
        const std::lock_guard lock(m_gate);
        return m_records;
    }
    // Counts exact matches of both level and text. It works on the copy from Records and must not
    // hold m_gate itself, because that call locks the same non-recursive mutex.
    [[nodiscard]] int Count(quorin::core::LogLevel level, const QString &message) const
    {
        int count = 0;
        for (const Record &record : Records()) {
            count += record.Level == level && record.Message == message ? 1 : 0;
        }
        return count;
    }

private:
    mutable std::mutex m_gate;
    std::vector<Record> m_records;
};

// A clock that moves only when a test moves it; shared by the copies handed to services.
class ManualClock
{
public:
    // The fixed UTC start makes timestamps repeatable. Some tests compare stored text with it, so
    // changing the default breaks them.
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC))
        : m_now(std::make_shared<Now>(std::move(start)))
    {
    }
    [[nodiscard]] quorin::storage::UtcClock Clock() const
    {
        // Captures the shared pointer by value: the closure sees later calls to Advance and stays
        // valid even after this ManualClock is gone.
        return [now = m_now] {
            const std::lock_guard lock(now->Gate);
            return now->Time;
        };
    }
    [[nodiscard]] QDateTime Current() const { return Clock()(); }
    void Advance(qint64 seconds)
    {
        const std::lock_guard lock(m_now->Gate);
        m_now->Time = m_now->Time.addSecs(seconds);
    }

private:
    // Holds the time together with its lock, so both are shared as one. A mutex cannot be copied
    // or moved, which is why the object is built in place by make_shared.
    struct Now {
        explicit Now(QDateTime time)
            : Time(std::move(time))
        {
        }
        std::mutex Gate;
        QDateTime Time;
    };
    std::shared_ptr<Now> m_now;
};

// A fresh, initialised database in a private temporary folder.
class DatabaseTest : public ::testing::Test
{
protected:
    // m_database is null until this has run. Initialize gets the backup folder and must come
    // before a store uses the database.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_database = std::make_shared<quorin::storage::QuorinDatabase>(DatabasePath());
        (void)m_database->Initialize(BackupsFolder());
    }
    // Runs before the members are destroyed, so connections are released before the temporary
    // folder is deleted.
    void TearDown() override { quorin::storage::QuorinDatabase::ReleaseConnections(); }

    [[nodiscard]] QString DatabasePath() const { return m_folder.filePath(QStringLiteral("data/quorin.db")); }
    [[nodiscard]] QString BackupsFolder() const { return m_folder.filePath(QStringLiteral("backups")); }

    // Declared before m_database and therefore destroyed after it, so the folder outlives the
    // fixture's hold on the database.
    QTemporaryDir m_folder;
    std::shared_ptr<quorin::storage::QuorinDatabase> m_database;
};

} // namespace vellix::testing
