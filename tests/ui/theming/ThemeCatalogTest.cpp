/*
 * Checks the table of themes: its order, its lookups by preference and by variant, how its records
 * compare, and what registering it adds to the application resources. The lookup tests work on the
 * static catalog alone. The registration test uses empty resources without design tokens, then
 * requests one named variant after another and counts the keys that resolve.
 */
#include "platform/core/Errors.h"
#include "tests/ui/theming/ThemeFixture.h"
#include "ui/theming/ResourceDictionary.h"
#include "ui/theming/ThemeManager.h"
#include "ui/theming/ThemeVariant.h"

#include <gtest/gtest.h>

using namespace quorin::ui::theming;

namespace {

TEST(ThemeCatalogTest, ListsNineThemesInIdOrderWithParsablePreviews)
{
    const auto &all = ThemeCatalog::All();
    ASSERT_EQ(all.size(), 9);
    for (int i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].NameKey.toStdString());
        // An entry's index equals its enum value, so inserting a theme in the middle shifts both
        // together. The fixed indexes further down rely on this.
        EXPECT_EQ(static_cast<int>(all[i].Id), i);
        const ThemePreview &p = all[i].Preview;
        for (const QString &colour : {p.Window, p.Sidebar, p.Surface, p.Text, p.SecondaryText, p.Accent}) {
            EXPECT_TRUE(ParseColor(colour).has_value()) << colour.toStdString();
        }
        // Entries 0 to 3 are the base themes and 4 to 8 the five named ones. Colors is followed
        // for named themes alone, inside this check.
        EXPECT_EQ(all[i].IsNamed(), i >= 4);
        if (all[i].IsNamed()) {
            EXPECT_EQ(all[i].Colors->size(), 33u);
        }
    }
    EXPECT_EQ(all[3].NameKey, QStringLiteral("theme.highContrast"));
    EXPECT_EQ(all[5].NameKey, QStringLiteral("theme.solarizedLight"));
    EXPECT_EQ(ThemeCatalog::AccentPresets().size(), 10);
    EXPECT_EQ(ThemeCatalog::AccentPresets().first(), QStringLiteral("#2F6FEB"));
    EXPECT_EQ(ThemeCatalog::AccentPresets().last(), QStringLiteral("#6E7781"));
}

TEST(ThemeCatalogTest, GetAndForVariant)
{
    // 42 is outside the nine themes; Get falls back to System for it and does not index past the
    // end.
    EXPECT_EQ(ThemeCatalog::Get(static_cast<ThemePreference>(42)).Id, ThemePreference::System);
    EXPECT_EQ(ThemeCatalog::Get(ThemePreference::Paper).Accent, QStringLiteral("#9C5414"));

    EXPECT_EQ(ThemeCatalog::ForVariant(nullptr), nullptr);
    EXPECT_EQ(ThemeCatalog::ForVariant(&ThemeVariant::Light()), nullptr);
    EXPECT_EQ(ThemeCatalog::ForVariant(&ThemeVariant::Dark()), nullptr);
    EXPECT_EQ(ThemeCatalog::ForVariant(&ThemeManager::HighContrast()), nullptr);
    EXPECT_EQ(ThemeCatalog::ForVariant(&ThemeCatalog::MidnightVariant())->Id, ThemePreference::Midnight);
    // A separate object with the same key finds the same theme, so ForVariant compares keys and
    // not addresses.
    const ThemeVariant sameKey(QStringLiteral("Midnight"), nullptr);
    EXPECT_EQ(ThemeCatalog::ForVariant(&sameKey)->Id, ThemePreference::Midnight);
}

TEST(ThemeCatalogTest, RecordsCompareByValueExceptTheColourTable)
{
    const ThemePreview preview = ThemeCatalog::Get(ThemePreference::Nord).Preview;
    EXPECT_EQ(preview, ThemeCatalog::Get(ThemePreference::Nord).Preview);
    EXPECT_EQ(preview.ToString(),
              QStringLiteral("ThemePreview { Window = #242933, Sidebar = #272C36, Surface = #323946, Text = #ECEFF4, "
                             "SecondaryText = #A7B1C2, Accent = #5E81AC }"));

    // The copy shares the colour table's pointer with the catalog, which is why it is equal at
    // first and stops being equal once the table is replaced.
    QuorinThemeDefinition copy = ThemeCatalog::Get(ThemePreference::Nord);
    EXPECT_EQ(copy, ThemeCatalog::Get(ThemePreference::Nord));
    copy.Colors = std::make_shared<const ColorTable>(*copy.Colors); // equal content, another table
    EXPECT_FALSE(copy == ThemeCatalog::Get(ThemePreference::Nord));
    // Light has no accent of its own, so nothing is printed between "Accent = " and the next
    // comma.
    EXPECT_TRUE(ThemeCatalog::Get(ThemePreference::Light).ToString().startsWith(
        QStringLiteral("QuorinThemeDefinition { Id = Light, NameKey = theme.light, Variant = Light, IsDark = False, Accent = , ")));
}

TEST(ThemeCatalogTest, RegisterAddsFortyKeysPerNamedTheme)
{
    ThemeResources app;
    EXPECT_THROW(ThemeCatalog::Register(nullptr), quorin::core::ArgumentNullException);
    ThemeCatalog::Register(&app);
    ThemeCatalog::Register(&app); // a second registration replaces, never duplicates
    // Without the design tokens below, what resolves under a named variant is that theme's own dictionary.
    for (const QuorinThemeDefinition &theme : ThemeCatalog::All()) {
        if (!theme.IsNamed()) {
            continue;
        }
        SCOPED_TRACE(theme.Variant->Key().toStdString());
        // Lookup answers for the requested variant, so this has to come before the count.
        app.SetRequestedVariant(*theme.Variant);
        int resolved = 0;
        for (const QString &key : app.AllKeys()) {
            // AllKeys may list keys that the current variant does not define, so a key counts when
            // it resolves. The total of 40 exceeds the 33 colours of a theme's table, so at least
            // seven resources come from elsewhere than one table entry each.
            resolved += app.Lookup(key).isValid() ? 1 : 0;
        }
        EXPECT_EQ(resolved, 40);
    }
}

} // namespace
