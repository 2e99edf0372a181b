#pragma once

#include "platform/storage/UtcClock.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace quorin::storage {

class QuorinDatabase;

struct RecentItem {
    QString Kind;
    QString Path;
    QString DisplayName;
    QDateTime LastUsed;
    bool IsFavorite = false;

    friend bool operator==(const RecentItem &, const RecentItem &) = default;
};

// The recently used files with their favourite flags. Paths are compared as exact text. Keeps nothing in memory; every
// call opens its own connection, and database errors reach the caller.
class RecentItemsStore
{
public:
    static constexpr const char *FileKind = "file";
    static constexpr const char *ProjectKind = "project";
    static constexpr int DefaultRetain = 20;

    explicit RecentItemsStore(std::shared_ptr<const QuorinDatabase> database, UtcClock clock = SystemClock());

    // Records one use of path now (the display name defaults to the file name; an existing row keeps its favourite
    // flag) and keeps only the `retain` most recent non-favourites of the kind. Runs in one transaction: on failure the
    // list is unchanged.
    void Touch(const QString &kind, const QString &path, const std::optional<QString> &displayName = std::nullopt,
        int retain = DefaultRetain);

    // Favourites first, then by last use, most recent first.
    [[nodiscard]] std::vector<RecentItem> List(const QString &kind) const;

    // Changes the flag of an existing row; an unknown path changes nothing.
    void SetFavorite(const QString &kind, const QString &path, bool favorite);
    void Remove(const QString &kind, const QString &path);
    void Clear(const QString &kind, bool includeFavorites = false);

private:
    std::shared_ptr<const QuorinDatabase> m_database;
    UtcClock m_clock;
};

} // namespace quorin::storage
