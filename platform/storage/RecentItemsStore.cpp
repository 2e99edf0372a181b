/*
 * Keeps the recent_items table through short calls that each borrow a pooled connection and give
 * it back on return. Touch adds or refreshes a row and prunes the rest of its kind; List reads the
 * rows in display order. Both order rows by the stored time as text, so FormatStoredTime must give
 * texts that sort in time order.
 */
#include "platform/storage/RecentItemsStore.h"

#include "platform/core/Errors.h"
#include "platform/storage/QuorinDatabase.h"

#include <QFileInfo>

#include <algorithm>

namespace quorin::storage {

RecentItemsStore::RecentItemsStore(std::shared_ptr<const QuorinDatabase> database, UtcClock clock)
    : m_database(std::move(database))
    , m_clock(std::move(clock))
{
    if (!m_database) {
        throw core::ArgumentNullException(QStringLiteral("database"));
    }
}

// The upsert and the pruning share one transaction, so no other connection sees the list above its
// limit.
void RecentItemsStore::Touch(
    const QString &kind, const QString &path, const std::optional<QString> &displayName, int retain)
{
    PooledConnection connection = m_database->Open();
    SqliteTransaction transaction(connection.Connection());
    // On conflict the display name is overwritten too: touching a known path without a name resets
    // it to the file name.
    connection
        ->Prepare(QStringLiteral("INSERT INTO recent_items(kind, path, "
                                 "display_name, last_used_utc, is_favorite) "
                                 "VALUES ($k, $p, $d, $t, 0)\n"
                                 "ON CONFLICT(kind, path) DO UPDATE SET "
                                 "last_used_utc = excluded.last_used_utc, "
                                 "display_name = excluded.display_name"))
        .BindText("$k", kind)
        .BindText("$p", path)
        .BindText("$d", displayName.value_or(QFileInfo(path).fileName()))
        .BindText("$t", FormatStoredTime(m_clock()))
        .Run();
    // Favourites neither count towards the limit nor get deleted. With retain 2, a favourite F and
    // the others A, B, C from newest to oldest, only C goes.
    connection
        ->Prepare(QStringLiteral("DELETE FROM recent_items WHERE kind = $k AND "
                                 "is_favorite = 0 AND path NOT IN (\n"
                                 "    SELECT path FROM recent_items WHERE kind = "
                                 "$k AND is_favorite = 0 "
                                 "ORDER BY last_used_utc DESC LIMIT $n)"))
        .BindText("$k", kind)
        .BindInt64("$n", std::max(retain, 0))
        .Run();
    transaction.Commit();
}

std::vector<RecentItem> RecentItemsStore::List(const QString &kind) const
{
    PooledConnection connection = m_database->Open();
    // Declared after the connection, so the statement is destroyed before the connection returns
    // to the pool.
    SqliteStatement query
        = connection->Prepare(QStringLiteral("SELECT kind, path, display_name, last_used_utc, is_favorite FROM "
                                             "recent_items "
                                             "WHERE kind = $k ORDER BY is_favorite DESC, last_used_utc DESC"));
    query.BindText("$k", kind);
    std::vector<RecentItem> items;
    while (query.Step()) {
        items.push_back(RecentItem{
            query.Text(0), query.Text(1), query.Text(2), ParseStoredTime(query.Text(3)), query.Int64(4) != 0});
    }
    return items;
}

// Leaves the last use time alone. A row that loses its flag counts towards the limit again, so the
// next Touch of its kind may prune it.
void RecentItemsStore::SetFavorite(const QString &kind, const QString &path, bool favorite)
{
    PooledConnection connection = m_database->Open();
    connection
        ->Prepare(QStringLiteral("UPDATE recent_items SET is_favorite = $f WHERE "
                                 "kind = $k AND path = $p"))
        .BindInt64("$f", favorite ? 1 : 0)
        .BindText("$k", kind)
        .BindText("$p", path)
        .Run();
}

// The pair must match exactly; when no row does, nothing happens.
void RecentItemsStore::Remove(const QString &kind, const QString &path)
{
    PooledConnection connection = m_database->Open();
    connection->Prepare(QStringLiteral("DELETE FROM recent_items WHERE kind = $k AND path = $p"))
        .BindText("$k", kind)
        .BindText("$p", path)
        .Run();
}

// Without includeFavorites the kind's favourites survive.
void RecentItemsStore::Clear(const QString &kind, bool includeFavorites)
{
    PooledConnection connection = m_database->Open();
    connection
        ->Prepare(includeFavorites ? QStringLiteral("DELETE FROM recent_items WHERE kind = $k")
                                   : QStringLiteral("DELETE FROM recent_items WHERE kind = $k "
                                                    "AND is_favorite = 0"))
        .BindText("$k", kind)
        .Run();
}

} // namespace quorin::storage
