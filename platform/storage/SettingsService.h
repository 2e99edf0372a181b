#pragma once

#include "platform/core/settings/AppSettings.h"
#include "platform/storage/UtcClock.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

namespace quorin::storage {

class QuorinDatabase;

// Keeps the application settings as one JSON document in the row "app" of the settings table, hands out the current
// copy to any thread, saves changes and announces them, and exports and imports the document. Saves are made from one
// thread at a time (the UI thread).
class SettingsService : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *Section = "app";
    // Where Load keeps a stored document it could not read.
    static constexpr const char *InvalidSection = "app.invalid";
    // The largest settings file ImportAsync reads.
    static constexpr qint64 MaxImportBytes = 1024 * 1024;

    explicit SettingsService(
        std::shared_ptr<const QuorinDatabase> database, UtcClock clock = SystemClock(), QObject *parent = nullptr);

    // The current copy; the defaults until Load runs.
    [[nodiscard]] core::settings::AppSettings Current() const;

    // Reads the stored row and makes it current; a missing row gives the defaults and nothing is written. A value that
    // cannot be read (one a newer version wrote, say) takes its default while every other value is kept; a document
    // that cannot be read at all gives the defaults. Either way the stored document is copied to InvalidSection first
    // and LoadedInvalidDocument then answers true. Never raises Changed.
    core::settings::AppSettings Load();
    [[nodiscard]] bool LoadedInvalidDocument() const;

    // Reads the settings of a database file without a service, for decisions made before the UI exists, value by value
    // as Load does. Never throws for a missing, damaged or unreadable file or a bad document: it gives the defaults.
    // Never changes the file.
    [[nodiscard]] static core::settings::AppSettings Peek(const QString &databaseFile);

    // Normalises, stores, makes current and raises Changed on the calling thread. A database error reaches the caller;
    // Current and listeners are then untouched.
    void Save(const core::settings::AppSettings &settings);
    void Update(const std::function<core::settings::AppSettings(const core::settings::AppSettings &)> &change);
    void RestoreDefaults();

    // Writes Current as the indented settings document through an atomic replace of path.
    [[nodiscard]] QCoro::Task<> ExportAsync(QString path, std::stop_token stop);

    // Reads, checks and saves a settings document. Throws InvalidDataException with "The settings file is missing or
    // too large.", "Settings must be a JSON object." or "The settings file is not valid JSON."; nothing is saved then.
    // An error reading the file itself reaches the caller unchanged.
    [[nodiscard]] QCoro::Task<core::settings::AppSettings> ImportAsync(QString path, std::stop_token stop);

    // Parses, migrates, converts and normalises a settings document; throws as ImportAsync describes.
    [[nodiscard]] static core::settings::AppSettings Deserialize(const QString &json);
    // The indented document of a record.
    [[nodiscard]] static QString Serialize(const core::settings::AppSettings &settings);

Q_SIGNALS:
    void Changed(const quorin::core::settings::AppSettings &settings);

private:
    std::shared_ptr<const QuorinDatabase> m_database;
    UtcClock m_clock;
    mutable std::mutex m_gate; // guards m_current and m_loadedInvalid; Current() is read from any thread
    core::settings::AppSettings m_current;
    bool m_loadedInvalid = false;
};

} // namespace quorin::storage
