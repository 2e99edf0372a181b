/*
 * Brings a settings record into valid form and renders it as text. Normalize works on a copy and
 * repairs it field by field: numbers are clamped, strings trimmed, and an unknown theme or
 * malformed colour falls back to its default. The theme table serves both as the list of names and
 * as the bound for what counts as a known theme, so ThemeName and Normalize agree on it.
 */
#include "platform/core/settings/AppSettings.h"

#include <QStringList>
#include <QThread>

#include <algorithm>
#include <array>

namespace quorin::core::settings {

namespace {

// Indexed by the enumerator's value, so the order must follow ThemePreference. A new theme needs
// an entry here too, or IsDefinedTheme rejects it and Normalize turns it back into System.
constexpr std::array<const char *, 9> themeNames{
    "System", "Light", "Dark", "HighContrast", "Nord", "SolarizedLight", "SolarizedDark", "Midnight", "Paper"};

bool IsDefinedTheme(ThemePreference theme)
{
    const auto value = static_cast<qint32>(theme);
    // With nine names, 8 (Paper) passes, while 9 and -1 do not.
    return value >= 0 && value < static_cast<qint32>(themeNames.size());
}

QString Trimmed(const QString &value)
{
    const QString trimmed = value.trimmed();
    // A null string becomes an empty, non-null one, the same form as the field defaults.
    return trimmed.isNull() ? QStringLiteral("") : trimmed;
}

QString Flag(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

QString ThemeName(ThemePreference theme)
{
    if (!IsDefinedTheme(theme)) {
        return QString::number(static_cast<qint32>(theme));
    }
    return QString::fromLatin1(themeNames.at(static_cast<std::size_t>(theme)));
}

qint32 AppSettings::EffectiveMaxConcurrentJobs() const
{
    return EffectiveMaxConcurrentJobs(QThread::idealThreadCount());
}

// A positive setting is returned as it is, without the upper limit that Normalize applies.
// Automatic on 8 processors gives 4; on 1 processor the half is 0 and is raised to 1.
qint32 AppSettings::EffectiveMaxConcurrentJobs(int logicalProcessors) const
{
    if (MaxConcurrentJobs > 0) {
        return MaxConcurrentJobs;
    }
    return std::max(1, logicalProcessors / 2);
}

AppSettings AppSettings::Normalize() const
{
    AppSettings copy = *this;
    copy.SchemaVersion = CurrentSchemaVersion;
    copy.Theme = IsDefinedTheme(Theme) ? Theme : ThemePreference::System;
    copy.Language = Trimmed(Language);
    copy.DefaultOutputFolder = Trimmed(DefaultOutputFolder);
    // A negative count becomes 0, which means automatic, and 100 becomes 64.
    copy.MaxConcurrentJobs = std::clamp(MaxConcurrentJobs, 0, MaxConcurrentJobsLimit);
    copy.RecentItemsLimit = std::clamp(RecentItemsLimit, 0, RecentItemsLimitMaximum);
    // Only a null pointer is replaced. An existing map stays the same object, because equality
    // compares the pointer.
    if (!copy.ShortcutOverrides) {
        copy.ShortcutOverrides = std::make_shared<const ShortcutMap>();
    }
    // Unlike the texts above, the colour is not trimmed: "#a1b2c3" becomes "#A1B2C3", but the same
    // text with a leading space is dropped.
    copy.AccentColor = IsHexColor(AccentColor) ? AccentColor.toUpper() : QStringLiteral("");
    copy.SensitiveClipboardClearSeconds
        = std::clamp(SensitiveClipboardClearSeconds, 0, SensitiveClipboardClearSecondsMaximum);
    copy.WorkerMemoryLimitMegabytes = std::clamp(
        WorkerMemoryLimitMegabytes, WorkerMemoryLimitMegabytesMinimum, WorkerMemoryLimitMegabytesMaximum);
    return copy;
}

bool AppSettings::IsHexColor(const QString &value)
{
    // The length is tested first, since front() must not be called on an empty string.
    if (value.size() != 7 || value.front() != QLatin1Char('#')) {
        return false;
    }
    return std::all_of(value.begin() + 1, value.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    });
}

// The overrides appear only as a count, and a null map counts as 0, so a record that was not
// normalised can be printed too.
QString AppSettings::ToString() const
{
    const QStringList fields{
        QStringLiteral("SchemaVersion = %1").arg(SchemaVersion),
        QStringLiteral("Theme = %1").arg(ThemeName(Theme)),
        QStringLiteral("Language = %1").arg(Language),
        QStringLiteral("DefaultOutputFolder = %1").arg(DefaultOutputFolder),
        QStringLiteral("MaxConcurrentJobs = %1").arg(MaxConcurrentJobs),
        QStringLiteral("ShowNotifications = %1").arg(Flag(ShowNotifications)),
        QStringLiteral("RestoreWorkspace = %1").arg(Flag(RestoreWorkspace)),
        QStringLiteral("RecentItemsLimit = %1").arg(RecentItemsLimit),
        QStringLiteral("HardwareAcceleration = %1").arg(Flag(HardwareAcceleration)),
        QStringLiteral("AccentColor = %1").arg(AccentColor),
        QStringLiteral("SensitiveClipboardClearSeconds = %1").arg(SensitiveClipboardClearSeconds),
        QStringLiteral("WorkerMemoryLimitMegabytes = %1").arg(WorkerMemoryLimitMegabytes),
        QStringLiteral("ShortcutOverrides = %1 entries").arg(ShortcutOverrides ? ShortcutOverrides->size() : 0),
        QStringLiteral("EffectiveMaxConcurrentJobs = %1").arg(EffectiveMaxConcurrentJobs()),
    };
    return QStringLiteral("AppSettings { %1 }").arg(fields.join(QStringLiteral(", ")));
}

} // namespace quorin::core::settings
