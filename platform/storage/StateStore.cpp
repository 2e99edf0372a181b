#include "platform/storage/StateStore.h"

#include "platform/storage/QuorinDatabase.h"
#include "platform/storage/SettingsTable.h"

#include <QFileInfo>

namespace quorin::storage {

StateStore::StateStore(std::shared_ptr<const QuorinDatabase> database, UtcClock clock)
    : m_database(std::move(database))
    , m_clock(std::move(clock))
{
    if (!m_database) {
        throw core::ArgumentNullException(QStringLiteral("database"));
    }
}

QString StateStore::RowName(const QString &section)
{
    if (section.trimmed().isEmpty()) {
        throw core::ArgumentException(QStringLiteral("The state document needs a name."), QStringLiteral("section"));
    }
    if (section == QLatin1String("app")) {
        throw core::ArgumentException(
            QStringLiteral("Use SettingsService for application settings."), QStringLiteral("section"));
    }
    return QStringLiteral("state.") + section;
}

std::optional<QString> StateStore::GetText(const QString &section) const
{
    const QString row = RowName(section);
    PooledConnection connection = m_database->Open();
    return SettingsTable::Read(connection.Connection(), row);
}

std::optional<QString> StateStore::PeekText(const QString &databaseFile, const QString &section)
{
    const QString row = RowName(section);
    if (!QFileInfo::exists(databaseFile)) {
        return std::nullopt;
    }
    try {
        SqliteConnection connection = SqliteConnection::Open(databaseFile, SqliteOpenMode::ReadOnly);
        return SettingsTable::Read(connection, row);
    } catch (const core::Exception &) {
        return std::nullopt; // a database, I/O or access failure: as on a first start
    }
}

void StateStore::SetText(const QString &section, const QString &json)
{
    const QString row = RowName(section);
    PooledConnection connection = m_database->Open();
    SettingsTable::Write(connection.Connection(), row, json, m_clock());
}

} // namespace quorin::storage
