/*
 * Loads a QML gallery under different themes and checks what the styles resolve to: colours,
 * sizes, opacity, text contrast, keyboard focus and animation. Theme values go into a
 * ThemeResources object that is made current before any QML loads; the tests then change the theme
 * or accent, let animations run on, and read properties back from the objects by name. The gallery
 * tests share one fixture that builds a fresh resource set and view for each test. The last tests
 * load small inline QML instead and handle the current resources themselves. Colours are compared
 * as text, with the alpha pair in front when a colour is translucent.
 */
#include "tests/ui/QmlHarness.h"
#include "tests/ui/QtPrinters.h"
#include "tests/ui/theming/ThemeFixture.h"
#include "ui/theming/ThemeManager.h"

#include <QAccessible>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cmath>
#include <set>

#include <gtest/gtest.h>

using namespace quorin::ui::theming;
using vellix::testing::Appearance;
using vellix::testing::ColorAt;
using vellix::testing::QmlHarness;

namespace {

// Unwraps a colour from a property read so that it can be compared with a literal such as
// "#2F6FEB". A failed comparison then prints two readable colour texts.
QString Text(const QVariant &color)
{
    return ColorText(color.value<QColor>());
}

// GoogleTest builds a new fixture object for each test, so a test may switch the theme, disable a
// control or move the pointer without putting anything back.
class ThemeGalleryTest : public ::testing::Test
{
protected:
    // The order matters: the resources must exist and be current before the view loads the
    // gallery, because the styles look up their tokens while the QML is being created.
    void SetUp() override
    {
        m_app = vellix::testing::MakeThemeResources();
        ThemeResources::SetCurrent(m_app.get());
        m_view = std::make_unique<QmlHarness>();
        // The source folder macro is a string literal that the compiler joins to the rest of the
        // path, so the gallery is found whatever the working directory of the test run is.
        m_view->Load(QUrl::fromLocalFile(QStringLiteral(VELLIX_SOURCE_DIR "/tests/ui/qml/Gallery.qml")));
    }

    // Undoes SetUp in reverse. The view goes first, while its bindings still have resources to
    // read; then the current pointer is cleared, and the resources themselves are freed with the
    // fixture.
    void TearDown() override
    {
        m_view.reset();
        // SetCurrent was given a raw pointer into m_app, so it has to be cleared before m_app is
        // destroyed, or it would dangle into the next test.
        ThemeResources::SetCurrent(nullptr);
    }

    // Owns the resources that SetCurrent points at. It is declared before m_view because members
    // are destroyed in reverse order, which keeps the resources alive for as long as the view.
    std::unique_ptr<ThemeResources> m_app;
    std::unique_ptr<QmlHarness> m_view;
};

// Switches one loaded gallery through four themes in turn, so it also shows that a live view
// follows a theme change without being loaded again. SavesScreenshotsAtTwiceTheScale starts this
// test by its full name and then reads the light screenshot.
TEST_F(ThemeGalleryTest, RendersInEveryBaseThemeAndSavesScreenshots)
{
    const std::pair<ThemePreference, const char *> themes[] = {
        {ThemePreference::Light, "gallery-light.png"},
        {ThemePreference::Dark, "gallery-dark.png"},
        {ThemePreference::HighContrast, "gallery-highcontrast.png"},
        {ThemePreference::Nord, "gallery-nord.png"},
    };
    for (const auto &[theme, file] : themes) {
        // The file name tells the themes apart in a failure message, since the checks in the loop
        // body are the same for each of them.
        SCOPED_TRACE(file);
        // Named themes bring their own accent; the others keep the default one.
        ThemeManager::ApplyAppearance(m_app.get(), Appearance(theme), QString());
        const QImage shot(m_view->Screenshot(QString::fromLatin1(file)));
        // The image is measured in device pixels and the window in logical ones, so the width is
        // scaled first: a window 801 wide at a ratio of 1.25 gives 1001.25, rounded to 1001. An
        // image that could not be loaded has width 0 and fails here too.
        EXPECT_EQ(shot.width(), qRound(m_view->Window()->width() * m_view->Window()->effectiveDevicePixelRatio()));
        // Compares the window's live colour with the token in the resources instead of a literal,
        // so the check holds for each theme in the table.
        EXPECT_EQ(Text(m_view->Root()->property("color")), ColorAt(*m_app, QStringLiteral("Quorin.WindowBrush")));
    }
}

// Runs the screenshot test once more on a screen of twice the scale and checks the file it leaves
// behind. The work happens in a separate run because the scale of this one is already settled when
// the test starts.
TEST_F(ThemeGalleryTest, SavesScreenshotsAtTwiceTheScale)
{
    // Any limit between 1 and 2 would tell the two runs apart. When this run is already doubled
    // there is nothing further to start, and the comparison with twice the logical width has no 1x
    // window to refer to.
    if (m_view->Window()->effectiveDevicePixelRatio() > 1.5) {
        GTEST_SKIP() << "already the 2x run";
    }
    // The test is named as text, so the compiler does not notice when the suite or the test is
    // renamed; this string has to be changed along with them.
    const vellix::testing::ProgramResult run = vellix::testing::RunOnTwiceScaleScreen(
        QStringLiteral("ThemeGalleryTest.RendersInEveryBaseThemeAndSavesScreenshots"));
    // Stops here on a failed run, with its output as the message, because the image read below
    // would otherwise be absent or left over from an earlier run.
    ASSERT_EQ(run.ExitCode, 0) << run.Output.toStdString();
    // The path is relative to the folder of the test binary, not to the working directory. The
    // "@2x" before the extension keeps this file apart from the plain gallery-light.png of a 1x
    // run.
    const QImage light(
        QDir(vellix::testing::BinaryFolder()).absoluteFilePath(QStringLiteral("../screenshots/gallery-light@2x.png")));
    // QImage reports its width in device pixels while the window reports logical ones, so a window
    // 800 wide must give an image 1600 wide. A file that is missing gives a null image of width 0.
    EXPECT_EQ(light.width(), 2 * m_view->Window()->width());
}

// One row of the style table: put Object into State under Theme, then Property of Object, or of
// Part inside it, must read as Expected. The fields are plain C strings, so rows can be written as
// literals and copied freely.
struct StyleCase {
    // Becomes the last piece of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores only, as GoogleTest requires.
    const char *Name;
    ThemePreference Theme;
    const char *Object;
    const char *Part; // a named part inside Object, or nullptr for Object itself
    // Text other than the three named states matches no branch in the test, so the control is then
    // read at rest.
    const char *State; // "", "hover", "down" or "disabled"
    // May be a dotted path into a grouped property, such as "font.underline", because it is read
    // through QQmlProperty.
    const char *Property;
    // Must be written exactly as ValueText prints it: "#242F6FEB" with the alpha pair first, "0.4"
    // and not "0.40", "1" and not "1.0", "true" and not "1".
    const char *Expected; // a colour text, or a number or boolean as text
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of StyleCase. Without it a parameter would be printed as the raw bytes of the struct.
void PrintTo(const StyleCase &c, std::ostream *out)
{
    *out << c.Name;
}

// Adds the parameter through WithParamInterface because ThemeGalleryTest already derives from
// ::testing::Test; TestWithParam would bring in a second Test base.
class ControlStyleTest : public ThemeGalleryTest, public ::testing::WithParamInterface<StyleCase>
{
};

// Turns a property value into the form used in the Expected column. The exact type decides, and it
// is checked before any conversion, since a QVariant would gladly turn a bool into 1 or a numeric
// string into a number.
QString ValueText(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QColor>()) {
        return ColorText(value.value<QColor>());
    }
    if (value.metaType() == QMetaType::fromType<bool>()) {
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    if (value.metaType() == QMetaType::fromType<QString>()) {
        return value.toString();
    }
    // Integers and reals both end up here. The default format keeps six significant digits and
    // drops trailing zeros, so 66.0 becomes "66" and 0.55 stays "0.55". A value with no conversion
    // to double comes out as "0".
    return QString::number(value.toDouble());
}

// Runs once for each row of the table below. The order is theme, accent, state, animation time,
// read: reading sooner could catch a colour halfway between two states.
TEST_P(ControlStyleTest, ResolvesTheStyledValue)
{
    const StyleCase &c = GetParam();
    ThemeManager::Apply(m_app.get(), c.Theme);
    // A theme that brings its own accent uses it, the others fall back to the default blue. This
    // is why the Midnight row expects "#8B7CF6" for the accent button while the Light rows expect
    // "#2F6FEB".
    ThemeManager::ApplyAccent(m_app.get(), ThemeCatalog::Get(c.Theme).Accent.value_or(QStringLiteral("#2F6FEB")));
    QObject *object = m_view->Find(QString::fromLatin1(c.Object));
    // A fatal check, because the state branches below dereference the object.
    ASSERT_NE(object, nullptr) << c.Object;
    const QString state = QString::fromLatin1(c.State);
    // The pointer is placed over the whole control even when a part is read.
    // LinkUnderlinedUnderPointer, for example, hovers "linkButton" and then reads the underline of
    // its "buttonLabel".
    if (state == QLatin1String("hover")) {
        m_view->HoverOver(QString::fromLatin1(c.Object));
    } else if (state == QLatin1String("down")) {
        // Sets the pressed state directly instead of sending a mouse press, so the control is
        // pressed without the pointer having to be over it.
        object->setProperty("down", true);
    } else if (state == QLatin1String("disabled")) {
        object->setProperty("enabled", false);
    }
    // Long enough for a 120 ms state transition to finish, so the value read is the final one.
    m_view->AdvanceAnimations(200);
    // Parts are searched for inside the object, not in the whole gallery, because names such as
    // "PART_ContentPresenter" and "buttonIcon" occur in many controls.
    QObject *target = c.Part == nullptr ? object : m_view->Find(QString::fromLatin1(c.Part), object);
    // Streaming Part is fine even though it may be null: with no part the target is the object,
    // which was checked above, so the message is only built when Part holds a name.
    ASSERT_NE(target, nullptr) << c.Part;
    // QQmlProperty is used instead of QObject::property because it resolves dotted names. Both
    // sides are compared as UTF-8 strings, which also covers the bullets expected from the masked
    // text box.
    EXPECT_EQ(
        ValueText(QQmlProperty::read(target, QString::fromLatin1(c.Property))).toStdString(), std::string(c.Expected));
}

// The lambda at the end names each test after its row, which gives
// "Gallery/ControlStyleTest.ResolvesTheStyledValue/StandardLight" for the first. Expected colours
// of eight digits start with the alpha: "#242F6FEB" is the accent "#2F6FEB" at 0x24, or 36 of 255,
// about 14 percent. The same alpha over Nord's accent "#5E81AC" gives "#245E81AC" for the checked
// toggle, so changing a theme's accent means changing both kinds of row.
INSTANTIATE_TEST_SUITE_P(Gallery, ControlStyleTest,
    ::testing::Values(StyleCase {"StandardLight", ThemePreference::Light, "standardButton", "PART_ContentPresenter", "",
                          "color", "#FFFFFF"},
        StyleCase {
            "StandardBorderLight", ThemePreference::Light, "standardButton", nullptr, "", "borderColor", "#D6DBE2"},
        StyleCase {"StandardHoverDark", ThemePreference::Dark, "standardButton", "PART_ContentPresenter", "hover",
            "color", "#2D323A"},
        StyleCase {"StandardHoverBorderDark", ThemePreference::Dark, "standardButton", nullptr, "hover", "borderColor",
            "#3A414B"},
        StyleCase {"PressedWinsOverHover", ThemePreference::Dark, "standardPressed", "PART_ContentPresenter", "hover",
            "color", "#343A43"},
        StyleCase {
            "PressedHighContrast", ThemePreference::HighContrast, "standardPressed", nullptr, "", "fill", "#55FFFF00"},
        StyleCase {"DisabledIgnoresHover", ThemePreference::Dark, "standardDisabled", "PART_ContentPresenter", "hover",
            "color", "#262A31"},
        StyleCase {"DisabledBorder", ThemePreference::Dark, "standardDisabled", nullptr, "", "borderColor", "#2A2F37"},
        StyleCase {
            "DisabledTextTertiary", ThemePreference::Dark, "standardDisabled", nullptr, "", "foreground", "#8A929B"},
        StyleCase {"DisabledAccentTextTertiary", ThemePreference::Light, "accentDisabled", nullptr, "", "foreground",
            "#656C76"},
        StyleCase {"ToolAtRestIsChromeless", ThemePreference::Light, "toolButton", nullptr, "", "fill", "#00000000"},
        StyleCase {"ToolHoverLight", ThemePreference::Light, "toolButton", nullptr, "hover", "fill", "#0D14171C"},
        StyleCase {"ToolPressedNord", ThemePreference::Nord, "toolButton", nullptr, "down", "fill", "#1FFFFFFF"},
        StyleCase {
            "ToolDisabledTransparent", ThemePreference::Light, "toolButtonDisabled", nullptr, "", "fill", "#00000000"},
        StyleCase {"ToolDisabledFaded", ThemePreference::Light, "toolButtonDisabled", nullptr, "", "opacity", "0.4"},
        StyleCase {"IconDisabledStandardFill", ThemePreference::Dark, "iconDisabled", nullptr, "", "fill", "#262A31"},
        StyleCase {"IconDisabledFaded", ThemePreference::Dark, "iconDisabled", nullptr, "", "opacity", "0.4"},
        StyleCase {"GhostDisabledFullOpacity", ThemePreference::Dark, "ghostDisabled", nullptr, "", "opacity", "1"},
        StyleCase {"GhostDisabledStandardFill", ThemePreference::Dark, "ghostDisabled", nullptr, "", "fill", "#262A31"},
        StyleCase {"ChipAtRest", ThemePreference::Light, "chipButton", nullptr, "", "fill", "#F3F4F7"},
        StyleCase {
            "ChipHoverSubtleAccent", ThemePreference::Light, "chipButton", nullptr, "hover", "fill", "#242F6FEB"},
        StyleCase {
            "ChipHoverAccentBorder", ThemePreference::Paper, "chipButton", nullptr, "hover", "borderColor", "#9C5414"},
        StyleCase {"AccentButtonFill", ThemePreference::Midnight, "accentButton", nullptr, "", "fill", "#8B7CF6"},
        StyleCase {"CheckedToolToggleKeepsAccentOnHover", ThemePreference::Nord, "toolToggleChecked", nullptr, "hover",
            "fill", "#245E81AC"},
        StyleCase {"CheckedToolToggleForeground", ThemePreference::Nord, "toolToggleChecked", nullptr, "", "foreground",
            "#5E81AC"},
        StyleCase {"ToolToggleHover", ThemePreference::Dark, "toolToggle", nullptr, "hover", "fill", "#12FFFFFF"},
        StyleCase {"SpotAtRest", ThemePreference::Light, "spot", "PART_Mark", "", "color", "#CDD2DA"},
        StyleCase {"SpotHover", ThemePreference::Light, "spot", "PART_Mark", "hover", "color", "#545D6B"},
        StyleCase {"SpotCheckedHover", ThemePreference::SolarizedDark, "spotChecked", "PART_Mark", "hover", "color",
            "#268BD2"},
        StyleCase {"CaptionDark", ThemePreference::Dark, "caption", nullptr, "", "color", "#A3ABB7"},
        StyleCase {"SectionTertiary", ThemePreference::Paper, "section", nullptr, "", "color", "#6E5F4D"},
        StyleCase {"KeyCapText", ThemePreference::Light, "kbdText", nullptr, "", "color", "#545D6B"},
        StyleCase {"CardOnNord", ThemePreference::Nord, "card", "fill", "", "color", "#323946"},
        StyleCase {"StatusBarChrome", ThemePreference::Dark, "statusbar", "fill", "", "color", "#14171B"},
        StyleCase {"AppMarkIconOnAccent", ThemePreference::Light, "appmarkIcon", nullptr, "", "foreground", "#FFFFFF"},
        StyleCase {"AppMarkIconSize", ThemePreference::Light, "appmarkIcon", nullptr, "", "width", "14"},
        StyleCase {"ToneRedLight", ThemePreference::Light, "iconDelete", nullptr, "", "foreground", "#DC2626"},
        StyleCase {"ToneBlueOnNordFromDark", ThemePreference::Nord, "iconFile", nullptr, "", "foreground", "#60A5FA"},
        StyleCase {"ToneWhiteInHighContrast", ThemePreference::HighContrast, "iconPalette", nullptr, "", "foreground",
            "#FFFFFF"},
        StyleCase {
            "UntonedIconTakesSurroundings", ThemePreference::Dark, "iconMenu", nullptr, "", "foreground", "#ECEEF2"},
        StyleCase {"CompactToolbarHidesLabel", ThemePreference::Light, "compactLabel", nullptr, "", "visible", "false"},
        StyleCase {"ToolbarKeepsLabel", ThemePreference::Light, "toolbarLabel", nullptr, "", "visible", "true"},
        StyleCase {"ResizerHoverAccent", ThemePreference::Light, "resizer", nullptr, "hover", "fill", "#2F6FEB"},
        StyleCase {"ResizerHoverOpacity", ThemePreference::Light, "resizer", nullptr, "hover", "opacity", "0.55"},
        StyleCase {"ResizerAtRestTransparent", ThemePreference::Light, "resizer", nullptr, "", "fill", "#00000000"},
        // Ribbon: large and small commands, a compact group, ribbon toggles and tool drop-downs.
        StyleCase {"RibbonLargeHeight", ThemePreference::Light, "ribbonLarge", nullptr, "", "height", "66"},
        StyleCase {
            "RibbonLargeMinimumWidth", ThemePreference::Light, "ribbonLargeShort", nullptr, "", "implicitWidth", "54"},
        StyleCase {"RibbonLargeIcon", ThemePreference::Light, "ribbonLarge", "buttonIcon", "", "width", "24"},
        StyleCase {
            "RibbonSmallToolKeepsRibbonHeight", ThemePreference::Light, "ribbonSmall", nullptr, "", "height", "24"},
        StyleCase {"RibbonSmallIcon", ThemePreference::Light, "ribbonSmall", "buttonIcon", "", "width", "14"},
        StyleCase {"RibbonSmallPadding", ThemePreference::Light, "ribbonSmall", nullptr, "", "leftPadding", "6"},
        StyleCase {"CompactSmallPadding", ThemePreference::Light, "compactSmall", nullptr, "", "leftPadding", "5"},
        StyleCase {
            "CompactSmallHidesLabel", ThemePreference::Light, "compactSmall", "buttonLabel", "", "visible", "false"},
        StyleCase {
            "CompactSmallKeepsIcon", ThemePreference::Light, "compactSmall", "buttonIcon", "", "visible", "true"},
        StyleCase {
            "RibbonToggleHasNoFill", ThemePreference::Dark, "ribbonLargeToggle", nullptr, "", "fill", "#00000000"},
        StyleCase {"RibbonGroupLabelTertiary", ThemePreference::Dark, "groupLabel", nullptr, "", "color", "#8A929B"},
        StyleCase {"RibbonBodyHeight", ThemePreference::Light, "ribbonBody", nullptr, "", "height", "112"},
        StyleCase {"RibbonCanvas", ThemePreference::Light, "ribbon", nullptr, "", "implicitHeight", "148"},
        StyleCase {
            "ToolDropDownDisabledFaded", ThemePreference::Light, "toolDropDownDisabled", nullptr, "", "opacity", "0.4"},
        StyleCase {"ToolDropDownDisabledOnNothing", ThemePreference::Light, "toolDropDownDisabled", nullptr, "", "fill",
            "#00000000"},
        StyleCase {
            "ToolDropDownHover", ThemePreference::Light, "ribbonDropDown", nullptr, "hover", "fill", "#0D14171C"},
        // Action, search and link buttons.
        StyleCase {"ActionAtRestSurface", ThemePreference::Dark, "actionButton", nullptr, "", "fill", "#1D2026"},
        StyleCase {"ActionHoverAccentBorder", ThemePreference::Light, "actionButton", nullptr, "hover", "borderColor",
            "#2F6FEB"},
        StyleCase {
            "ActionPressedSubtleAccent", ThemePreference::Light, "actionButton", nullptr, "down", "fill", "#242F6FEB"},
        StyleCase {"ActionLeadIcon", ThemePreference::Light, "actionButton", "buttonIcon", "", "width", "20"},
        StyleCase {"ActionDisabledFaded", ThemePreference::Light, "actionDisabled", nullptr, "", "opacity", "0.5"},
        StyleCase {
            "ActionDisabledKeepsSurface", ThemePreference::Dark, "actionDisabled", nullptr, "", "fill", "#1D2026"},
        StyleCase {
            "ActionDisabledHasNoShadow", ThemePreference::Light, "actionDisabled", nullptr, "", "showsShadow", "false"},
        StyleCase {"DisabledIconTertiary", ThemePreference::Light, "actionDisabled", "buttonIcon", "", "foreground",
            "#656C76"},
        StyleCase {"DisabledIconFaded", ThemePreference::Light, "actionDisabled", "buttonIcon", "", "opacity", "0.6"},
        StyleCase {"SearchHeight", ThemePreference::Light, "searchButton", nullptr, "", "height", "30"},
        StyleCase {"SearchHoverStrongBorder", ThemePreference::Dark, "searchButton", nullptr, "hover", "borderColor",
            "#3A414B"},
        StyleCase {"SearchHoverSurface", ThemePreference::Dark, "searchButton", nullptr, "hover", "fill", "#1D2026"},
        StyleCase {"LinkDisabledStandardFill", ThemePreference::Dark, "linkDisabled", nullptr, "", "fill", "#262A31"},
        StyleCase {
            "LinkReadableAccentText", ThemePreference::Light, "linkButton", nullptr, "", "foreground", "#275DC4"},
        StyleCase {"LinkUnderlinedUnderPointer", ThemePreference::Light, "linkButton", "buttonLabel", "hover",
            "font.underline", "true"},
        StyleCase {"AccentButtonIconOnAccent", ThemePreference::Light, "accentButtonWithIcon", "buttonIcon", "",
            "foreground", "#FFFFFF"},
        // Lists: cards, swatches, navigation, document tabs and segments.
        StyleCase {
            "SelectedCardFill", ThemePreference::Light, "cardItem1", "PART_ContentPresenter", "", "color", "#242F6FEB"},
        StyleCase {"SelectedCardKeepsLookUnderPointer", ThemePreference::Light, "cardItem1", "PART_ContentPresenter",
            "hover", "color", "#242F6FEB"},
        StyleCase {
            "CardHover", ThemePreference::Light, "cardItem0", "PART_ContentPresenter", "hover", "color", "#0D14171C"},
        StyleCase {"SelectedCardAccentBorder", ThemePreference::Light, "cardItem1", nullptr, "", "borderKey",
            "Quorin.AccentBrush"},
        StyleCase {"SelectedSwatchRing", ThemePreference::Dark, "swatchItem2", nullptr, "", "borderKey",
            "Quorin.TextPrimaryBrush"},
        StyleCase {"SwatchHoverRing", ThemePreference::Dark, "swatchItem0", nullptr, "hover", "borderKey",
            "Quorin.BorderStrongBrush"},
        StyleCase {"SwatchKeepsNoFill", ThemePreference::Dark, "swatchItem2", "PART_ContentPresenter", "", "color",
            "#00000000"},
        StyleCase {"NavSelectedBar", ThemePreference::Light, "navItem0", "indicator", "", "opacity", "1"},
        StyleCase {"NavUnselectedBarHidden", ThemePreference::Light, "navItem1", "indicator", "", "opacity", "0"},
        StyleCase {"NavSelectedSubtleAccent", ThemePreference::Light, "navItem0", "PART_ContentPresenter", "", "color",
            "#242F6FEB"},
        StyleCase {"NavIcon", ThemePreference::Light, "navItem0", "buttonIcon", "", "width", "17"},
        StyleCase {
            "SelectedTabSurface", ThemePreference::Dark, "tabItem0", "PART_ContentPresenter", "", "color", "#1D2026"},
        StyleCase {"SelectedTabAccentLine", ThemePreference::Light, "tabItem0", "tabLine", "", "color", "#2F6FEB"},
        StyleCase {"QuietTabDimsIconButton", ThemePreference::Light, "tabClose1", nullptr, "", "opacity", "0.55"},
        StyleCase {"SelectedTabIconButtonFull", ThemePreference::Light, "tabClose0", nullptr, "", "opacity", "1"},
        StyleCase {
            "PointedTabIconButtonFull", ThemePreference::Light, "tabItem1", "tabClose1", "hover", "opacity", "1"},
        StyleCase {"SelectedSegmentRaised", ThemePreference::Dark, "segItem1", "PART_ContentPresenter", "", "color",
            "#262A31"},
        StyleCase {
            "UnselectedSegmentSecondaryText", ThemePreference::Light, "segItem0", nullptr, "", "foreground", "#545D6B"},
        // Status marks.
        StyleCase {"PlainBadgeNeutral", ThemePreference::Light, "badge", nullptr, "", "borderColor", "#E3E6EC"},
        StyleCase {"ErrorBadge", ThemePreference::Light, "badgeError", nullptr, "", "borderColor", "#CF222E"},
        StyleCase {"InfoBadge", ThemePreference::Dark, "badgeInfo", nullptr, "", "borderColor", "#58A6FF"},
        StyleCase {"ErrorBadgeKeepsShape", ThemePreference::Light, "badgeError", nullptr, "", "radius", "10"},
        StyleCase {"StepNumberDisc", ThemePreference::Light, "stepNumber", nullptr, "", "width", "22"},
        StyleCase {"StepNumberText", ThemePreference::Light, "stepText", nullptr, "", "color", "#FFFFFF"},
        StyleCase {"PlainStripeInfo", ThemePreference::Light, "stripe", "fill", "", "color", "#0969DA"},
        StyleCase {"WarningStripe", ThemePreference::Dark, "stripeWarning", "fill", "", "color", "#D29922"},
        StyleCase {"StripeWidth", ThemePreference::Dark, "stripeWarning", nullptr, "", "width", "4"},
        StyleCase {"PlainSeverityInfo", ThemePreference::HighContrast, "sevIcon", nullptr, "", "foreground", "#1AEBFF"},
        StyleCase {"ErrorSeverity", ThemePreference::Light, "sevError", nullptr, "", "foreground", "#CF222E"},
        StyleCase {"SuccessSeverity", ThemePreference::Dark, "sevSuccess", nullptr, "", "foreground", "#3FB950"},
        StyleCase {"OkText", ThemePreference::Light, "okText", nullptr, "", "color", "#197C36"},
        StyleCase {"BadText", ThemePreference::Dark, "badText", nullptr, "", "color", "#F85A52"},
        StyleCase {"FieldLabel", ThemePreference::Light, "fieldLabel", nullptr, "", "color", "#545D6B"},
        StyleCase {"StatbarHeight", ThemePreference::Light, "statbar", nullptr, "", "height", "8"},
        StyleCase {"StatbarTrack", ThemePreference::Dark, "statbar", "track", "", "color", "#24282F"},
        StyleCase {"SlimHeight", ThemePreference::Light, "slimBar", nullptr, "", "height", "4"},
        // Segmented choices and option cards.
        StyleCase {"CheckedSegmentSurface", ThemePreference::Dark, "segmentChecked", "segmentBackground", "", "color",
            "#1D2026"},
        StyleCase {
            "SegmentAtRestSecondaryText", ThemePreference::Light, "segment", nullptr, "", "foreground", "#545D6B"},
        StyleCase {
            "SegmentHover", ThemePreference::Light, "segment", "segmentBackground", "hover", "color", "#0D14171C"},
        StyleCase {"CheckedSegmentKeepsLookUnderPointer", ThemePreference::Dark, "segmentChecked", "segmentBackground",
            "hover", "color", "#1D2026"},
        StyleCase {"SegmentIcon", ThemePreference::Light, "segment", "buttonIcon", "", "width", "13"},
        StyleCase {"LargeSegmentPadding", ThemePreference::Light, "largeSegment", nullptr, "", "leftPadding", "20"},
        StyleCase {"LargeSegmentHeight", ThemePreference::Light, "largeSegment", nullptr, "", "height", "36"},
        StyleCase {"LargeGroupRadius", ThemePreference::Light, "largeSegmentedGroup", nullptr, "", "radius", "10"},
        StyleCase {"CheckedOptionCard", ThemePreference::Light, "optionCardChecked", "card", "", "color", "#242F6FEB"},
        StyleCase {"CheckedOptionCardUnderPointer", ThemePreference::Light, "optionCardChecked", "card", "hover",
            "color", "#242F6FEB"},
        StyleCase {"OptionCardHover", ThemePreference::Light, "optionCard", "card", "hover", "color", "#0D14171C"},
        // Tiles, setting rows, callouts and text boxes.
        StyleCase {"ToolTileSubtleAccent", ThemePreference::Light, "toolTile", "fill", "", "color", "#242F6FEB"},
        StyleCase {"HoveredTileTurnsAccent", ThemePreference::Light, "tileButton", "fill", "hover", "color", "#2F6FEB"},
        StyleCase {"HoveredTileIconOnAccent", ThemePreference::Light, "tileButton", "tileIcon", "hover", "foreground",
            "#FFFFFF"},
        StyleCase {"ToolTileIcon", ThemePreference::Light, "tileIcon", nullptr, "", "width", "22"},
        StyleCase {"TileMinimumHeight", ThemePreference::Light, "tileButton", nullptr, "", "height", "96"},
        StyleCase {"SmallToolTile", ThemePreference::Light, "smallToolTile", nullptr, "", "width", "36"},
        StyleCase {"SmallToolTileIcon", ThemePreference::Light, "smallTileIcon", nullptr, "", "width", "18"},
        StyleCase {"SettingLeadIcon", ThemePreference::Light, "settingLead", nullptr, "", "width", "18"},
        StyleCase {"SettingMinimumHeight", ThemePreference::Light, "setting", nullptr, "", "height", "64"},
        StyleCase {"CalloutInfoBar", ThemePreference::Light, "callout", "edge0", "", "color", "#0969DA"},
        StyleCase {"CalloutErrorBar", ThemePreference::Dark, "calloutError", "edge0", "", "color", "#F85A52"},
        StyleCase {"CalloutBarWidth", ThemePreference::Dark, "calloutError", "edge0", "", "width", "3"},
        StyleCase {"SecretKeepsItsText", ThemePreference::Light, "secretBox", nullptr, "", "text", "hunter2"},
        StyleCase {"SecretShowsBullets", ThemePreference::Light, "secretBox", nullptr, "", "displayText", "•••••••"},
        // Syntax colours.
        StyleCase {"SyntaxKey", ThemePreference::Light, "synKey", nullptr, "", "color", "#0B57D0"},
        StyleCase {"SyntaxString", ThemePreference::Dark, "synString", nullptr, "", "color", "#A5D6A7"},
        StyleCase {"SyntaxNumber", ThemePreference::HighContrast, "synNumber", nullptr, "", "color", "#FFFF00"},
        StyleCase {"SyntaxNull", ThemePreference::Light, "synNull", nullptr, "", "color", "#8250DF"}),
    [](const ::testing::TestParamInfo<StyleCase> &info) { return std::string(info.param.Name); });

// WCAG contrast of two opaque colours.
double Contrast(const QColor &a, const QColor &b)
{
    // Relative luminance, from 0 for black to 1 for white. Alpha is ignored, so translucent
    // colours have to go through Over first.
    const auto luminance = [](const QColor &c) {
        // Undoes the sRGB curve: nearly black values are divided by 12.92, the rest follow the
        // power law. A channel of 0.5 becomes (0.555 / 1.055) to the power of 2.4, about 0.214.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        // The weights add up to 1, and green counts for most of it because the eye is most
        // sensitive to it.
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Taking the larger value as the numerator makes the order of the arguments irrelevant. The
    // 0.05 on both sides keeps the division finite for black: white on black gives 1.05 / 0.05 =
    // 21, the highest ratio, and equal colours give 1, the lowest.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A translucent colour as it shows over an opaque one.
QColor Over(const QColor &top, const QColor &under)
{
    const double a = top.alphaF();
    // Mixes each channel by the top colour's alpha and leaves the result opaque. For "#242F6FEB"
    // on white, red is 47 * 0.141 + 255 * 0.859, about 226. The alpha of the lower colour plays no
    // part, so it must be opaque already. The casts are there because the sums are double and
    // fromRgbF takes float.
    return QColor::fromRgbF(float(top.redF() * a + under.redF() * (1 - a)),
        float(top.greenF() * a + under.greenF() * (1 - a)), float(top.blueF() * a + under.blueF() * (1 - a)));
}

// A pair of text and surface whose contrast is measured in three themes. Both sides are found in
// the same way: an object by name, then optionally a part inside it, then a colour property of the
// result.
struct ContrastCase {
    const char *Name;
    const char *Text; // the object whose colour is the text's
    const char *TextPart; // a part inside Text, or nullptr
    // Labels carry their colour in "color". For a control or icon checked without its label, the
    // colour it hands to its content is read from "foreground".
    const char *TextColor; // "color" or "foreground"
    // With nullptr the root of the view is the surface, and SurfaceColor is then read from it
    // directly as long as SurfacePart is null as well.
    const char *Surface; // the object the text stands on; nullptr for the window
    const char *SurfacePart;
    const char *SurfaceColor;
    bool Large; // large text needs 3:1 instead of 4.5:1
};

// Builds the list of pairs once, then measures all of them after each theme switch. Translucent
// layers are flattened on the window colour first, since a contrast ratio only has a meaning for
// opaque colours.
TEST_F(ThemeGalleryTest, EveryTextStyleIsReadableOnItsSurfaceInLightDarkAndHighContrast)
{
    // Text roles stand on the window, cards, canvases and quiet surfaces; the other styles on the
    // surface their own class gives them.
    const char *const surfaces[][2] = {{nullptr, nullptr}, {"card", "fill"}, {"canvas", "fill"}, {"kbd", "fill"}};
    // Each name serves both as the object name in the gallery and as the label in a failure
    // message. The flag marks the two largest styles, which only need the lower ratio.
    const std::pair<const char *, bool> roles[] = {
        {"display", true},
        {"title", true},
        {"subtitle", false},
        {"section", false},
        {"body", false},
        {"caption", false},
        {"tertiary", false},
        {"mono", false},
        {"okText", false},
        {"badText", false},
        {"fieldLabel", false},
        {"synKey", false},
        {"synString", false},
        {"synNumber", false},
        {"synBoolean", false},
        {"synNull", false},
        {"synLiteral", false},
    };
    // Holds 17 roles on 4 surfaces, which makes 68 pairs, plus the 22 own pairs below: 90 checks
    // in each theme. The entries point at string literals, so copying them into the vector is
    // harmless.
    std::vector<ContrastCase> cases;
    for (const auto &[role, large] : roles) {
        for (const auto &surface : surfaces) {
            cases.push_back({role, role, nullptr, "color", surface[0], surface[1], "color", large});
        }
    }
    // Styles with a fixed surface are measured only there. The surface need not belong to the same
    // control: an unselected tab or segment is measured on the background of its list, and the
    // link and the unselected navigation item on the window.
    const ContrastCase own[] = {
        {"RibbonTab", "tabHeader1", "tabLabel", "color", "ribbon", "ribbonCanvas", "color", false},
        {"RibbonSelectedTab", "tabHeader0", "tabLabel", "color", "ribbon", "ribbonCanvas", "color", false},
        {"RibbonGroupLabel", "groupLabel", nullptr, "color", "ribbonBody", "fill", "color", false},
        {"RibbonSmall", "ribbonSmall", "buttonLabel", "color", "ribbonBody", "fill", "color", false},
        {"RibbonCheckedToggle", "ribbonSmallToggle", "buttonLabel", "color", "ribbonSmallToggle",
            "PART_ContentPresenter", "color", false},
        {"StandardButton", "standardButton", "buttonLabel", "color", "standardButton", "PART_ContentPresenter", "color",
            false},
        {"AccentButton", "accentButton", "buttonLabel", "color", "accentButton", "PART_ContentPresenter", "color",
            false},
        {"ActionButton", "actionButton", "buttonLabel", "color", "actionButton", "PART_ContentPresenter", "color",
            false},
        {"SearchButton", "searchButton", "buttonLabel", "color", "searchButton", "PART_ContentPresenter", "color",
            false},
        {"LinkButton", "linkButton", "buttonLabel", "color", nullptr, nullptr, "color", false},
        {"StepNumber", "stepText", nullptr, "color", "stepNumber", "fill", "color", false},
        {"SelectedCard", "cardItem1", "buttonLabel", "color", "cardItem1", "PART_ContentPresenter", "color", false},
        {"SelectedNavItem", "navItem0", "buttonLabel", "color", "navItem0", "PART_ContentPresenter", "color", false},
        {"QuietNavItem", "navItem1", "buttonLabel", "color", nullptr, nullptr, "color", false},
        {"SelectedTab", "tabItem0", nullptr, "foreground", "tabItem0", "PART_ContentPresenter", "color", false},
        {"QuietTab", "tabItem1", nullptr, "foreground", "tabList", "listBackground", "color", false},
        {"QuietSegment", "segItem0", "buttonLabel", "color", "segmentedList", "listBackground", "color", false},
        {"SelectedSegment", "segItem1", "buttonLabel", "color", "segItem1", "PART_ContentPresenter", "color", false},
        {"QuietRadioSegment", "segment", "buttonLabel", "color", "segmentedGroup", "fill", "color", false},
        {"CheckedRadioSegment", "segmentChecked", "buttonLabel", "color", "segmentChecked", "segmentBackground",
            "color", false},
        {"TextBox", "textBox", nullptr, "color", "textBox", "PART_Border", "color", false},
        {"BannerSecondary", "bannerText", nullptr, "color", "banner", "fill", "color", false},
    };
    cases.insert(cases.end(), std::begin(own), std::end(own));
    for (const ThemePreference theme : {ThemePreference::Light, ThemePreference::Dark, ThemePreference::HighContrast}) {
        // The gallery is not loaded again between themes, so all colours below are read inside the
        // loop after this call.
        ThemeManager::ApplyAppearance(m_app.get(), Appearance(theme), QString());
        m_view->HoverOver(QString());
        // Fills fade from one theme's colour to the next, so the time has to pass before any
        // colour is read; otherwise a blend of two themes would be measured.
        m_view->AdvanceAnimations(200);
        // The base on which every surface is flattened. It is read once for each theme, after the
        // switch.
        const QColor window = m_view->Root()->property("color").value<QColor>();
        for (const ContrastCase &c : cases) {
            // Names the pair and the theme, for example "caption on card in" followed by the
            // theme's name key, because the failing line is the same for all pairs.
            SCOPED_TRACE(std::string(c.Name) + " on " + (c.Surface ? c.Surface : "window") + " in "
                + ThemeCatalog::Get(theme).NameKey.toStdString());
            QObject *textOwner = m_view->Find(QString::fromLatin1(c.Text));
            ASSERT_NE(textOwner, nullptr);
            // The part is looked up inside its owner, since "buttonLabel" exists in many of the
            // buttons checked here.
            QObject *text = c.TextPart ? m_view->Find(QString::fromLatin1(c.TextPart), textOwner) : textOwner;
            ASSERT_NE(text, nullptr);
            // Falls back to the root for a null surface, so the window goes through the same lines
            // as any other surface.
            QObject *surfaceOwner = c.Surface ? m_view->Find(QString::fromLatin1(c.Surface)) : m_view->Root();
            ASSERT_NE(surfaceOwner, nullptr);
            QObject *surface
                = c.SurfacePart ? m_view->Find(QString::fromLatin1(c.SurfacePart), surfaceOwner) : surfaceOwner;
            ASSERT_NE(surface, nullptr);
            // A tinted surface is judged as it is seen: a selected card filled with "#242F6FEB"
            // counts as a pale blue on the window, not as full blue. The window laid over itself
            // stays the same colour.
            const QColor back = Over(surface->property(c.SurfaceColor).value<QColor>(), window);
            // The text is flattened on the finished surface, not on the window, so the surface has
            // to be computed first.
            const QColor fore = Over(text->property(c.TextColor).value<QColor>(), back);
            // The message gives both flattened colours, which can differ from the tokens when a
            // layer is translucent.
            EXPECT_GE(Contrast(fore, back), c.Large ? 3.0 : 4.5)
                << ColorText(fore).toStdString() << " on " << ColorText(back).toStdString();
        }
    }
}

// Walks the focus chain as a keyboard user would and checks each stop for an accessible name and a
// visible sign of focus. The walk ends when an item comes up a second time.
TEST_F(ThemeGalleryTest, TabReachesEveryEnabledControlWithAVisibleFocusRingAndAName)
{
    ThemeManager::Apply(m_app.get(), ThemePreference::Light);
    QQuickWindow *window = m_view->Window();
    // Key events lead to an active focus item only in an active window, so the window asks for
    // activation before the first Tab.
    window->requestActivate();
    // Holds the pointers only to recognise an item already visited; it owns nothing.
    std::set<QQuickItem *> seen;
    // The upper limit ends the test even if the focus never returns to an earlier item. It has to
    // stay above the number of focusable items in the gallery, or the last ones would not be
    // visited.
    for (int i = 0; i < 120; ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
        // Lets the focus change take effect in the QML bindings before the focused item is asked
        // for.
        m_view->Settle();
        QQuickItem *focused = window->activeFocusItem();
        ASSERT_NE(focused, nullptr);
        // insert reports false in its second member when the item is already in the set. A control
        // that holds on to the focus ends the loop in the same way, which the count after the loop
        // then shows.
        if (!seen.insert(focused).second) {
            break; // round the whole chain
        }
        // Gives both the object name and the class, because an item without an object name could
        // not be recognised otherwise.
        SCOPED_TRACE(focused->objectName().toStdString() + " " + focused->metaObject()->className());
        // The interface belongs to Qt's accessibility cache, so it is used here without being
        // deleted.
        const QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(focused);
        ASSERT_NE(accessible, nullptr);
        // Qt keeps a masked box's name from assistive technology, so only unmasked controls are asked.
        if (!accessible->state().passwordEdit) {
            EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty());
        }
        // A list's current item takes the focus; cards and swatches show it with their own border.
        const QString kind = focused->property("styleKind").toString();
        const QString look = focused->property("look").toString();
        if (look == QLatin1String("cards") || look == QLatin1String("swatches")) {
            // Compares the key of the token, not its colour, so the check does not depend on the
            // theme or on another token having the same colour.
            EXPECT_EQ(focused->property("borderKey").toString(), QStringLiteral("Quorin.FocusBrush"));
            continue;
        }
        // An item without a "styleKind" property gives an empty string and is left out as well,
        // since reading an unknown property returns an invalid value.
        if (kind == QLatin1String("TextBox") || kind == QLatin1String("NumericUpDown")
            || kind == QLatin1String("Border") || focused->property("classes").toString() == QLatin1String("spot")
            || kind.isEmpty()) {
            continue; // inputs show focus with their border, the resizer with its highlight, a spot on its bar
        }
        // Searched for inside the focused item, because each control has its own ring under the
        // same name.
        QObject *ring = m_view->Find(QStringLiteral("focusRing"), focused);
        ASSERT_NE(ring, nullptr);
        // An item's "visible" is its effective visibility in Qt Quick, so a ring inside a hidden
        // parent fails here too.
        EXPECT_TRUE(ring->property("visible").toBool());
    }
    // The buttons, toggles, drop-downs, radio choices, tab headers, lists and inputs of the gallery.
    EXPECT_GT(seen.size(), 40u);
}

// Changes only the accent after the gallery has loaded and reads parts that take it in different
// ways: a mark, a fill, a tinted fill and a button. A colour copied once at load time would keep
// its old value and fail.
TEST_F(ThemeGalleryTest, AnAccentChangeRepaintsEveryAccentedPart)
{
    ThemeManager::Apply(m_app.get(), ThemePreference::Light);
    ThemeManager::ApplyAccent(m_app.get(), QStringLiteral("#D63B3B"));
    m_view->AdvanceAnimations(200);
    // The mark is looked up inside "spotChecked" because the unchecked spot has a part of the same
    // name that does not show the accent at rest.
    EXPECT_EQ(
        Text(m_view->Find(QStringLiteral("PART_Mark"), m_view->Find(QStringLiteral("spotChecked")))->property("color")),
        QStringLiteral("#D63B3B"));
    EXPECT_EQ(Text(m_view->Find(QStringLiteral("fill"), m_view->Find(QStringLiteral("appmark")))->property("color")),
        QStringLiteral("#D63B3B"));
    // The tint keeps its own alpha and takes only the new colour: 0x24 in front of "D63B3B".
    EXPECT_EQ(Text(m_view->Read(QStringLiteral("toolToggleChecked"), "fill")), QStringLiteral("#24D63B3B"));
    EXPECT_EQ(Text(m_view->Read(QStringLiteral("accentButton"), "fill")), QStringLiteral("#D63B3B"));
}

// Samples the fill of a button twice during a hover change, once on the way and once after the
// end, to tell a real transition from an immediate jump.
TEST_F(ThemeGalleryTest, ButtonBackgroundsMoveBetweenStatesOver120Milliseconds)
{
    ThemeManager::Apply(m_app.get(), ThemePreference::Light);
    // Lets the theme change finish first, so that the fill rests at "#FFFFFF" when the hover
    // starts and the midway value belongs to the hover alone.
    m_view->AdvanceAnimations(200);
    QObject *presenter
        = m_view->Find(QStringLiteral("PART_ContentPresenter"), m_view->Find(QStringLiteral("standardButton")));
    m_view->HoverOver(QStringLiteral("standardButton"));
    // 48 of 120 ms is 40 percent of the way, well clear of both ends.
    m_view->AdvanceAnimations(48);
    const QString midway = Text(presenter->property("color"));
    // The first check fails if the transition has not started, the second if it jumped straight to
    // its end colour.
    EXPECT_NE(midway, QStringLiteral("#FFFFFF"));
    EXPECT_NE(midway, QStringLiteral("#F6F8FB"));
    // Brings the total to 148 ms, past the 120 ms of the transition, so the end colour must now be
    // exact.
    m_view->AdvanceAnimations(100);
    EXPECT_EQ(Text(presenter->property("color")), QStringLiteral("#F6F8FB"));
}

// Sets the "backdrop" class on a window that is already shown and compares its colours before and
// after. The same window also holds two flyouts that differ only in their class, for the width
// check at the end.
TEST(AppWindowTest, BackdropWindowIsTransparentAndItsChromeTranslucent)
{
    // Declared before the view, so the view is destroyed first and does not outlive the resources.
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
    // The starting colours are checked as well, so that the later values are known to come from
    // the class and not from the initial state.
    EXPECT_EQ(Text(window->property("color")), QStringLiteral("#101216"));
    EXPECT_EQ(Text(view.Find(QStringLiteral("fill"), view.Find(QStringLiteral("chrome")))->property("color")),
        QStringLiteral("#14171B"));

    // Set at run time and not in the QML text, which makes the style follow a change of its
    // classes.
    window->setProperty("classes", QStringLiteral("backdrop"));
    view.Settle();
    // Only the alpha counts here, since a fully transparent colour shows nothing of its red, green
    // and blue.
    EXPECT_EQ(window->property("color").value<QColor>().alpha(), 0);
    // The chrome keeps the colour "#14171B" seen above and gains an alpha of 0x80, 128 of 255, so
    // about half of what lies behind the window shows through.
    EXPECT_EQ(Text(view.Find(QStringLiteral("fill"), view.Find(QStringLiteral("chrome")))->property("color")),
        QStringLiteral("#8014171B"));

    // Both flyouts ask for 1200. The "wide" class limits the first to 900, while the plain one
    // gets its full width, even though the window is only 400 wide.
    EXPECT_EQ(view.Read(QStringLiteral("wideFlyout"), "width").toDouble(), 900);
    EXPECT_EQ(view.Read(QStringLiteral("flyout"), "width").toDouble(), 1200);
    ThemeResources::SetCurrent(nullptr);
}

// Loads two text blocks with the same explicit left alignment under inherited mirroring. Only the
// "mono" class differs, so it must be what keeps the first one on the left.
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
    // Reads the effective alignment, since "horizontalAlignment" goes on reporting the value that
    // was set even when mirroring turns it round. The enumerators of the QML Text type have the
    // same values as those of Qt.
    EXPECT_EQ(view.Read(QStringLiteral("mono"), "effectiveHorizontalAlignment").toInt(), Qt::AlignLeft);
    // Shows that mirroring really is in force. Without this check the line above would also pass
    // if mirroring had not reached the children.
    EXPECT_EQ(view.Read(QStringLiteral("plain"), "effectiveHorizontalAlignment").toInt(), Qt::AlignRight);
    ThemeResources::SetCurrent(nullptr);
}

// Binds the properties of a probe item to theme tokens and reads them before and after changes.
// The item is loaded only once, so new values can only arrive through its bindings. It covers
// several token types: a colour, a number, a padding, a font name and a list.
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
    // No theme has been applied at this point, so these are the values the resources start with.
    EXPECT_EQ(Text(view.Read(QStringLiteral("probe"), "accent")), QStringLiteral("#2F6FEB"));
    EXPECT_EQ(view.Read(QStringLiteral("probe"), "sidebar").toDouble(), 228);
    EXPECT_EQ(view.Read(QStringLiteral("probe"), "cardTop").toDouble(), 14);
    EXPECT_EQ(view.Read(QStringLiteral("probe"), "uiFont").toString(), QStringLiteral("Inter"));
    EXPECT_EQ(view.Read(QStringLiteral("probe"), "shadows").toInt(), 1);
    // The binding compares with ===, so asking twice for one icon has to return the same object,
    // not an equal copy.
    EXPECT_TRUE(view.Read(QStringLiteral("probe"), "sameIcon").toBool());
    // An unknown icon name must give null, not undefined, because the binding compares strictly.
    EXPECT_TRUE(view.Read(QStringLiteral("probe"), "missingIcon").toBool());

    // Passes an accent of its own along with the theme, so one call changes the accent, the
    // shadows and the variant, and each is read back below.
    ThemeManager::ApplyAppearance(app.get(), Appearance(ThemePreference::HighContrast), QStringLiteral("#D63B3B"));
    EXPECT_EQ(Text(view.Read(QStringLiteral("probe"), "accent")), QStringLiteral("#D63B3B"));
    // The shadow list shrinks from one entry to none in high contrast, so views must cope with an
    // empty list.
    EXPECT_EQ(view.Read(QStringLiteral("probe"), "shadows").toInt(), 0);
    EXPECT_EQ(view.Read(QStringLiteral("probe"), "variant").toString(), QStringLiteral("HighContrast"));

    // A language change replaces the interface font at once; Inter stays the family views name.
    UiFonts::Apply(app.get(), QStringLiteral("ja-JP"));
    EXPECT_EQ(view.Read(QStringLiteral("probe"), "uiFont").toString(), QStringLiteral("Inter"));
    ThemeResources::SetCurrent(nullptr);
}

} // namespace
