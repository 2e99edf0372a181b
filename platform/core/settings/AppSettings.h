#pragma once

#include <QString>

#include <map>
#include <memory>

namespace quorin::core::settings {

enum class ThemePreference : qint32 {
    System = 0,
    Light = 1,
    Dark = 2,
    HighContrast = 3,
    Nord = 4,
    SolarizedLight = 5,
    SolarizedDark = 6,
    Midnight = 7,
    Paper = 8,
};

// Command identifier to the user's shortcut text. Shared between copies of a record and never changed once built:
// equality of AppSettings compares the map object, not its content.
using ShortcutMap = std::map<QString, QString>;

// The user's preferences. A value: change a copy and save it through the settings service, which normalises it on every
// load and save.
struct AppSettings {
    static constexpr qint32 CurrentSchemaVersion = 1;
    static constexpr qint32 MaxConcurrentJobsLimit = 64;
    static constexpr qint32 RecentItemsLimitMaximum = 200;
    static constexpr qint32 SensitiveClipboardClearSecondsMaximum = 600;
    static constexpr qint32 WorkerMemoryLimitMegabytesMinimum = 256;
    static constexpr qint32 WorkerMemoryLimitMegabytesMaximum = 65536;

    qint32 SchemaVersion = CurrentSchemaVersion;
    ThemePreference Theme = ThemePreference::System;
    QString Language = QStringLiteral(""); // empty: the system's language
    QString DefaultOutputFolder = QStringLiteral(""); // empty: none chosen
    qint32 MaxConcurrentJobs = 0; // 0: automatic
    bool ShowNotifications = true;
    bool RestoreWorkspace = true;
    qint32 RecentItemsLimit = 20;
    bool HardwareAcceleration = true;
    QString AccentColor = QStringLiteral(""); // "#RRGGBB" in upper case, or empty
    qint32 SensitiveClipboardClearSeconds = 30; // 0: never clear
    // The most memory one document worker process may take; a document that needs more ends its own worker.
    qint32 WorkerMemoryLimitMegabytes = 2048;
    std::shared_ptr<const ShortcutMap> ShortcutOverrides = std::make_shared<const ShortcutMap>();

    // MaxConcurrentJobs when above 0, else half the logical processors, at least 1.
    [[nodiscard]] qint32 EffectiveMaxConcurrentJobs() const;
    [[nodiscard]] qint32 EffectiveMaxConcurrentJobs(int logicalProcessors) const;

    // A copy with every field brought into its valid range; the receiver is unchanged and the override map is kept as
    // the same object.
    [[nodiscard]] AppSettings Normalize() const;

    // True for "#" followed by exactly six hexadecimal digits of either case; nothing is trimmed.
    [[nodiscard]] static bool IsHexColor(const QString &value);

    // The record's text form for diagnostics.
    [[nodiscard]] QString ToString() const;

    // Every stored field compares by value except ShortcutOverrides, which compares by identity: a copy that keeps the
    // same map stays equal, so a page saves only when something really changed.
    friend bool operator==(const AppSettings &, const AppSettings &) = default;
};

// The member name of a theme ("HighContrast"), or its number when it names no member.
[[nodiscard]] QString ThemeName(ThemePreference theme);

} // namespace quorin::core::settings
