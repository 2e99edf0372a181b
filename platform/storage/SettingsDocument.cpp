/*
 * Converts AppSettings to and from a JSON object. Both readers go through Read, which starts from
 * the default settings and overwrites a field only when its key is present and converts; they
 * differ only in what a bad value does. Neither reader calls Migrate, so an unversioned document
 * has to pass through it first, or its old concurrency value is ignored. A new setting needs a
 * line in both Read and ToJson.
 */
#include "platform/storage/SettingsDocument.h"

#include "platform/core/Errors.h"

#include <functional>
#include <limits>

namespace quorin::storage::SettingsDocument {

namespace {

using core::Json;
using core::settings::AppSettings;
using core::settings::ThemePreference;

// Builds the one exception type that ReadKey catches; a converter that throws another type would
// abort even the lenient reader.
core::FormatException Mistyped(const char *key, const char *expected)
{
    return core::FormatException(
        QStringLiteral("The value of \"%1\" must be %2.").arg(QLatin1String(key), QLatin1String(expected)));
}

// Lowers the first letter only: "DarkBlue" becomes "darkBlue", and an empty text stays empty.
QString CamelCase(const QString &name)
{
    return name.left(1).toLower() + name.mid(1);
}

// The JSON library holds non-negative parsed numbers as unsigned, so both forms are range-checked.
// 3000000000 exceeds 2147483647 and is refused, -5 passes through the signed branch, and 4.0 is
// refused because it is a floating-point value.
qint32 ToInt32(const Json &value, const char *key)
{
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= std::numeric_limits<qint32>::max()) {
        return static_cast<qint32>(value.get<std::uint64_t>());
    }
    // is_number_integer is also true for unsigned values; leaving them out keeps a huge one from
    // wrapping when read as signed.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        const auto number = value.get<std::int64_t>();
        if (number >= std::numeric_limits<qint32>::min() && number <= std::numeric_limits<qint32>::max()) {
            return static_cast<qint32>(number);
        }
    }
    throw Mistyped(key, "a whole number");
}

// Accepts a name or a number. Names match in any letter case, which lets the form written by
// ToJson be read back.
ThemePreference ToTheme(const Json &value)
{
    if (value.is_string()) {
        const QString text = value.get<QString>();
        // Relies on the themes being numbered from 0 without gaps and on Paper being the last; a
        // theme added after it would not be found by name.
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

// One entry that is not a text rejects the whole object, so the field keeps its default rather
// than a partly filled map.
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

// What to do with a value that cannot be read: nothing given means the whole document fails.
using OnUnreadable = std::function<void(const char *key)>;

// Reads one key when the document has it; a missing key keeps the record's default.
template<typename Reader>
void ReadKey(const Json &document, const char *key, const OnUnreadable &onUnreadable, Reader read)
{
    // For a document that is not an object, find also gives end(), so every setting keeps its
    // default.
    const auto found = document.find(key);
    if (found == document.end()) {
        return;
    }
    try {
        // The reader assigns its field only after the conversion succeeded, so a value that throws
        // leaves the default untouched.
        read(*found);
    } catch (const core::FormatException &) {
        if (!onUnreadable) {
            throw;
        }
        onUnreadable(key);
    }
}

bool ToBool(const Json &value, const char *key)
{
    if (!value.is_boolean()) {
        throw Mistyped(key, "true or false");
    }
    return value.get<bool>();
}

// Null reads as an empty text here, whereas null for a number or a flag is an error.
QString ToText(const Json &value, const char *key)
{
    if (!value.is_string() && !value.is_null()) {
        throw Mistyped(key, "a text");
    }
    return value.is_null() ? QString() : value.get<QString>();
}

// Keys not listed here are ignored. With "maxConcurrentJobs": "four", an empty onUnreadable lets
// the exception out; otherwise the key is reported, the default stays and reading goes on.
AppSettings Read(const Json &document, const OnUnreadable &onUnreadable)
{
    AppSettings settings;
    const auto number = [&](const char *key, qint32 &field) {
        ReadKey(document, key, onUnreadable, [&](const Json &value) { field = ToInt32(value, key); });
    };
    const auto flag = [&](const char *key, bool &field) {
        ReadKey(document, key, onUnreadable, [&](const Json &value) { field = ToBool(value, key); });
    };
    const auto text = [&](const char *key, QString &field) {
        ReadKey(document, key, onUnreadable, [&](const Json &value) { field = ToText(value, key); });
    };
    number("schemaVersion", settings.SchemaVersion);
    ReadKey(document, "theme", onUnreadable, [&](const Json &value) { settings.Theme = ToTheme(value); });
    text("language", settings.Language);
    text("defaultOutputFolder", settings.DefaultOutputFolder);
    number("maxConcurrentJobs", settings.MaxConcurrentJobs);
    flag("showNotifications", settings.ShowNotifications);
    flag("restoreWorkspace", settings.RestoreWorkspace);
    number("recentItemsLimit", settings.RecentItemsLimit);
    flag("hardwareAcceleration", settings.HardwareAcceleration);
    text("accentColor", settings.AccentColor);
    number("sensitiveClipboardClearSeconds", settings.SensitiveClipboardClearSeconds);
    number("workerMemoryLimitMegabytes", settings.WorkerMemoryLimitMegabytes);
    ReadKey(document, "shortcutOverrides", onUnreadable,
        [&](const Json &value) { settings.ShortcutOverrides = ToShortcuts(value); });
    return settings;
}

} // namespace

Json ToJson(const AppSettings &settings)
{
    // Starts as an empty object, so a missing shortcut map is written as {} and not as null.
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
    document["workerMemoryLimitMegabytes"] = settings.WorkerMemoryLimitMegabytes;
    document["shortcutOverrides"] = std::move(shortcuts);
    // Derived from the other settings and written for readers of the document; Read does not take
    // it back.
    document["effectiveMaxConcurrentJobs"] = settings.EffectiveMaxConcurrentJobs();
    return document;
}

AppSettings FromJson(const Json &document)
{
    return Read(document, {});
}

PartialSettings FromJsonKeepingReadable(const Json &document)
{
    PartialSettings result;
    // The callback swallows the error after noting the key, so the list follows the order in which
    // Read visits the keys.
    result.Settings = Read(document, [&result](const char *key) { result.UnreadableKeys.append(QLatin1String(key)); });
    return result;
}

// Turns {"concurrency": 4} into {"maxConcurrentJobs": 4, "schemaVersion": 1}. A document at
// version 1 or above is left alone, and a mistyped version throws before anything changes.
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
        // A value already stored under the new key wins; the old one is then simply dropped. The
        // copied value is not checked here, as Read does that.
        if (current == document.end() || current->is_null()) {
            Json copied = *concurrency; // copied first: inserting a key may move the members
            document["maxConcurrentJobs"] = std::move(copied);
        }
    }
    document.erase("concurrency");
    document["schemaVersion"] = 1;
}

} // namespace quorin::storage::SettingsDocument
