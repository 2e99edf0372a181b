/*
 * Turns two constant tables and the icon set into one resource dictionary. Each colour row feeds
 * up to three theme dictionaries, one per column, while the shared rows and the icons go straight
 * into the root. Theme colours and icon geometries are registered as deferred factories; shadows
 * and shared values are made during the build. Build assembles a new dictionary on each call, and
 * Shared keeps a single one for all its callers.
 */
#include "ui/theming/DesignTokens.h"

#include "ui/theming/IconSet.h"
#include "ui/theming/ResourceDictionary.h"
#include "ui/theming/ResourceValues.h"
#include "ui/theming/ThemeManager.h"
#include "ui/theming/ThemeVariant.h"

#include <QMarginsF>

namespace quorin::ui::theming {

namespace {

// One colour token per row; a null value means that theme's dictionary has no entry for the key, so
// the lookup falls through to the variant it inherits from (or to the base controls' own value).
struct ColorToken {
    const char *Key;
    // The three theme columns have the same type so that ThemeTokens can select one through a
    // pointer to member. A further theme needs a column here, a value in the rows and its own
    // SetThemeDictionary call in Build.
    const char *Light;
    const char *Dark;
    const char *HighContrast;
};

// Marks the one row whose columns hold shadow text instead of a colour. It must stay identical to
// the key in the table: if only one of them were renamed, AddColor would pass the shadow text to
// BuiltInColor.
constexpr const char *shadowKey = "Quorin.ControlShadow";

// Eight-digit colours put the opacity first: "#99EEF0F4" is the chrome colour "#EEF0F4" with alpha
// 0x99, that is 153 of 255 or 60 percent. The ComboBoxBackground row fills only the light column,
// so neither the dark nor the high-contrast dictionary gets that key. The texts are string
// literals and live as long as the program, which the deferred factories depend on because they
// keep only the pointer.
constexpr ColorToken colorTokens[] = {
    {"Quorin.WindowBrush", "#F3F4F7", "#101216", "#000000"},
    {"Quorin.ChromeBrush", "#EEF0F4", "#14171B", "#000000"},
    {"Quorin.ChromeTranslucentBrush", "#99EEF0F4", "#8014171B", "#000000"},
    {"Quorin.CanvasBrush", "#FAFBFC", "#181B20", "#000000"},
    {"Quorin.SurfaceBrush", "#FFFFFF", "#1D2026", "#000000"},
    {"Quorin.SurfaceAltBrush", "#F3F4F7", "#24282F", "#000000"},
    {"Quorin.SidebarBrush", "#FFFFFF", "#14171B", "#000000"},
    {"Quorin.BorderBrush", "#E3E6EC", "#2A2F37", "#FFFFFF"},
    {"Quorin.BorderStrongBrush", "#CDD2DA", "#3A414B", "#FFFFFF"},
    {"Quorin.TextPrimaryBrush", "#14171C", "#ECEEF2", "#FFFFFF"},
    {"Quorin.TextSecondaryBrush", "#545D6B", "#A3ABB7", "#FFFFFF"},
    {"Quorin.TextTertiaryBrush", "#656C76", "#8A929B", "#FFFFFF"},
    {"Quorin.ControlBrush", "#FFFFFF", "#262A31", "#000000"},
    {"Quorin.ControlHoverBrush", "#F6F8FB", "#2D323A", "#33FFFF00"},
    {"Quorin.ControlPressedBrush", "#ECF0F5", "#343A43", "#55FFFF00"},
    {"Quorin.ControlBorderBrush", "#D6DBE2", "#3A414B", "#FFFFFF"},
    {"Quorin.ControlShadow", "0 1 2 0 #1414171C", "0 1 2 0 #40000000", "none"},
    {"Quorin.MenuBrush", "#FFFFFF", "#23272E", "#000000"},
    {"MenuFlyoutItemBackgroundPointerOver", "#F1F4F9", "#2F343D", nullptr},
    {"MenuFlyoutItemBackgroundPressed", "#E8EDF4", "#363C46", nullptr},
    {"ComboBoxDropDownBackground", "#FFFFFF", "#23272E", nullptr},
    {"ComboBoxDropDownBorderBrush", "#E3E6EC", "#3A414B", nullptr},
    {"ComboBoxBackground", "#FFFFFF", nullptr, nullptr},
    {"ComboBoxBackgroundPointerOver", "#F6F8FB", nullptr, nullptr},
    {"ComboBoxBackgroundPressed", "#ECF0F5", nullptr, nullptr},
    {"ComboBoxBorderBrush", "#D6DBE2", nullptr, nullptr},
    {"ComboBoxBorderBrushPointerOver", "#C3C9D2", nullptr, nullptr},
    {"Quorin.HoverBrush", "#0D14171C", "#12FFFFFF", "#33FFFF00"},
    {"Quorin.PressedBrush", "#1A14171C", "#1FFFFFFF", "#55FFFF00"},
    {"Quorin.SuccessBrush", "#197C36", "#3FB950", "#3FF23F"},
    {"Quorin.WarningBrush", "#926200", "#D29922", "#FFFF00"},
    {"Quorin.FindMatchBrush", "#59FFD54F", "#4DE3B341", "#66FFFF00"},
    {"Quorin.FindCurrentBrush", "#B3FFC107", "#A6B98300", "#B3008B8B"},
    {"Quorin.FindCurrentBorderBrush", "#E08A00", "#FFC657", "#00FFFF"},
    {"Quorin.RuleRedBrush", "#2EE5484D", "#40F85149", "#66FF0000"},
    {"Quorin.RuleAmberBrush", "#38F5A524", "#40D29922", "#66FFA500"},
    {"Quorin.RuleGreenBrush", "#2E2DA44E", "#403FB950", "#6600FF00"},
    {"Quorin.RuleBlueBrush", "#2E3B82F6", "#4058A6FF", "#660080FF"},
    {"Quorin.RulePurpleBrush", "#2E8B5CF6", "#40BC8CFF", "#66FF00FF"},
    {"Quorin.RuleGrayBrush", "#26737B87", "#3D8B949E", "#66808080"},
    {"Quorin.RuleRedSwatchBrush", "#D93036", "#F85149", "#FF3030"},
    {"Quorin.RuleAmberSwatchBrush", "#E09B13", "#E3B341", "#FFA500"},
    {"Quorin.RuleGreenSwatchBrush", "#2DA44E", "#3FB950", "#3FF23F"},
    {"Quorin.RuleBlueSwatchBrush", "#3B82F6", "#58A6FF", "#1AEBFF"},
    {"Quorin.RulePurpleSwatchBrush", "#8B5CF6", "#BC8CFF", "#FF9BF5"},
    {"Quorin.RuleGraySwatchBrush", "#8B949E", "#A0A8B3", "#C0C0C0"},
    {"Quorin.ErrorBrush", "#CF222E", "#F85A52", "#FF6B6B"},
    {"Quorin.InfoBrush", "#0969DA", "#58A6FF", "#1AEBFF"},
    {"Quorin.Tone.BlueBrush", "#2563EB", "#60A5FA", "#FFFFFF"},
    {"Quorin.Tone.GreenBrush", "#15803D", "#4ADE80", "#FFFFFF"},
    {"Quorin.Tone.RedBrush", "#DC2626", "#F87171", "#FFFFFF"},
    {"Quorin.Tone.AmberBrush", "#C27803", "#FBBF24", "#FFFFFF"},
    {"Quorin.Tone.PurpleBrush", "#7C3AED", "#A78BFA", "#FFFFFF"},
    {"Quorin.Tone.TealBrush", "#0F8A80", "#2DD4BF", "#FFFFFF"},
    {"Quorin.Tone.OrangeBrush", "#EA580C", "#FB923C", "#FFFFFF"},
    {"Quorin.Tone.PinkBrush", "#DB2777", "#F472B6", "#FFFFFF"},
    {"Quorin.SelectionBrush", "#D6E4FF", "#243B63", "#1AEBFF"},
    {"Quorin.FocusBrush", "#0B57D0", "#7AA7FF", "#FFFF00"},
    {"Quorin.ScrimBrush", "#4D0B0E13", "#80000000", "#CC000000"},
    {"Quorin.SyntaxKeyBrush", "#0B57D0", "#7CC4FF", "#1AEBFF"},
    {"Quorin.SyntaxStringBrush", "#18794E", "#A5D6A7", "#3FF23F"},
    {"Quorin.SyntaxNumberBrush", "#B4441B", "#F5A97F", "#FFFF00"},
    {"Quorin.SyntaxLiteralBrush", "#8250DF", "#C6A0F6", "#FF9BF5"},
    {"Quorin.SyntaxBooleanBrush", "#8250DF", "#C6A0F6", "#FF9BF5"},
    {"Quorin.SyntaxNullBrush", "#8250DF", "#C6A0F6", "#FF9BF5"},
    {"Quorin.SyntaxBraceBrush", "#57606A", "#8B95A3", "#FFFFFF"},
    {"Quorin.SyntaxBracketBrush", "#57606A", "#8B95A3", "#FFFFFF"},
    {"Quorin.SyntaxPunctuationBrush", "#57606A", "#8B95A3", "#FFFFFF"},
    {"TreeViewItemBackgroundPointerOver", "#0D14171C", "#12FFFFFF", "#33FFFF00"},
    {"TreeViewItemForegroundSelected", "#14171C", "#ECEEF2", "#FFFFFF"},
    {"TreeViewItemForegroundSelectedPointerOver", "#14171C", "#ECEEF2", "#FFFFFF"},
    {"TreeViewItemForegroundPointerOver", "#14171C", "#ECEEF2", "#FFFFFF"},
};

// The kind decides which field of a row is read: Number, CornerRadius and Thickness use Values,
// Font and Color use Text. SharedValue needs a case for each kind.
enum class SharedKind { Number, Thickness, CornerRadius, Font, Color };

struct SharedToken {
    const char *Key;
    SharedKind Kind;
    double Values[4]; // a number or corner radius uses the first; a thickness all four
    const char *Text; // font stack or colour text
};

// These rows have no theme column, so one value is stored for all themes. Entries left out of
// Values are zero: {4} stands for 4, 0, 0, 0, of which a Number reads only the first. A Thickness
// must therefore spell out all four, as PagePadding does with 28, 22, 28, 22.
constexpr SharedToken sharedTokens[] = {
    {"Quorin.Space1", SharedKind::Number, {4}, nullptr},
    {"Quorin.Space2", SharedKind::Number, {8}, nullptr},
    {"Quorin.Space3", SharedKind::Number, {12}, nullptr},
    {"Quorin.Space4", SharedKind::Number, {16}, nullptr},
    {"Quorin.Space6", SharedKind::Number, {24}, nullptr},
    {"Quorin.Space8", SharedKind::Number, {32}, nullptr},
    {"Quorin.PagePadding", SharedKind::Thickness, {28, 22, 28, 22}, nullptr},
    {"Quorin.CardPadding", SharedKind::Thickness, {18, 14, 18, 14}, nullptr},
    {"Quorin.RadiusSmall", SharedKind::CornerRadius, {6}, nullptr},
    {"Quorin.RadiusMedium", SharedKind::CornerRadius, {8}, nullptr},
    {"Quorin.RadiusLarge", SharedKind::CornerRadius, {12}, nullptr},
    {"ControlCornerRadius", SharedKind::CornerRadius, {6}, nullptr},
    {"OverlayCornerRadius", SharedKind::CornerRadius, {10}, nullptr},
    {"Quorin.FontSizeCaption", SharedKind::Number, {12}, nullptr},
    {"Quorin.FontSizeBody", SharedKind::Number, {13}, nullptr},
    {"Quorin.FontSizeSubtitle", SharedKind::Number, {15}, nullptr},
    {"Quorin.FontSizeTitle", SharedKind::Number, {22}, nullptr},
    {"Quorin.FontSizeDisplay", SharedKind::Number, {30}, nullptr},
    {"Quorin.UiFont", SharedKind::Font, {}, DesignTokens::DefaultUiFont},
    {"Quorin.MonoFont", SharedKind::Font, {}, "Cascadia Code, Cascadia Mono, JetBrains Mono, Consolas, Menlo, DejaVu Sans Mono, monospace"},
    {"Quorin.TitleBarHeight", SharedKind::Number, {44}, nullptr},
    {"Quorin.SidebarWidth", SharedKind::Number, {228}, nullptr},
    {"Quorin.SidebarCollapsedWidth", SharedKind::Number, {56}, nullptr},
    {"Quorin.AccentColor", SharedKind::Color, {}, "#2F6FEB"},
    {"Quorin.AccentBrush", SharedKind::Color, {}, "#2F6FEB"},
    {"Quorin.AccentSubtleBrush", SharedKind::Color, {}, "#1F2F6FEB"},
    {"Quorin.OnAccentBrush", SharedKind::Color, {}, "#FFFFFF"},
};

// Adds one cell of the colour table. The value is captured as a bare pointer and read only when
// the brush is first wanted, so callers must pass text with static lifetime, never a temporary
// buffer.
void AddColor(ResourceDictionary &dictionary, const char *key, const char *value)
{
    // Leaving the key out is what makes the fall-through work; an entry holding an empty value
    // would still be an entry.
    if (value == nullptr) {
        return;
    }
    const QString name = QString::fromLatin1(key);
    // Compares the characters, not the pointers, since equal literals need not share an address.
    // The shadow is parsed at once, and "none" in the high-contrast column takes the same path.
    if (qstrcmp(key, shadowKey) == 0) {
        dictionary.Add(name, QVariant::fromValue(BoxShadows::Parse(QString::fromLatin1(value))));
        return;
    }
    // Brushes are made on first use; most views look up only a few of them.
    dictionary.AddDeferred(name, [value] { return QVariant(BuiltInColor(value)); });
}

// Builds the dictionary of one theme from the column that the member pointer names. For
// ComboBoxBackground, the Light column gives "#FFFFFF" and adds an entry, while the Dark column
// gives null and adds none. Ownership passes to the caller, and Build hands it on to the root.
std::unique_ptr<ResourceDictionary> ThemeTokens(const char *ColorToken::*column)
{
    auto dictionary = std::make_unique<ResourceDictionary>();
    for (const ColorToken &token : colorTokens) {
        AddColor(*dictionary, token.Key, token.*column);
    }
    return dictionary;
}

QVariant SharedValue(const SharedToken &token)
{
    switch (token.Kind) {
    case SharedKind::Number:
    case SharedKind::CornerRadius:
        // Numbers and corner radii both become a plain double, so a reader of the dictionary
        // cannot tell the two kinds apart.
        return token.Values[0];
    case SharedKind::Thickness:
        // QMarginsF takes left, top, right, bottom, so CardPadding's 18, 14, 18, 14 means 18 at
        // the sides and 14 above and below.
        return QVariant::fromValue(QMarginsF(token.Values[0], token.Values[1], token.Values[2], token.Values[3]));
    case SharedKind::Font:
        // The whole comma-separated stack goes into one FontFamily; it is not split here.
        return QVariant::fromValue(FontFamily{QString::fromLatin1(token.Text)});
    case SharedKind::Color:
        return BuiltInColor(token.Text);
    }
    // Reached only by a kind without a case above, which would then be stored as an invalid
    // variant.
    return {};
}

} // namespace

// Each call returns a separate, modifiable dictionary, so a caller may change its own without
// touching the one that Shared hands out.
std::shared_ptr<ResourceDictionary> DesignTokens::Build()
{
    auto root = std::make_shared<ResourceDictionary>();
    root->SetThemeDictionary(ThemeVariant::Light(), ThemeTokens(&ColorToken::Light));
    root->SetThemeDictionary(ThemeVariant::Dark(), ThemeTokens(&ColorToken::Dark));
    root->SetThemeDictionary(ThemeManager::HighContrast(), ThemeTokens(&ColorToken::HighContrast));
    for (const SharedToken &token : sharedTokens) {
        root->Add(QString::fromLatin1(token.Key), SharedValue(token));
    }
    // Each factory copies the name, because the loop's reference is gone by the time an icon is
    // first looked up. PathOf is dereferenced without a check, so each name listed by
    // IconSet::Names must have a path.
    for (const QString &name : IconSet::Names()) {
        root->AddDeferredObject(IconKeyPrefix + name,
                                [name] { return std::make_unique<IconGeometry>(name, *IconSet::PathOf(name)); });
    }
    return root;
}

std::shared_ptr<const ResourceDictionary> DesignTokens::Shared()
{
    // Built on the first call and kept until the program ends; C++ makes this initialisation run
    // once even when threads race for it. The dictionary is const because all callers receive the
    // same one.
    static const std::shared_ptr<const ResourceDictionary> tokens = Build();
    return tokens;
}

} // namespace quorin::ui::theming
