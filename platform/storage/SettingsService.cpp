/*
 * Moves the application settings between a database row, an in-memory copy and files the user
 * exports or imports. Stored text is parsed, migrated, converted and normalised before it becomes
 * a record. Load and Peek put defaults in place of single bad values, while an import refuses the
 * whole document. Changes go through Save, which writes the row, then the copy under m_gate, then
 * signals listeners.
 */
#include "platform/storage/SettingsService.h"

#include "platform/core/Errors.h"
#include "platform/core/RunOnPool.h"
#include "platform/core/filesystem/AtomicFileWriter.h"
#include "platform/storage/QuorinDatabase.h"
#include "platform/storage/SettingsDocument.h"
#include "platform/storage/SettingsTable.h"
#include "platform/storage/StoredJson.h"

#include <QFile>
#include <QFileInfo>

namespace quorin::storage {

namespace {

using core::settings::AppSettings;

QString SectionName()
{
    return QString::fromLatin1(SettingsService::Section);
}

void ThrowIfStopped(const std::stop_token &stop)
{
    if (stop.stop_requested()) {
        throw core::OperationCanceledException();
    }
}

// Reads the whole file as UTF-8 text (a byte-order mark is dropped); errors of the file itself are raised.
QString ReadText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (file.error() == QFileDevice::PermissionsError) {
            throw core::UnauthorizedAccessException(QStringLiteral("Access to %1 is denied.").arg(path));
        }
        throw core::IOException(QStringLiteral("Could not read %1.").arg(path));
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    return QString::fromUtf8(bytes);
}

// Runs one step of reading a document; a syntax, depth or type error becomes the one message users see.
template<typename Step>
auto AsInvalidSettings(Step step) -> decltype(step())
{
    // The empty handlers fall through to the single throw below; other exception types pass
    // unchanged. A step returning void, such as the migration, works too, because a void call may
    // itself be returned.
    try {
        return step();
    } catch (const core::Json::exception &) {
    } catch (const core::FormatException &) {
    } catch (const core::InvalidOperationException &) {
    }
    throw core::InvalidDataException(QStringLiteral("The settings file is not valid JSON."));
}

core::Json ParseMigrated(const QString &json)
{
    core::Json document = AsInvalidSettings([&] { return StoredJson::Parse(json); });
    // Checked outside AsInvalidSettings so that an array, say, gets its own message, and so that
    // Migrate only meets an object.
    if (!document.is_object()) {
        throw core::InvalidDataException(QStringLiteral("Settings must be a JSON object."));
    }
    AsInvalidSettings([&] { SettingsDocument::Migrate(document); });
    return document;
}

SettingsDocument::PartialSettings ReadStored(const QString &json)
{
    SettingsDocument::PartialSettings read = SettingsDocument::FromJsonKeepingReadable(ParseMigrated(json));
    read.Settings = read.Settings.Normalize();
    return read;
}

} // namespace

SettingsService::SettingsService(std::shared_ptr<const QuorinDatabase> database, UtcClock clock, QObject *parent)
    : QObject(parent)
    , m_database(std::move(database))
    , m_clock(std::move(clock))
{
    // Tests the member, since the move above has emptied the parameter.
    if (!m_database) {
        throw core::ArgumentNullException(QStringLiteral("database"));
    }
}

AppSettings SettingsService::Current() const
{
    const std::lock_guard lock(m_gate);
    return m_current;
}

AppSettings SettingsService::Load()
{
    PooledConnection connection = m_database->Open();
    const std::optional<QString> stored = SettingsTable::Read(connection.Connection(), SectionName());
    AppSettings loaded;
    bool invalid = false;
    // With no row, the empty PartialSettings lists no keys and nothing is parsed, so invalid
    // becomes true only when stored holds a value. The dereference in the write below depends on
    // that.
    try {
        const SettingsDocument::PartialSettings read
            = stored ? ReadStored(*stored) : SettingsDocument::PartialSettings();
        loaded = read.Settings;
        invalid = !read.UnreadableKeys.isEmpty();
    } catch (const core::InvalidDataException &) {
        invalid = true;
    }
    if (invalid) {
        // A damaged document, or a value a newer version wrote, must not keep the program from starting; the row
        // is kept aside so that nothing the user chose is lost.
        SettingsTable::Write(connection.Connection(), QString::fromLatin1(InvalidSection), *stored, m_clock());
    }
    // Reached only after any copy aside has been written: if that write throws, the current
    // settings and the flag keep their earlier values.
    const std::lock_guard lock(m_gate);
    m_current = loaded;
    m_loadedInvalid = invalid;
    return loaded;
}

bool SettingsService::LoadedInvalidDocument() const
{
    const std::lock_guard lock(m_gate);
    // Describes the last Load; a later Save leaves the flag as it was.
    return m_loadedInvalid;
}

AppSettings SettingsService::Peek(const QString &databaseFile)
{
    const std::optional<QString> stored = SettingsTable::Peek(databaseFile, SectionName());
    try {
        return stored ? ReadStored(*stored).Settings : AppSettings();
    } catch (const core::Exception &) {
        // A document that cannot be read: the start-up choices fall back to the defaults.
        return AppSettings();
    }
}

void SettingsService::Save(const AppSettings &settings)
{
    const AppSettings normalized = settings.Normalize();
    const QString json = Serialize(normalized);
    {
        PooledConnection connection = m_database->Open();
        SettingsTable::Write(connection.Connection(), SectionName(), json, m_clock());
    }
    {
        // The lock must end before the signal: a directly connected listener may call Current,
        // which would otherwise deadlock on this non-recursive mutex.
        const std::lock_guard lock(m_gate);
        m_current = normalized;
    }
    Q_EMIT Changed(normalized);
}

void SettingsService::Update(const std::function<AppSettings(const AppSettings &)> &change)
{
    if (!change) {
        throw core::ArgumentNullException(QStringLiteral("change"));
    }
    // Current has released the lock before change runs, so change may itself call Current. Reading
    // and saving are separate steps, so a save from another thread in between would be
    // overwritten.
    Save(change(Current()));
}

void SettingsService::RestoreDefaults()
{
    Save(AppSettings());
}

QCoro::Task<> SettingsService::ExportAsync(QString path, std::stop_token stop)
{
    // The text is built before the write starts, so later changes to the settings do not reach the
    // file.
    co_await core::filesystem::AtomicFileWriter::WriteAllTextAsync(path, Serialize(Current()), true, stop);
}

QCoro::Task<AppSettings> SettingsService::ImportAsync(QString path, std::stop_token stop)
{
    const QFileInfo info(path);
    // The limit is inclusive: 1048576 bytes pass, 1048577 are refused.
    if (!info.isFile() || info.size() > MaxImportBytes) {
        throw core::InvalidDataException(QStringLiteral("The settings file is missing or too large."));
    }
    ThrowIfStopped(stop);
    const QString text = co_await core::RunOnPool([path] { return ReadText(path); });
    // The last point where a stop takes effect; parsing and saving then run without another check.
    ThrowIfStopped(stop);
    const AppSettings settings = Deserialize(text);
    Save(settings);
    co_return settings;
}

AppSettings SettingsService::Deserialize(const QString &json)
{
    core::Json document = ParseMigrated(json);
    // Strict, unlike Load: one mistyped value fails the document, and ImportAsync then never gets
    // as far as Save.
    return AsInvalidSettings([&] { return SettingsDocument::FromJson(document).Normalize(); });
}

QString SettingsService::Serialize(const AppSettings &settings)
{
    return StoredJson::Write(SettingsDocument::ToJson(settings));
}

} // namespace quorin::storage
