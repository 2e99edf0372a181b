#include "platform/storage/SettingsDocument.h"

#include "platform/core/Errors.h"

#include <limits>

namespace quorin::storage::SettingsDocument {

namespace {

using core::Json;
using core::settings::AppSettings;
using core::settings::ThemePreference;

core::FormatException Mistyped(const char *key, const char *expected)
{
    return core::FormatException(
        QStringLiteral("The value of \"%1\" must be %2.").arg(QLatin1String(key), QLatin1String(expected)));
}

QString CamelCase(const QString &name)
{
    return name.left(1).toLower() + name.mid(1);
}

qint32 ToInt32(const Json &value, const char *key)
{
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= std::numeric_limits<qint32>::max()) {
        return static_cast<qint32>(value.get<std::uint64_t>());
    }
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        const auto number = value.get<std::int64_t>();
        if (number >= std::numeric_limits<qint32>::min() && number <= std::numeric_limits<qint32>::max()) {
            return static_cast<qint32>(number);
        }
    }
    throw Mistyped(key, "a whole number");
}

ThemePreference ToTheme(const Json &value)
{
    if (value.is_string()) {
        const QString text = value.get<QString>();
        for (qint32 member = 0; member <= static_cast<qint32>(ThemePreference::Paper); ++member) {
            const auto theme = static_cast<ThemePreference>(member);
            if (text.compare(core::settings::ThemeName(theme), Qt::CaseInsensitive) == 0) {
                return theme;
            }
        }
        throw Mistyped("theme", "a theme name");
    }
    return static_cast<ThemePreference>(ToInt32(value, "theme"));
}

std::shared_ptr<const core::settings::ShortcutMap> ToShortcuts(const Json &value)
{
    if (value.is_null()) {
        return nullptr; // normalisation gives an empty map
    }
    if (!value.is_object()) {
        throw Mistyped("shortcutOverrides", "an object");
    }
    core::settings::ShortcutMap map;
    for (const auto &[key, shortcut] : value.items()) {
        if (!shortcut.is_string()) {
            throw Mistyped("shortcutOverrides", "an object of texts");
        }
        map.insert_or_assign(QString::fromStdString(key), shortcut.get<QString>());
    }
    return std::make_shared<const core::settings::ShortcutMap>(std::move(map));
}

// Reads one key when the document has it; a missing key keeps the record's default.
template<typename Read>
void ReadKey(const Json &document, const char *key, Read read)
{
    const auto found = document.find(key);
    if (found != document.end()) {
        read(*found);
    }
}

void ReadInt(const Json &document, const char *key, qint32 &field)
{
    ReadKey(document, key, [&](const Json &value) { field = ToInt32(value, key); });
}

void ReadBool(const Json &document, const char *key, bool &field)
{
    ReadKey(document, key, [&](const Json &value) {
        if (!value.is_boolean()) {
            throw Mistyped(key, "true or false");
        }
        field = value.get<bool>();
    });
}

void ReadText(const Json &document, const char *key, QString &field)
{
    ReadKey(document, key, [&](const Json &value) {
        if (!value.is_string() && !value.is_null()) {
            throw Mistyped(key, "a text");
        }
        field = value.is_null() ? QString() : value.get<QString>();
    });
}

} // namespace

Json ToJson(const AppSettings &settings)
{
    Json shortcuts = Json::object();
    if (settings.ShortcutOverrides) {
        for (const auto &[command, shortcut] : *settings.ShortcutOverrides) {
            shortcuts[command.toStdString()] = shortcut;
        }
    }
    Json document = Json::object();
    document["schemaVersion"] = settings.SchemaVersion;
    document["theme"] = CamelCase(core::settings::ThemeName(settings.Theme));
    document["language"] = settings.Language;
    document["defaultOutputFolder"] = settings.DefaultOutputFolder;
    document["maxConcurrentJobs"] = settings.MaxConcurrentJobs;
    document["showNotifications"] = settings.ShowNotifications;
    document["restoreWorkspace"] = settings.RestoreWorkspace;
    document["recentItemsLimit"] = settings.RecentItemsLimit;
    document["hardwareAcceleration"] = settings.HardwareAcceleration;
    document["accentColor"] = settings.AccentColor;
    document["sensitiveClipboardClearSeconds"] = settings.SensitiveClipboardClearSeconds;
    document["shortcutOverrides"] = std::move(shortcuts);
    document["effectiveMaxConcurrentJobs"] = settings.EffectiveMaxConcurrentJobs();
    return document;
}

AppSettings FromJson(const Json &document)
{
    AppSettings settings;
    ReadInt(document, "schemaVersion", settings.SchemaVersion);
    ReadKey(document, "theme", [&](const Json &value) { settings.Theme = ToTheme(value); });
    ReadText(document, "language", settings.Language);
    ReadText(document, "defaultOutputFolder", settings.DefaultOutputFolder);
    ReadInt(document, "maxConcurrentJobs", settings.MaxConcurrentJobs);
    ReadBool(document, "showNotifications", settings.ShowNotifications);
    ReadBool(document, "restoreWorkspace", settings.RestoreWorkspace);
    ReadInt(document, "recentItemsLimit", settings.RecentItemsLimit);
    ReadBool(document, "hardwareAcceleration", settings.HardwareAcceleration);
    ReadText(document, "accentColor", settings.AccentColor);
    ReadInt(document, "sensitiveClipboardClearSeconds", settings.SensitiveClipboardClearSeconds);
    ReadKey(document, "shortcutOverrides", [&](const Json &value) { settings.ShortcutOverrides = ToShortcuts(value); });
    return settings;
}

void Migrate(Json &document)
{
    const auto version = document.find("schemaVersion");
    const bool unversioned = version == document.end() || version->is_null();
    if (!unversioned && ToInt32(*version, "schemaVersion") >= 1) {
        return;
    }
    const auto concurrency = document.find("concurrency");
    if (concurrency != document.end() && !concurrency->is_null()) {
        const auto current = document.find("maxConcurrentJobs");
        if (current == document.end() || current->is_null()) {
            Json copied = *concurrency; // copied first: inserting a key may move the members
            document["maxConcurrentJobs"] = std::move(copied);
        }
    }
    document.erase("concurrency");
    document["schemaVersion"] = 1;
}

} // namespace quorin::storage::SettingsDocument
