/*
 * Pins down how settings are normalised, compared and written as text. Normalize returns a
 * corrected copy and leaves its receiver alone, while equality takes the shortcut map by pointer.
 * The two depend on each other: settings that need no correction must come back holding the very
 * same map to count as unchanged.
 */
#include "platform/core/settings/AppSettings.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quorin::core::settings;

namespace {

TEST(AppSettingsTest, DefaultsNormaliseToThemselvesKeepingTheMap)
{
    const AppSettings defaults;
    const AppSettings normalized = defaults.Normalize();
    EXPECT_EQ(normalized, defaults);
    // A fresh map with equal content would make normalised settings look changed, so an existing
    // map has to be passed on, not rebuilt.
    EXPECT_EQ(normalized.ShortcutOverrides.get(), defaults.ShortcutOverrides.get());
}

TEST(AppSettingsTest, NormaliseBringsEveryFieldIntoRange)
{
    struct Case {
        const char *Name;
        std::function<void(AppSettings &)> Change;
        std::function<bool(const AppSettings &)> Expect;
    };
    // Numbers go to the nearest bound: 65 jobs become 64 and 16 megabytes become 256, while 4096
    // lies in range and stays. An unknown theme has no nearest value and falls back to System.
    // Blanks are treated differently by field: around a language they are trimmed, but before an
    // accent colour they cause the whole value to be dropped. A null language or map becomes an
    // empty one.
    const Case cases[] = {
        {"NegativeJobs", [](AppSettings &s) { s.MaxConcurrentJobs = -5; },
            [](const AppSettings &s) { return s.MaxConcurrentJobs == 0; }},
        {"TooManyJobs", [](AppSettings &s) { s.MaxConcurrentJobs = 65; },
            [](const AppSettings &s) { return s.MaxConcurrentJobs == 64; }},
        {"RecentLimit", [](AppSettings &s) { s.RecentItemsLimit = 500; },
            [](const AppSettings &s) { return s.RecentItemsLimit == 200; }},
        {"ClipboardBelow", [](AppSettings &s) { s.SensitiveClipboardClearSeconds = -1; },
            [](const AppSettings &s) { return s.SensitiveClipboardClearSeconds == 0; }},
        {"ClipboardAbove", [](AppSettings &s) { s.SensitiveClipboardClearSeconds = 3600; },
            [](const AppSettings &s) { return s.SensitiveClipboardClearSeconds == 600; }},
        {"WorkerMemoryBelow", [](AppSettings &s) { s.WorkerMemoryLimitMegabytes = 16; },
            [](const AppSettings &s) { return s.WorkerMemoryLimitMegabytes == 256; }},
        {"WorkerMemoryAbove", [](AppSettings &s) { s.WorkerMemoryLimitMegabytes = 1 << 20; },
            [](const AppSettings &s) { return s.WorkerMemoryLimitMegabytes == 65536; }},
        {"WorkerMemoryKept", [](AppSettings &s) { s.WorkerMemoryLimitMegabytes = 4096; },
            [](const AppSettings &s) { return s.WorkerMemoryLimitMegabytes == 4096; }},
        {"ThemeNine", [](AppSettings &s) { s.Theme = static_cast<ThemePreference>(9); },
            [](const AppSettings &s) { return s.Theme == ThemePreference::System; }},
        {"ThemeNegative", [](AppSettings &s) { s.Theme = static_cast<ThemePreference>(-1); },
            [](const AppSettings &s) { return s.Theme == ThemePreference::System; }},
        {"ThemeKept", [](AppSettings &s) { s.Theme = ThemePreference::Paper; },
            [](const AppSettings &s) { return s.Theme == ThemePreference::Paper; }},
        {"AccentUpperCased", [](AppSettings &s) { s.AccentColor = QStringLiteral("#abcdef"); },
            [](const AppSettings &s) { return s.AccentColor == QStringLiteral("#ABCDEF"); }},
        {"AccentWithBlankDropped", [](AppSettings &s) { s.AccentColor = QStringLiteral(" #abcdef"); },
            [](const AppSettings &s) { return s.AccentColor.isEmpty(); }},
        {"LanguageTrimmed", [](AppSettings &s) { s.Language = QStringLiteral("  de "); },
            [](const AppSettings &s) { return s.Language == QStringLiteral("de"); }},
        {"NullLanguage", [](AppSettings &s) { s.Language = QString(); },
            [](const AppSettings &s) { return !s.Language.isNull() && s.Language.isEmpty(); }},
        {"NullMap", [](AppSettings &s) { s.ShortcutOverrides = nullptr; },
            [](const AppSettings &s) { return s.ShortcutOverrides && s.ShortcutOverrides->empty(); }},
        {"Schema", [](AppSettings &s) { s.SchemaVersion = 0; },
            [](const AppSettings &s) { return s.SchemaVersion == 1; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        AppSettings settings;
        c.Change(settings);
        // Taken after the change, so the comparison would reveal Normalize writing to the object
        // it is called on.
        const AppSettings before = settings;
        EXPECT_TRUE(c.Expect(settings.Normalize()));
        EXPECT_EQ(settings, before); // the receiver is unchanged
    }
}

TEST(AppSettingsTest, HexColourNeedsHashAndSixDigits)
{
    EXPECT_TRUE(AppSettings::IsHexColor(QStringLiteral("#1a2B3c")));
    // These include a missing hash, five and seven digits, a letter past F and a leading blank,
    // which is not trimmed away first.
    for (const char *text : {"1A2B3C", "#1A2B3", "#1A2B3C4", "#12345G", " #1A2B3C", ""}) {
        EXPECT_FALSE(AppSettings::IsHexColor(QString::fromLatin1(text))) << text;
    }
}

TEST(AppSettingsTest, EffectiveJobCountFollowsProcessorsWhenAutomatic)
{
    AppSettings automatic;
    EXPECT_EQ(automatic.EffectiveMaxConcurrentJobs(8), 4);
    // The results fit half the processors, rounded down and raised to at least one: 8 gives 4, 3
    // gives 1, and 1 would give 0 but becomes 1.
    for (int processors : {1, 2, 3}) {
        EXPECT_EQ(automatic.EffectiveMaxConcurrentJobs(processors), 1) << processors;
    }
    AppSettings fixed;
    // An explicit count is taken as it is, even where it exceeds the processors: 3 jobs on 1
    // processor.
    fixed.MaxConcurrentJobs = 3;
    EXPECT_EQ(fixed.EffectiveMaxConcurrentJobs(1), 3);
    EXPECT_EQ(fixed.EffectiveMaxConcurrentJobs(64), 3);
}

TEST(AppSettingsTest, EqualityComparesTheMapByIdentity)
{
    const AppSettings original;
    // Copying the settings copies the pointer to the map, which is why an untouched copy stays
    // equal.
    AppSettings unchanged = original;
    EXPECT_EQ(unchanged, original);

    AppSettings themed = original;
    themed.Theme = ThemePreference::Dark;
    EXPECT_NE(themed, original);

    AppSettings sameContent = original;
    // The same entries in a new allocation: the pointers differ, so the settings do too. Code that
    // swaps in an equal map therefore registers as a change.
    sameContent.ShortcutOverrides = std::make_shared<const ShortcutMap>(*original.ShortcutOverrides);
    EXPECT_NE(sameContent, original);
}

TEST(AppSettingsTest, TextFormNamesEveryField)
{
    const QString text = AppSettings().ToString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("AppSettings { SchemaVersion = 1, Theme = System,")))
        << text.toStdString();
    // Only the label is looked for, since the number behind it can vary with the processor count.
    EXPECT_TRUE(text.contains(QStringLiteral("EffectiveMaxConcurrentJobs = "))) << text.toStdString();
}

} // namespace
