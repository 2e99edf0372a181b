#include "tests/ui/QmlHarness.h"
#include "tests/ui/QtPrinters.h"
#include "tests/ui/theming/ThemeFixture.h"
#include "ui/theming/AppearanceSettings.h"
#include "ui/theming/ThemeManager.h"

#include <QColor>
#include <QFileInfo>
#include <QQuickWindow>

#include <gtest/gtest.h>

using namespace quorin::ui::theming;
using vellix::testing::ColorAt;
using vellix::testing::QmlHarness;

namespace {

QString Text(const QVariant &color)
{
    return ColorText(color.value<QColor>());
}

class ThemeGalleryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_app = vellix::testing::MakeThemeResources();
        ThemeResources::SetCurrent(m_app.get());
        m_view = std::make_unique<QmlHarness>();
        m_view->Load(QUrl::fromLocalFile(QStringLiteral(VELLIX_SOURCE_DIR "/tests/ui/qml/Gallery.qml")));
    }

    void TearDown() override
    {
        m_view.reset();
        ThemeResources::SetCurrent(nullptr);
    }

    std::unique_ptr<ThemeResources> m_app;
    std::unique_ptr<QmlHarness> m_view;
};

TEST_F(ThemeGalleryTest, RendersInEveryBaseThemeAndSavesScreenshots)
{
    const std::pair<ThemePreference, const char *> themes[] = {
        {ThemePreference::Light, "gallery-light.png"},
        {ThemePreference::Dark, "gallery-dark.png"},
        {ThemePreference::HighContrast, "gallery-highcontrast.png"},
        {ThemePreference::Nord, "gallery-nord.png"},
    };
    for (const auto &[theme, file] : themes) {
        SCOPED_TRACE(file);
        // Named themes bring their own accent; the others keep the default one.
        ThemeManager::ApplyAppearance(m_app.get(), AppearanceSettings{theme, {}}, QString());
        const QString path = m_view->Screenshot(QString::fromLatin1(file));
        EXPECT_GT(QFileInfo(path).size(), 0);
        EXPECT_EQ(Text(m_view->Root()->property("color")), ColorAt(*m_app, QStringLiteral("Quorin.WindowBrush")));
    }
}

struct StyleCase {
    const char *Name;
    ThemePreference Theme;
    const char *Object;
    const char *Part;  // a named part inside Object, or nullptr for Object itself
    const char *State; // "", "hover", "down" or "disabled"
    const char *Property;
    const char *Expected; // a colour text, or a number or boolean as text
};

void PrintTo(const StyleCase &c, std::ostream *out)
{
    *out << c.Name;
}

class ControlStyleTest : public ThemeGalleryTest, public ::testing::WithParamInterface<StyleCase> {};

QString ValueText(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QColor>()) {
        return ColorText(value.value<QColor>());
    }
    if (value.metaType() == QMetaType::fromType<bool>()) {
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    return QString::number(value.toDouble());
}

TEST_P(ControlStyleTest, ResolvesTheStyledValue)
{
    const StyleCase &c = GetParam();
    ThemeManager::Apply(m_app.get(), c.Theme);
    ThemeManager::ApplyAccent(m_app.get(), ThemeCatalog::Get(c.Theme).Accent.value_or(QStringLiteral("#2F6FEB")));
    QObject *object = m_view->Find(QString::fromLatin1(c.Object));
    ASSERT_NE(object, nullptr) << c.Object;
    const QString state = QString::fromLatin1(c.State);
    if (state == QLatin1String("hover")) {
        m_view->HoverOver(QString::fromLatin1(c.Object));
    } else if (state == QLatin1String("down")) {
        object->setProperty("down", true);
    } else if (state == QLatin1String("disabled")) {
        object->setProperty("enabled", false);
    }
    m_view->AdvanceAnimations(200);
    QObject *target = c.Part == nullptr ? object : m_view->Find(QString::fromLatin1(c.Part), object);
    ASSERT_NE(target, nullptr) << c.Part;
    EXPECT_EQ(ValueText(target->property(c.Property)).toStdString(), std::string(c.Expected));
}

INSTANTIATE_TEST_SUITE_P(
    Gallery, ControlStyleTest,
    ::testing::Values(
        StyleCase{"StandardLight", ThemePreference::Light, "standardButton", "PART_ContentPresenter", "", "color", "#FFFFFF"},
        StyleCase{"StandardBorderLight", ThemePreference::Light, "standardButton", nullptr, "", "borderColor", "#D6DBE2"},
        StyleCase{"StandardHoverDark", ThemePreference::Dark, "standardButton", "PART_ContentPresenter", "hover", "color", "#2D323A"},
        StyleCase{"StandardHoverBorderDark", ThemePreference::Dark, "standardButton", nullptr, "hover", "borderColor", "#3A414B"},
        StyleCase{"PressedWinsOverHover", ThemePreference::Dark, "standardPressed", "PART_ContentPresenter", "hover", "color", "#343A43"},
        StyleCase{"PressedHighContrast", ThemePreference::HighContrast, "standardPressed", nullptr, "", "fill", "#55FFFF00"},
        StyleCase{"DisabledIgnoresHover", ThemePreference::Dark, "standardDisabled", "PART_ContentPresenter", "hover", "color", "#262A31"},
        StyleCase{"DisabledBorder", ThemePreference::Dark, "standardDisabled", nullptr, "", "borderColor", "#2A2F37"},
        StyleCase{"ToolAtRestIsChromeless", ThemePreference::Light, "toolButton", nullptr, "", "fill", "#00000000"},
        StyleCase{"ToolHoverLight", ThemePreference::Light, "toolButton", nullptr, "hover", "fill", "#0D14171C"},
        StyleCase{"ToolPressedNord", ThemePreference::Nord, "toolButton", nullptr, "down", "fill", "#1FFFFFFF"},
        StyleCase{"ToolDisabledTransparent", ThemePreference::Light, "toolButtonDisabled", nullptr, "", "fill", "#00000000"},
        StyleCase{"ToolDisabledFaded", ThemePreference::Light, "toolButtonDisabled", nullptr, "", "opacity", "0.4"},
        StyleCase{"IconDisabledStandardFill", ThemePreference::Dark, "iconDisabled", nullptr, "", "fill", "#262A31"},
        StyleCase{"IconDisabledFaded", ThemePreference::Dark, "iconDisabled", nullptr, "", "opacity", "0.4"},
        StyleCase{"GhostDisabledFullOpacity", ThemePreference::Dark, "ghostDisabled", nullptr, "", "opacity", "1"},
        StyleCase{"GhostDisabledStandardFill", ThemePreference::Dark, "ghostDisabled", nullptr, "", "fill", "#262A31"},
        StyleCase{"ChipAtRest", ThemePreference::Light, "chipButton", nullptr, "", "fill", "#F3F4F7"},
        StyleCase{"ChipHoverSubtleAccent", ThemePreference::Light, "chipButton", nullptr, "hover", "fill", "#242F6FEB"},
        StyleCase{"ChipHoverAccentBorder", ThemePreference::Paper, "chipButton", nullptr, "hover", "borderColor", "#9C5414"},
        StyleCase{"AccentButtonFill", ThemePreference::Midnight, "accentButton", nullptr, "", "fill", "#8B7CF6"},
        StyleCase{"CheckedToolToggleKeepsAccentOnHover", ThemePreference::Nord, "toolToggleChecked", nullptr, "hover", "fill", "#245E81AC"},
        StyleCase{"CheckedToolToggleForeground", ThemePreference::Nord, "toolToggleChecked", nullptr, "", "foreground", "#5E81AC"},
        StyleCase{"ToolToggleHover", ThemePreference::Dark, "toolToggle", nullptr, "hover", "fill", "#12FFFFFF"},
        StyleCase{"SpotAtRest", ThemePreference::Light, "spot", "PART_Mark", "", "color", "#CDD2DA"},
        StyleCase{"SpotHover", ThemePreference::Light, "spot", "PART_Mark", "hover", "color", "#545D6B"},
        StyleCase{"SpotCheckedHover", ThemePreference::SolarizedDark, "spotChecked", "PART_Mark", "hover", "color", "#268BD2"},
        StyleCase{"CaptionDark", ThemePreference::Dark, "caption", nullptr, "", "color", "#A3ABB7"},
        StyleCase{"SectionTertiary", ThemePreference::Paper, "section", nullptr, "", "color", "#6E5F4D"},
        StyleCase{"KeyCapText", ThemePreference::Light, "kbdText", nullptr, "", "color", "#545D6B"},
        StyleCase{"CardOnNord", ThemePreference::Nord, "card", "fill", "", "color", "#323946"},
        StyleCase{"StatusBarChrome", ThemePreference::Dark, "statusbar", "fill", "", "color", "#14171B"},
        StyleCase{"AppMarkIconOnAccent", ThemePreference::Light, "appmarkIcon", nullptr, "", "foreground", "#FFFFFF"},
        StyleCase{"AppMarkIconSize", ThemePreference::Light, "appmarkIcon", nullptr, "", "width", "14"},
        StyleCase{"ToneRedLight", ThemePreference::Light, "iconDelete", nullptr, "", "foreground", "#DC2626"},
        StyleCase{"ToneBlueOnNordFromDark", ThemePreference::Nord, "iconFile", nullptr, "", "foreground", "#60A5FA"},
        StyleCase{"ToneWhiteInHighContrast", ThemePreference::HighContrast, "iconPalette", nullptr, "", "foreground", "#FFFFFF"},
        StyleCase{"UntonedIconTakesSurroundings", ThemePreference::Dark, "iconMenu", nullptr, "", "foreground", "#ECEEF2"},
        StyleCase{"CompactToolbarHidesLabel", ThemePreference::Light, "compactLabel", nullptr, "", "visible", "false"},
        StyleCase{"ToolbarKeepsLabel", ThemePreference::Light, "toolbarLabel", nullptr, "", "visible", "true"},
        StyleCase{"ResizerHoverAccent", ThemePreference::Light, "resizer", nullptr, "hover", "fill", "#2F6FEB"},
        StyleCase{"ResizerHoverOpacity", ThemePreference::Light, "resizer", nullptr, "hover", "opacity", "0.55"},
        StyleCase{"ResizerAtRestTransparent", ThemePreference::Light, "resizer", nullptr, "", "fill", "#00000000"}),
    [](const ::testing::TestParamInfo<StyleCase> &info) { return std::string(info.param.Name); });

TEST_F(ThemeGalleryTest, AnAccentChangeRepaintsEveryAccentedPart)
{
    ThemeManager::Apply(m_app.get(), ThemePreference::Light);
    ThemeManager::ApplyAccent(m_app.get(), QStringLiteral("#D63B3B"));
    m_view->AdvanceAnimations(200);
    EXPECT_EQ(Text(m_view->Find(QStringLiteral("PART_Mark"), m_view->Find(QStringLiteral("spotChecked")))->property("color")),
              QStringLiteral("#D63B3B"));
    EXPECT_EQ(Text(m_view->Find(QStringLiteral("fill"), m_view->Find(QStringLiteral("appmark")))->property("color")),
              QStringLiteral("#D63B3B"));
    EXPECT_EQ(Text(m_view->Read(QStringLiteral("toolToggleChecked"), "fill")), QStringLiteral("#24D63B3B"));
    EXPECT_EQ(Text(m_view->Read(QStringLiteral("accentButton"), "fill")), QStringLiteral("#D63B3B"));
}

TEST_F(ThemeGalleryTest, ButtonBackgroundsMoveBetweenStatesOver120Milliseconds)
{
    ThemeManager::Apply(m_app.get(), ThemePreference::Light);
    m_view->AdvanceAnimations(200);
    QObject *presenter = m_view->Find(QStringLiteral("PART_ContentPresenter"), m_view->Find(QStringLiteral("standardButton")));
    m_view->HoverOver(QStringLiteral("standardButton"));
    m_view->AdvanceAnimations(48);
    const QString midway = Text(presenter->property("color"));
    EXPECT_NE(midway, QStringLiteral("#FFFFFF"));
    EXPECT_NE(midway, QStringLiteral("#F6F8FB"));
    m_view->AdvanceAnimations(100);
    EXPECT_EQ(Text(presenter->property("color")), QStringLiteral("#F6F8FB"));
}

TEST(AppWindowTest, BackdropWindowIsTransparentAndItsChromeTranslucent)
{
    const auto app = vellix::testing::MakeThemeResources();
    ThemeResources::SetCurrent(app.get());
    ThemeManager::Apply(app.get(), ThemePreference::Dark);
    QmlHarness view;
    view.LoadText(QByteArrayLiteral(R"(
        import QtQuick
        import Quorin.Themes
        AppWindow {
            objectName: "window"
            width: 400
            height: 200
            Border { objectName: "chrome"; classes: "chrome"; width: 100; height: 40 }
            Flyout { objectName: "wideFlyout"; classes: "wide"; implicitWidth: 1200 }
            Flyout { objectName: "flyout"; implicitWidth: 1200 }
        })"));
    QObject *window = view.Find(QStringLiteral("window"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Text(window->property("color")), QStringLiteral("#101216"));
    EXPECT_EQ(Text(view.Find(QStringLiteral("fill"), view.Find(QStringLiteral("chrome")))->property("color")),
              QStringLiteral("#14171B"));

    window->setProperty("classes", QStringLiteral("backdrop"));
    view.Settle();
    EXPECT_EQ(window->property("color").value<QColor>().alpha(), 0);
    EXPECT_EQ(Text(view.Find(QStringLiteral("fill"), view.Find(QStringLiteral("chrome")))->property("color")),
              QStringLiteral("#8014171B"));

    EXPECT_EQ(view.Read(QStringLiteral("wideFlyout"), "width").toDouble(), 900);
    EXPECT_EQ(view.Read(QStringLiteral("flyout"), "width").toDouble(), 1200);
    ThemeResources::SetCurrent(nullptr);
}

TEST(TextBlockTest, MonospacedTextIsNeverMirrored)
{
    const auto app = vellix::testing::MakeThemeResources();
    ThemeResources::SetCurrent(app.get());
    QmlHarness view;
    view.LoadText(QByteArrayLiteral(R"(
        import QtQuick
        import Quorin.Themes
        Item {
            width: 300
            height: 60
            LayoutMirroring.enabled: true
            LayoutMirroring.childrenInherit: true
            TextBlock { objectName: "mono"; classes: "mono"; width: 300; horizontalAlignment: Text.AlignLeft; text: "{ }" }
            TextBlock { objectName: "plain"; y: 30; width: 300; horizontalAlignment: Text.AlignLeft; text: "text" }
        })"));
    EXPECT_EQ(view.Read(QStringLiteral("mono"), "effectiveHorizontalAlignment").toInt(), Qt::AlignLeft);
    EXPECT_EQ(view.Read(QStringLiteral("plain"), "effectiveHorizontalAlignment").toInt(), Qt::AlignRight);
    ThemeResources::SetCurrent(nullptr);
}

TEST(ThemeBridgeTest, PublishesTokensByTheirKeysAndFollowsChanges)
{
    const auto app = vellix::testing::MakeThemeResources();
    ThemeResources::SetCurrent(app.get());
    QmlHarness view;
    view.LoadText(QByteArrayLiteral(R"(
        import QtQuick
        import Quorin.Themes
        Item {
            objectName: "probe"
            property color accent: Theme.tokens["Quorin.AccentBrush"]
            property real sidebar: Theme.tokens["Quorin.SidebarWidth"]
            property real cardTop: Theme.tokens["Quorin.CardPadding"].top
            property string uiFont: Theme.tokens["Quorin.UiFont"]
            property int shadows: Theme.tokens["Quorin.ControlShadow"].length
            property bool sameIcon: Theme.icon("Icon.Menu") === Theme.icon("Icon.Menu")
            property bool missingIcon: Theme.icon("Icon.NoSuchIcon") === null
            property string variant: Theme.variant
        })"));
    EXPECT_EQ(Text(view.Read(QStringLiteral("probe"), "accent")), QStringLiteral("#2F6FEB"));
    EXPECT_EQ(view.Read(QStringLiteral("probe"), "sidebar").toDouble(), 228);
    EXPECT_EQ(view.Read(QStringLiteral("probe"), "cardTop").toDouble(), 14);
    EXPECT_EQ(view.Read(QStringLiteral("probe"), "uiFont").toString(), QStringLiteral("Inter"));
    EXPECT_EQ(view.Read(QStringLiteral("probe"), "shadows").toInt(), 1);
    EXPECT_TRUE(view.Read(QStringLiteral("probe"), "sameIcon").toBool());
    EXPECT_TRUE(view.Read(QStringLiteral("probe"), "missingIcon").toBool());

    ThemeManager::ApplyAppearance(app.get(), AppearanceSettings{ThemePreference::HighContrast, {}}, QStringLiteral("#D63B3B"));
    EXPECT_EQ(Text(view.Read(QStringLiteral("probe"), "accent")), QStringLiteral("#D63B3B"));
    EXPECT_EQ(view.Read(QStringLiteral("probe"), "shadows").toInt(), 0);
    EXPECT_EQ(view.Read(QStringLiteral("probe"), "variant").toString(), QStringLiteral("HighContrast"));

    // A language change replaces the interface font at once; Inter stays the family views name.
    UiFonts::Apply(app.get(), QStringLiteral("ja-JP"));
    EXPECT_EQ(view.Read(QStringLiteral("probe"), "uiFont").toString(), QStringLiteral("Inter"));
    ThemeResources::SetCurrent(nullptr);
}

} // namespace
