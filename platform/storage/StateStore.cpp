/*
 * Reads and writes the text of named state documents in the settings table. Each access goes
 * through RowName, which refuses unusable names and adds the prefix, before SettingsTable touches
 * the row.
 */
#include "platform/storage/StateStore.h"

#include "platform/storage/QuorinDatabase.h"
#include "platform/storage/SettingsTable.h"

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
    // Trimming serves only this test; the row name keeps the spaces, so " tabs" and "tabs" are
    // different documents.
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
    return SettingsTable::Peek(databaseFile, RowName(section));
}

void StateStore::SetText(const QString &section, const QString &json)
{
    // Checking the name first means a refused one fails before a connection is opened. The clock
    // supplies the time handed over with the row.
    const QString row = RowName(section);
    PooledConnection connection = m_database->Open();
    SettingsTable::Write(connection.Connection(), row, json, m_clock());
}

} // namespace quorin::storage
