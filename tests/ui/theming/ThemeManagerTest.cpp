/*
 * Checks how an accent colour is chosen, turned into shades and written to the application
 * resources, and how the interface font follows the language. EffectiveAccent picks the accent
 * from settings, theme or product; ApplyAccent derives the brushes from it; ApplyAppearance sets
 * the variant and accent together. Most tests build their own resources and read the results back
 * as colour text. Applying a font also changes Qt's substitution table, which belongs to the whole
 * process and not to those resources.
 */
#include "platform/core/Errors.h"
#include "tests/ui/theming/ThemeFixture.h"
#include "ui/theming/ThemeManager.h"
#include "ui/theming/ThemeVariant.h"

#include <QFont>

#include <gtest/gtest.h>

using namespace quorin::ui::theming;
using vellix::testing::Appearance;
using vellix::testing::ColorAt;
using vellix::testing::MakeThemeResources;

namespace {

// One accent with the colours expected from it. Dark[i] and Light[i] belong to the resource keys
// numbered i + 1.
struct AccentCase {
    const char *Name;
    const char *Accent;
    const char *Dark[3];
    const char *Light[3];
    const char *OnAccent;
};

TEST(ThemeManagerTest, ApplyAccentWritesShadesSubtleAndOnAccent)
{
    // The three steps mix in 15, 30 and 45 percent of black or white. For the red channel of
    // #2F6FEB, which is 47, Dark1 is 47 * 0.85 = 39.95, rounded to 40 (0x28), and Light1 is 47 +
    // 208 * 0.15 = 78.2, rounded to 78 (0x4E). Black cannot get darker, so its dark shades are all
    // black.
    const AccentCase cases[] = {
        {"DefaultBlue", "#2F6FEB", {"#285EC8", "#214EA4", "#1A3D81"}, {"#4E85EE", "#6D9AF1", "#8DB0F4"}, "#FFFFFF"},
        {"ProductRed", "#D63B3B", {"#B63232", "#962929", "#762020"}, {"#DC5858", "#E27676", "#E89393"}, "#FFFFFF"},
        {"Black", "#000000", {"#000000", "#000000", "#000000"}, {"#262626", "#4C4C4C", "#737373"}, "#FFFFFF"},
        {"BrightYellow", "#FFD54F", {"#D9B543", "#B29537", "#8C752B"}, {"#FFDB69", "#FFE284", "#FFE89E"}, "#14171C"},
    };
    for (const AccentCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Fresh resources for each case, so that no brush left by the previous accent can satisfy
        // a check.
        const auto app = MakeThemeResources();
        ThemeManager::ApplyAccent(app.get(), QString::fromLatin1(c.Accent));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(ColorAt(*app, QStringLiteral("SystemAccentColorDark%1").arg(i + 1)), QString::fromLatin1(c.Dark[i]));
            EXPECT_EQ(ColorAt(*app, QStringLiteral("SystemAccentColorLight%1").arg(i + 1)), QString::fromLatin1(c.Light[i]));
        }
        EXPECT_EQ(ColorAt(*app, QStringLiteral("Quorin.AccentBrush")), QString::fromLatin1(c.Accent));
        // The subtle brush is the accent with alpha 0x24, about 14 percent, written in front:
        // "#2F6FEB" gives "#242F6FEB".
        const QString subtle = QStringLiteral("#24") + QString::fromLatin1(c.Accent).mid(1);
        EXPECT_EQ(ColorAt(*app, QStringLiteral("Quorin.AccentSubtleBrush")), subtle);
        EXPECT_EQ(ColorAt(*app, QStringLiteral("TreeViewItemBackgroundSelectedPressed")), subtle);
        EXPECT_EQ(ColorAt(*app, QStringLiteral("Quorin.OnAccentBrush")), QString::fromLatin1(c.OnAccent));
    }
}

TEST(ThemeManagerTest, AnAccentThatIsNotAColourLeavesThePreviousOne)
{
    const auto app = MakeThemeResources();
    ThemeManager::ApplyAccent(app.get(), QStringLiteral("#D63B3B"));
    // An accent must be a hash and six hex digits. "red" is in the list because QColor itself
    // would accept that name.
    for (const char *bad : {"", "D63B3B", "#12345", "red", "#GGGGGG"}) {
        SCOPED_TRACE(bad);
        ThemeManager::ApplyAccent(app.get(), QString::fromLatin1(bad));
        EXPECT_EQ(ColorAt(*app, QStringLiteral("Quorin.AccentBrush")), QStringLiteral("#D63B3B"));
    }
    EXPECT_THROW(ThemeManager::ApplyAccent(nullptr, QStringLiteral("#D63B3B")), quorin::core::ArgumentNullException);
    EXPECT_THROW(ThemeManager::Apply(nullptr, ThemePreference::Dark), quorin::core::ArgumentNullException);
}

TEST(ThemeManagerTest, LuminanceAndMixingEdges)
{
    // The expected values match the weights 0.2126, 0.7152 and 0.0722 applied to the channels as
    // they are, without gamma correction: (0.2126 * 47 + 0.7152 * 111 + 0.0722 * 235) / 255 =
    // 0.417.
    EXPECT_NEAR(ThemeManager::Luminance(QColor(0x2F, 0x6F, 0xEB)), 0.417, 0.0005);
    EXPECT_NEAR(ThemeManager::Luminance(QColor(0xFF, 0xD5, 0x4F)), 0.832, 0.0005);
    // #999999 sits exactly on the limit and keeps white text; one step brighter switches to dark text.
    const auto app = MakeThemeResources();
    // 0x99 is 153, and 153 / 255 = 0.6; 0x9A gives 154 / 255, about 0.604. The limit itself
    // therefore still belongs to white text.
    ThemeManager::ApplyAccent(app.get(), QStringLiteral("#999999"));
    EXPECT_EQ(ColorAt(*app, QStringLiteral("Quorin.OnAccentBrush")), QStringLiteral("#FFFFFF"));
    ThemeManager::ApplyAccent(app.get(), QStringLiteral("#9A9A9A"));
    EXPECT_EQ(ColorAt(*app, QStringLiteral("Quorin.OnAccentBrush")), QStringLiteral("#14171C"));

    // Halves round to even: 245 + 10 * 0.15 = 246.5 -> 246; 175 * 0.7 = 122.5 -> 122.
    EXPECT_EQ(ThemeManager::Shade(QColor(245, 0, 0), 0.15).red(), 246);
    // A positive amount mixes towards white, a negative one towards black.
    EXPECT_EQ(ThemeManager::Shade(QColor(175, 0, 0), -0.30).red(), 122);
    // Mixing touches the colour channels alone; a translucent colour keeps its alpha.
    EXPECT_EQ(ThemeManager::Shade(QColor(10, 20, 30, 0x80), 0.3).alpha(), 0x80);
}

// One combination of theme and stored accent. Expected is compared letter for letter, so a setting
// in lower case has to come back in lower case.
struct EffectiveCase {
    const char *Name;
    ThemePreference Theme;
    const char *SettingsAccent;
    const char *Expected;
};

TEST(ThemeManagerTest, EffectiveAccentPrefersSettingsThenThemeThenProduct)
{
    // A setting that is not a hash and six hex digits is passed over without an error, and the
    // theme's own accent is next. Eight digits with alpha are passed over too. Light and
    // HighContrast bring no accent, so the product's is left.
    const EffectiveCase cases[] = {
        {"LowerCaseSettingWins", ThemePreference::Nord, "#a1b2c3", "#a1b2c3"},
        {"NoHashFallsToTheme", ThemePreference::Nord, "A1B2C3", "#5E81AC"},
        {"FiveDigitsFallToTheme", ThemePreference::Nord, "#A1B2C", "#5E81AC"},
        {"AlphaFallsToTheme", ThemePreference::Midnight, "#FFA1B2C3", "#8B7CF6"},
        {"NordOwnAccent", ThemePreference::Nord, "", "#5E81AC"},
        {"LightUsesProduct", ThemePreference::Light, "", "#D63B3B"},
        {"HighContrastUsesProduct", ThemePreference::HighContrast, "", "#D63B3B"},
    };
    for (const EffectiveCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const quorin::core::settings::AppSettings settings = Appearance(c.Theme, QString::fromLatin1(c.SettingsAccent));
        EXPECT_EQ(ThemeManager::EffectiveAccent(settings, QStringLiteral("#D63B3B")), QString::fromLatin1(c.Expected));
    }
}

TEST(ThemeManagerTest, ApplyAppearanceSetsVariantAndAccentAndAnnouncesIt)
{
    const auto app = MakeThemeResources();
    int changes = 0;
    // Connected after the resources are prepared, so that changes made while registering the
    // themes are not counted. The check below asks for at least one signal, because the number of
    // signals per call is not promised.
    QObject::connect(app.get(), &ThemeResources::ResourcesChanged, [&] { ++changes; });
    ThemeManager::ApplyAppearance(app.get(), Appearance(ThemePreference::Nord), QStringLiteral("#D63B3B"));
    EXPECT_EQ(app->ActualVariant().Key(), QStringLiteral("Nord"));
    EXPECT_EQ(ColorAt(*app, QStringLiteral("Quorin.AccentBrush")), QStringLiteral("#5E81AC"));
    EXPECT_GT(changes, 0);

    // With no accent anywhere nothing is written and the token default stays.
    const auto fresh = MakeThemeResources();
    ThemeManager::ApplyAppearance(fresh.get(), Appearance(ThemePreference::Light), QString());
    EXPECT_EQ(ColorAt(*fresh, QStringLiteral("Quorin.AccentBrush")), QStringLiteral("#2F6FEB"));
}

// Inserted is the text between the fixed start and end of the stack, with its trailing comma and
// space, so that the three parts join without further care.
struct StackCase {
    const char *Name;
    const char *Culture;
    const char *Inserted;
};

TEST(UiFontsTest, StackFollowsTheLanguagePart)
{
    // The part before the hyphen decides, in either letter case: "JA" gives the same list as
    // "ja-JP", and the script in "zh-Hant" plays no part. Languages without a list of their own
    // insert nothing.
    const StackCase cases[] = {
        {"JapaneseRegion", "ja-JP", "Yu Gothic UI, Meiryo UI, Hiragino Sans, Noto Sans CJK JP, "},
        {"JapaneseUpper", "JA", "Yu Gothic UI, Meiryo UI, Hiragino Sans, Noto Sans CJK JP, "},
        {"TraditionalChinese", "zh-Hant", "Microsoft YaHei UI, Microsoft YaHei, PingFang SC, Noto Sans CJK SC, "},
        {"Korean", "ko-KR", "Malgun Gothic, Apple SD Gothic Neo, Noto Sans CJK KR, "},
        {"Arabic", "ar-EG", "Segoe UI, Geeza Pro, Noto Sans Arabic, "},
        {"English", "en", ""},
        {"German", "de-DE", ""},
        {"Pseudo", "qps-ploc", ""},
        {"Empty", "", ""},
    };
    for (const StackCase &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(UiFonts::StackFor(QString::fromLatin1(c.Culture)),
                  QStringLiteral("fonts:Inter#Inter, ") + QString::fromLatin1(c.Inserted)
                      + QStringLiteral("Segoe UI Variable Text, Segoe UI, SF Pro Text, Ubuntu, sans-serif"));
    }
    // A null string acts like an empty one, and the stack without an insertion has to be the same
    // text as the default in the design tokens.
    EXPECT_EQ(UiFonts::StackFor(QString()), QString::fromLatin1(DesignTokens::DefaultUiFont));
}

TEST(UiFontsTest, ApplyReplacesTheFontAtOnceAndMapsItToInstalledFamilies)
{
    const auto app = MakeThemeResources();
    UiFonts::Apply(app.get(), QStringLiteral("ja-JP"));
    const FontFamily font = app->Lookup(QStringLiteral("Quorin.UiFont")).value<FontFamily>();
    EXPECT_EQ(font.Stack, UiFonts::StackFor(QStringLiteral("ja")));
    const QStringList families = font.InstalledFamilies();
    ASSERT_FALSE(families.isEmpty());
    // The stack starts with "fonts:Inter#Inter", while the result holds the plain family name.
    // This check and the next depend on the machine: Inter must be installed and Segoe UI must not
    // be.
    EXPECT_EQ(families.first(), QStringLiteral("Inter")) << "fonts-inter provides the interface font";
    EXPECT_FALSE(families.contains(QStringLiteral("Segoe UI"))) << "families this system lacks are dropped";
    // Qt keeps substitutes in lower case.
    QStringList fallbacks = families.mid(1);
    for (QString &family : fallbacks) {
        family = family.toLower();
    }
    // The first family gets the remaining ones as its substitutes, in stack order.
    EXPECT_EQ(QFont::substitutes(QStringLiteral("Inter")), fallbacks);

    // The same resources again: the second language has to replace the Japanese stack, not add to
    // it.
    UiFonts::Apply(app.get(), QStringLiteral("en"));
    EXPECT_EQ(app->Lookup(QStringLiteral("Quorin.UiFont")).value<FontFamily>().Stack,
              QString::fromLatin1(DesignTokens::DefaultUiFont));
}

} // namespace
