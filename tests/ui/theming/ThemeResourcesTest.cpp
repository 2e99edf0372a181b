/*
 * Checks which value a resource key gives under each theme, and the shape of the design tokens
 * behind it. The parameterised test follows a lookup through the whole chain: a named theme's own
 * dictionary, the base theme it inherits from, then the tokens. The remaining tests build a token
 * dictionary directly and check its counts, a few typed values, the identity of deferred entries
 * and the refusal of duplicate keys.
 */
#include "tests/ui/theming/ThemeFixture.h"
#include "ui/theming/ResourceDictionary.h"
#include "platform/core/Errors.h"
#include "ui/theming/ThemeManager.h"
#include "ui/theming/ThemeVariant.h"

#include <QMarginsF>

#include <gtest/gtest.h>

using namespace quorin::ui::theming;
using vellix::testing::ColorAt;
using vellix::testing::MakeThemeResources;

namespace {

// One key looked up under one theme. Name also becomes part of the test's name, so it has to be
// unique and made of letters, digits or underscores.
struct ResolveCase {
    const char *Name;
    ThemePreference Theme;
    bool SystemDark;
    const char *Key;
    const char *Expected; // "(none)" when no dictionary defines the key under that theme
};

// GoogleTest finds this through the parameter's namespace and prints the case by name; without it
// a failure would show the raw bytes of the struct.
void PrintTo(const ResolveCase &c, std::ostream *out)
{
    *out << c.Name;
}

class ResolvedBrushTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolvedBrushTest, ResolvesThroughThemeInheritanceAndTokens)
{
    const ResolveCase &c = GetParam();
    const auto app = MakeThemeResources();
    // Replaces the light preference set by MakeThemeResources. Just the System theme may follow
    // it, which is why LightWindow runs on a dark desktop and DarkWindow on a light one.
    app->SetSystemPrefersDark(c.SystemDark);
    ThemeManager::Apply(app.get(), c.Theme);
    EXPECT_EQ(ColorAt(*app, QString::fromLatin1(c.Key)), QString::fromLatin1(c.Expected));
}

// The cases take one key from each step of the chain. Nord's surface comes from its own table, its
// control brush is derived from another entry of that table, and its blue tone is inherited from
// Dark. Its translucent chrome is the sidebar colour #272C36 with alpha 0x80 in front.
// ComboBoxBackground is defined for Light and not for Dark, so under Dark it gives "(none)" and
// does not borrow the light value.
INSTANTIATE_TEST_SUITE_P(
    Themes, ResolvedBrushTest,
    ::testing::Values(
        ResolveCase{"LightWindow", ThemePreference::Light, true, "Quorin.WindowBrush", "#F3F4F7"},
        ResolveCase{"DarkWindow", ThemePreference::Dark, false, "Quorin.WindowBrush", "#101216"},
        ResolveCase{"SystemFollowsLightDesktop", ThemePreference::System, false, "Quorin.SurfaceBrush", "#FFFFFF"},
        ResolveCase{"SystemFollowsDarkDesktop", ThemePreference::System, true, "Quorin.SurfaceBrush", "#1D2026"},
        ResolveCase{"LightComboBoxIsAToken", ThemePreference::Light, false, "ComboBoxBackground", "#FFFFFF"},
        ResolveCase{"DarkComboBoxIsNotAToken", ThemePreference::Dark, false, "ComboBoxBackground", "(none)"},
        ResolveCase{"HighContrastMenuHoverFromDark", ThemePreference::HighContrast, false,
                    "MenuFlyoutItemBackgroundPointerOver", "#2F343D"},
        ResolveCase{"HighContrastToneIsWhite", ThemePreference::HighContrast, false, "Quorin.Tone.PurpleBrush", "#FFFFFF"},
        ResolveCase{"HighContrastHover", ThemePreference::HighContrast, false, "Quorin.HoverBrush", "#33FFFF00"},
        ResolveCase{"NordSurfaceFromItsTable", ThemePreference::Nord, false, "Quorin.SurfaceBrush", "#323946"},
        ResolveCase{"NordControlDerivedFromSurfaceAlt", ThemePreference::Nord, false, "Quorin.ControlBrush", "#3B4252"},
        ResolveCase{"NordToneFromDark", ThemePreference::Nord, false, "Quorin.Tone.BlueBrush", "#60A5FA"},
        ResolveCase{"NordTranslucentChrome", ThemePreference::Nord, false, "Quorin.ChromeTranslucentBrush", "#80272C36"},
        ResolveCase{"PaperControlHoverFromSurfaceAlt", ThemePreference::Paper, true, "Quorin.ControlHoverBrush", "#F3ECDD"},
        ResolveCase{"PaperMenuHoverFromSurfaceAlt", ThemePreference::Paper, true, "MenuFlyoutItemBackgroundPointerOver",
                    "#F3ECDD"},
        ResolveCase{"PaperToneFromLight", ThemePreference::Paper, true, "Quorin.Tone.BlueBrush", "#2563EB"},
        ResolveCase{"SolarizedLightScrimFromLight", ThemePreference::SolarizedLight, true, "Quorin.ScrimBrush",
                    "#4D0B0E13"},
        ResolveCase{"MidnightMenuFromSurfaceAlt", ThemePreference::Midnight, false, "Quorin.MenuBrush", "#161923"},
        ResolveCase{"SolarizedDarkPressedControl", ThemePreference::SolarizedDark, false, "Quorin.ControlPressedBrush",
                    "#1A5260"},
        ResolveCase{"AccentDefaultBeforeApplyAccent", ThemePreference::Light, false, "Quorin.AccentSubtleBrush",
                    "#1F2F6FEB"}),
    [](const ::testing::TestParamInfo<ResolveCase> &info) { return std::string(info.param.Name); });

TEST(DesignTokensTest, DictionaryShapeAndSharedValues)
{
    const auto tokens = DesignTokens::Build();
    // Count leaves out the entries of the theme dictionaries: 72 + 67 + 63 = 202 would already be
    // more than 142. A token added for one theme therefore changes that theme's number below.
    EXPECT_EQ(tokens->Count(), 142);
    EXPECT_EQ(tokens->FindThemeDictionary(QStringLiteral("Light"))->Count(), 72);
    EXPECT_EQ(tokens->FindThemeDictionary(QStringLiteral("Dark"))->Count(), 67);
    EXPECT_EQ(tokens->FindThemeDictionary(QStringLiteral("HighContrast"))->Count(), 63);

    // These keys do not depend on the theme, so they resolve with no variant given.
    EXPECT_EQ(tokens->Lookup(QStringLiteral("Quorin.SidebarWidth"), nullptr).toDouble(), 228);
    EXPECT_EQ(tokens->Lookup(QStringLiteral("Quorin.CardPadding"), nullptr).value<QMarginsF>(), QMarginsF(18, 14, 18, 14));
    EXPECT_EQ(tokens->Lookup(QStringLiteral("Quorin.UiFont"), nullptr).value<FontFamily>().Stack,
              QString::fromLatin1(DesignTokens::DefaultUiFont));

    // Shadows differ by theme and need a variant. Light has a single faint one, with alpha 0x14,
    // and high contrast has none.
    const auto light = tokens->Lookup(QStringLiteral("Quorin.ControlShadow"), &ThemeVariant::Light()).value<BoxShadows>();
    ASSERT_EQ(light.Items.size(), 1);
    EXPECT_EQ(light.Items[0].OffsetY, 1);
    EXPECT_EQ(light.Items[0].Blur, 2);
    EXPECT_EQ(ColorText(light.Items[0].Color), QStringLiteral("#1414171C"));
    EXPECT_TRUE(tokens->Lookup(QStringLiteral("Quorin.ControlShadow"), &ThemeManager::HighContrast())
                    .value<BoxShadows>()
                    .Items.isEmpty());
}

TEST(DesignTokensTest, DeferredEntriesYieldTheSameObjectEveryTime)
{
    const auto tokens = DesignTokens::Build();
    const QVariant first = tokens->Lookup(QStringLiteral("Icon.Menu"), nullptr);
    // Without this check two failed lookups would compare equal as null.
    ASSERT_NE(first.value<QObject *>(), nullptr);
    // Identity matters because tones are found by icon object: an icon created anew on each lookup
    // would lose its tone.
    EXPECT_EQ(first.value<QObject *>(), tokens->Lookup(QStringLiteral("Icon.Menu"), nullptr).value<QObject *>());
    EXPECT_FALSE(tokens->Lookup(QStringLiteral("Icon.NoSuchIcon"), nullptr).isValid());
}

TEST(DesignTokensTest, AddingAnExistingKeyFails)
{
    ResourceDictionary dictionary;
    dictionary.Add(QStringLiteral("Quorin.Space1"), 4.0);
    // The value is the same as before, so it is the repeated key alone that is refused.
    EXPECT_THROW(dictionary.Add(QStringLiteral("Quorin.Space1"), 4.0), quorin::core::ArgumentException);
}

} // namespace
