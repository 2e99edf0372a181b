#pragma once

#include "platform/core/Errors.h"
#include "platform/storage/StoredJson.h"
#include "platform/storage/UtcClock.h"

#include <QString>

#include <memory>
#include <optional>

namespace quorin::storage {

class QuorinDatabase;

// Named JSON documents of user-interface state (window placement, open tabs, ribbon state, …), each in its own row
// "state.<name>" of the settings table. The owner of a document supplies its JSON form through nlohmann's
// to_json/from_json. Keeps nothing in memory; every call opens its own connection.
class StateStore
{
public:
    explicit StateStore(std::shared_ptr<const QuorinDatabase> database, UtcClock clock = SystemClock());

    // The stored document, or nothing when there is none or it no longer fits T (an outdated or damaged document is not
    // an error: the owner's next Set replaces it). Database errors are raised.
    template<typename T>
    [[nodiscard]] std::optional<T> Get(const QString &section) const
    {
        return ParseAs<T>(GetText(section));
    }

    // A document read straight from the database file, read-only, before the database is opened for the
    // session (for what the first frame needs). No file, or one that cannot be read, gives nothing.
    template<typename T>
    [[nodiscard]] static std::optional<T> Peek(const QString &databaseFile, const QString &section)
    {
        return ParseAs<T>(PeekText(databaseFile, section));
    }

    template<typename T>
    void Set(const QString &section, const T &value)
    {
        SetText(section, StoredJson::Write(core::Json(value)));
    }

    [[nodiscard]] std::optional<QString> GetText(const QString &section) const;
    [[nodiscard]] static std::optional<QString> PeekText(const QString &databaseFile, const QString &section);
    void SetText(const QString &section, const QString &json);

    // The row name of a document: "state." + section, unchanged even when the name already begins with "state." (so
    // "state.defaultApp" lives in "state.state.defaultApp"). Throws ArgumentException naming "section" for a blank name
    // and for "app", which belongs to the settings service.
    [[nodiscard]] static QString RowName(const QString &section);

private:
    template<typename T>
    [[nodiscard]] static std::optional<T> ParseAs(const std::optional<QString> &text)
    {
        if (!text) {
            return std::nullopt;
        }
        try {
            return StoredJson::Parse(*text).template get<T>();
        } catch (const core::Json::exception &) {
            return std::nullopt;
        } catch (const core::FormatException &) {
            return std::nullopt;
        }
    }

    std::shared_ptr<const QuorinDatabase> m_database;
    UtcClock m_clock;
};

} // namespace quorin::storage
