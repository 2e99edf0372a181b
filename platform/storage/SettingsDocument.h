#pragma once

#include "platform/core/Json.h"
#include "platform/core/settings/AppSettings.h"

#include <QStringList>

namespace quorin::storage::SettingsDocument {

// The JSON form of the settings: every field in record order with camel-case keys, the theme as its camel-case member
// name, and the computed "effectiveMaxConcurrentJobs" for readers of an export.
[[nodiscard]] core::Json ToJson(const core::settings::AppSettings &settings);

// Reads the settings strictly: numbers must be JSON integers that fit 32 bits, flags JSON booleans, texts strings or
// null; the theme is a member name (any letter case) or an integer. Unknown keys and "effectiveMaxConcurrentJobs" are
// ignored; a missing key keeps the default. Throws FormatException for a mistyped value. The result is not normalised.
[[nodiscard]] core::settings::AppSettings FromJson(const core::Json &document);

// A stored document read value by value: what could be read, and the keys whose values could not.
struct PartialSettings {
    core::settings::AppSettings Settings;
    QStringList UnreadableKeys;
};

// Reads like FromJson, but a value that cannot be read (a theme a newer version added, say) keeps its default and
// its key is listed, so that one value the program does not know never costs the user every other setting.
[[nodiscard]] PartialSettings FromJsonKeepingReadable(const core::Json &document);

// Upgrades a schema-0 document in place: "concurrency" becomes "maxConcurrentJobs" unless that is already given, and
// "schemaVersion" becomes 1. A document of schema 1 or later is left unchanged.
void Migrate(core::Json &document);

} // namespace quorin::storage::SettingsDocument
