/*
 * Holds the fixed theme data and turns it into theme definitions and resource dictionaries. Each
 * named theme is one column of the colour rows: NamedTable copies that column into a ColorTable,
 * and All() attaches it to the theme's definition when the list is built on first use. Get and
 * ForVariant search that one list and hand out references or pointers into it, which stay valid
 * until the program ends. Register walks the same list and gives the application a dictionary for
 * each theme that has a non-empty table, adding control, menu and drop-down colours picked by the
 * theme's dark or light flag.
 */
#include "ui/theming/ThemeCatalog.h"

#include "platform/core/Errors.h"
#include "ui/theming/ResourceDictionary.h"
#include "ui/theming/ResourceValues.h"
#include "ui/theming/ThemeManager.h"
#include "ui/theming/ThemeResources.h"
#include "ui/theming/ThemeVariant.h"

#include <QMetaEnum>

namespace quorin::ui::theming {

namespace {

// Sets the width of each row in namedColors. A row with too many values does not compile, but one
// with too few ends in null pointers, which NamedTable would turn into null strings, so a new
// theme needs a value in every row.
constexpr int namedThemeCount = 5; // Nord, Solarized Light, Solarized Dark, Midnight, Paper

// One resource key with its colour text per named theme. The position in Values is the column
// number that All() passes to NamedTable, not the theme's id: Nord has id 4 but column 0.
struct NamedColor {
    const char *Key;
    const char *Values[namedThemeCount];
};

// Eight-digit texts put alpha first: "#12FFFFFF" is white at alpha 0x12, that is 18 of 255 or
// about 7 percent, so hover colours tint what lies beneath. The row order becomes the order in
// which a theme adds its keys.
constexpr NamedColor namedColors[] = {
    {"Quorin.WindowBrush", {"#242933", "#EEE8D5", "#00212B", "#000000", "#F1EADB"}},
    {"Quorin.ChromeBrush", {"#272C36", "#EEE8D5", "#00252F", "#05060A", "#EFE6D3"}},
    {"Quorin.ChromeTranslucentBrush", {"#80272C36", "#99EEE8D5", "#8000252F", "#8005060A", "#99EFE6D3"}},
    {"Quorin.CanvasBrush", {"#2E3440", "#FDF6E3", "#002B36", "#0A0B10", "#F8F3E8"}},
    {"Quorin.SurfaceBrush", {"#323946", "#FFFBF0", "#03313D", "#101219", "#FFFCF5"}},
    {"Quorin.SurfaceAltBrush", {"#3B4252", "#F5EEDA", "#073642", "#161923", "#F3ECDD"}},
    {"Quorin.SidebarBrush", {"#272C36", "#EEE8D5", "#00252F", "#05060A", "#EFE6D3"}},
    {"Quorin.BorderBrush", {"#3F4757", "#E2DAC2", "#0D4250", "#1F2335", "#E2D8C3"}},
    {"Quorin.BorderStrongBrush", {"#4C566A", "#CFC5A8", "#1A5260", "#2D334B", "#CDBFA2"}},
    {"Quorin.TextPrimaryBrush", {"#ECEFF4", "#073642", "#EEE8D5", "#F2F3F7", "#2B2118"}},
    {"Quorin.TextSecondaryBrush", {"#D8DEE9", "#475B62", "#B5C0BF", "#B1B7C9", "#5C4D3C"}},
    {"Quorin.TextTertiaryBrush", {"#A7B1C2", "#58696E", "#93A1A1", "#8D94AA", "#6E5F4D"}},
    {"Quorin.HoverBrush", {"#12FFFFFF", "#0D073642", "#12FFFFFF", "#12FFFFFF", "#0D2B2118"}},
    {"Quorin.PressedBrush", {"#1FFFFFFF", "#1A073642", "#1FFFFFFF", "#1FFFFFFF", "#1A2B2118"}},
    {"Quorin.SuccessBrush", {"#A3BE8C", "#5C6E00", "#A3B728", "#4ADE80", "#2F6B2F"}},
    {"Quorin.WarningBrush", {"#EBCB8B", "#866100", "#D9A51A", "#FACC15", "#8A5A00"}},
    {"Quorin.ErrorBrush", {"#EA9AA1", "#C22B28", "#F1746E", "#FF6B6B", "#B3261E"}},
    {"Quorin.InfoBrush", {"#88C0D0", "#1C6BA3", "#55A8E6", "#60A5FA", "#2B5D8A"}},
    {"Quorin.SelectionBrush", {"#3B4A63", "#E8DFC4", "#0F4A5A", "#1F2A4D", "#EADBC0"}},
    {"Quorin.FocusBrush", {"#88C0D0", "#1D6EA8", "#55A8E6", "#A99CFF", "#8A4B12"}},
    {"Quorin.SyntaxKeyBrush", {"#88C0D0", "#1D6EA8", "#55A8E6", "#82AAFF", "#1F5F99"}},
    {"Quorin.SyntaxStringBrush", {"#A3BE8C", "#1F7770", "#3FAAA2", "#C3E88D", "#2F6B2F"}},
    {"Quorin.SyntaxNumberBrush", {"#DBA391", "#B94414", "#E38052", "#F78C6C", "#A6460F"}},
    {"Quorin.SyntaxLiteralBrush", {"#C4A7BF", "#5F63AC", "#9095D9", "#C792EA", "#7A3E9D"}},
    {"Quorin.SyntaxBooleanBrush", {"#C4A7BF", "#5F63AC", "#9095D9", "#C792EA", "#7A3E9D"}},
    {"Quorin.SyntaxNullBrush", {"#C4A7BF", "#BE3175", "#E475AC", "#C792EA", "#7A3E9D"}},
    {"Quorin.SyntaxBraceBrush", {"#9AA5B8", "#657B83", "#839496", "#89DDFF", "#6E5F4D"}},
    {"Quorin.SyntaxBracketBrush", {"#9AA5B8", "#657B83", "#839496", "#89DDFF", "#6E5F4D"}},
    {"Quorin.SyntaxPunctuationBrush", {"#9AA5B8", "#657B83", "#839496", "#7E86A3", "#6E5F4D"}},
    {"TreeViewItemBackgroundPointerOver", {"#12FFFFFF", "#0D073642", "#12FFFFFF", "#12FFFFFF", "#0D2B2118"}},
    {"TreeViewItemForegroundSelected", {"#ECEFF4", "#073642", "#EEE8D5", "#F2F3F7", "#2B2118"}},
    {"TreeViewItemForegroundSelectedPointerOver", {"#ECEFF4", "#073642", "#EEE8D5", "#F2F3F7", "#2B2118"}},
    {"TreeViewItemForegroundPointerOver", {"#ECEFF4", "#073642", "#EEE8D5", "#F2F3F7", "#2B2118"}},
};

// Keys a named theme derives from its own table when the table lacks them: the source differs for dark
// and light themes.
struct DerivedKey {
    const char *Key;
    const char *DarkSource;
    const char *LightSource;
};

// Each source must be a key of namedColors, because ThemeDictionary skips an entry whose source
// the table lacks. Example for "Quorin.ControlBrush": Nord is dark and takes its SurfaceAltBrush,
// "#3B4252", while Paper is light and takes its SurfaceBrush, "#FFFCF5".
constexpr DerivedKey derivedKeys[] = {
    {"Quorin.ControlBrush", "Quorin.SurfaceAltBrush", "Quorin.SurfaceBrush"},
    {"Quorin.ControlHoverBrush", "Quorin.BorderBrush", "Quorin.SurfaceAltBrush"},
    {"Quorin.ControlPressedBrush", "Quorin.BorderStrongBrush", "Quorin.BorderStrongBrush"},
    {"Quorin.ControlBorderBrush", "Quorin.BorderStrongBrush", "Quorin.BorderStrongBrush"},
    {"Quorin.MenuBrush", "Quorin.SurfaceAltBrush", "Quorin.SurfaceBrush"},
    {"MenuFlyoutItemBackgroundPointerOver", "Quorin.BorderBrush", "Quorin.SurfaceAltBrush"},
    {"ComboBoxDropDownBackground", "Quorin.SurfaceAltBrush", "Quorin.SurfaceBrush"},
};

// The column must lie in 0 to 4; it is not checked. Every call allocates a new table, and
// definitions compare tables by pointer, so two calls for the same column give definitions that
// are not equal.
std::shared_ptr<const ColorTable> NamedTable(int column)
{
    auto table = std::make_shared<ColorTable>();
    for (const NamedColor &color : namedColors) {
        table->emplace_back(QString::fromLatin1(color.Key), QString::fromLatin1(color.Values[column]));
    }
    return table;
}

// Lowers only the first letter, so SolarizedLight becomes "solarizedLight" and its name key
// "theme.solarizedLight". Indexing the first character is valid because ThemePreferenceName
// returns at least one character, even for an unknown id.
QString CamelId(ThemePreference id)
{
    QString name = ThemePreferenceName(id);
    name[0] = name[0].toLower();
    return name;
}

// Keeps the address of variant, not a copy, so the argument must outlive the catalogue; the
// accessors used in All() return function-local statics for this reason. A null accent means the
// theme has none of its own, and EffectiveAccent then falls back to the product's accent.
QuorinThemeDefinition Define(ThemePreference id, const ThemeVariant &variant, bool isDark, const char *accent,
                             ThemePreview preview, std::shared_ptr<const ColorTable> colors)
{
    return QuorinThemeDefinition{id,
                                 QStringLiteral("theme.") + CamelId(id),
                                 &variant,
                                 isDark,
                                 accent == nullptr ? std::nullopt : std::optional<QString>(QString::fromLatin1(accent)),
                                 std::move(preview),
                                 std::move(colors)};
}

// For the named themes these texts repeat values from namedColors by hand, so a change there has
// to be made here as well. The SecondaryText slot carries the theme's "Quorin.TextTertiaryBrush"
// colour: for Nord both are "#A7B1C2".
ThemePreview Preview(const char *window, const char *sidebar, const char *surface, const char *text,
                     const char *secondaryText, const char *accent)
{
    return ThemePreview{QString::fromLatin1(window), QString::fromLatin1(sidebar),     QString::fromLatin1(surface),
                        QString::fromLatin1(text),   QString::fromLatin1(secondaryText), QString::fromLatin1(accent)};
}

QString Member(const char *name, const QString &value)
{
    return QString::fromLatin1(name) + QStringLiteral(" = ") + value;
}

// A missing accent prints as nothing after the equals sign, the same as an accent that is present
// but empty.
QString Optional(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

QString Bool(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Works in two passes: first the theme's own table, then the derived keys that the table does not
// define itself. An explicit row in namedColors therefore wins over derivation, and adding one is
// the way to override a derived colour for the named themes.
std::unique_ptr<ResourceDictionary> ThemeDictionary(const QuorinThemeDefinition &theme)
{
    auto dictionary = std::make_unique<ResourceDictionary>();
    // A lookup copy of the table, needed because ColorTable is a plain vector without access by
    // key. Derived entries are not put into it, which keeps the result independent of the order of
    // derivedKeys.
    QHash<QString, QString> given;
    for (const auto &[key, value] : *theme.Colors) {
        // The Latin-1 temporary lives until the end of the full expression, so the pointer is
        // valid during the call; it must not be stored in a variable for later use.
        dictionary->Add(key, BuiltInColor(value.toLatin1().constData()));
        given.insert(key, value);
    }
    for (const DerivedKey &derived : derivedKeys) {
        const QString key = QString::fromLatin1(derived.Key);
        const QString source = QString::fromLatin1(theme.IsDark ? derived.DarkSource : derived.LightSource);
        // The source colour comes from the table itself, never from what was derived before.
        if (!given.contains(key) && given.contains(source)) {
            dictionary->Add(key, BuiltInColor(given.value(source).toLatin1().constData()));
        }
    }
    return dictionary;
}

} // namespace

// The names are indexed by the enum's numeric value, so their order must follow the enum. A value
// outside 0 to 8 comes back as its decimal text, for example "12".
QString ThemePreferenceName(ThemePreference id)
{
    static const char *const names[] = {"System", "Light",         "Dark",     "HighContrast", "Nord",
                                        "SolarizedLight", "SolarizedDark", "Midnight", "Paper"};
    const int index = static_cast<int>(id);
    // The bound repeats the length of names: a new theme needs both a name in the array and a
    // higher bound here.
    return index >= 0 && index < 9 ? QString::fromLatin1(names[index]) : QString::number(index);
}

QString ThemePreview::ToString() const
{
    return QStringLiteral("ThemePreview { ")
        + QStringList{Member("Window", Window),   Member("Sidebar", Sidebar),
                      Member("Surface", Surface), Member("Text", Text),
                      Member("SecondaryText", SecondaryText), Member("Accent", Accent)}
              .join(QStringLiteral(", "))
        + QStringLiteral(" }");
}

// The colour table appears only as its entry count, "ColorTable(33)" for a named theme and
// "ColorTable(0)" for an empty or null one. A null variant prints as empty text.
QString QuorinThemeDefinition::ToString() const
{
    return QStringLiteral("QuorinThemeDefinition { ")
        + QStringList{Member("Id", ThemePreferenceName(Id)),
                      Member("NameKey", NameKey),
                      Member("Variant", Variant == nullptr ? QString() : Variant->Key()),
                      Member("IsDark", Bool(IsDark)),
                      Member("Accent", Optional(Accent)),
                      Member("Preview", Preview.ToString()),
                      Member("Colors", QStringLiteral("ColorTable(%1)").arg(Colors ? Colors->size() : 0)),
                      Member("IsNamed", Bool(IsNamed()))}
              .join(QStringLiteral(", "))
        + QStringLiteral(" }");
}

// Variants are compared by value through SameVariant, which also accepts null. A copied definition
// equals its source because both share one table pointer, and the four themes without colours
// share one empty table.
bool operator==(const QuorinThemeDefinition &a, const QuorinThemeDefinition &b)
{
    return a.Id == b.Id && a.NameKey == b.NameKey && SameVariant(a.Variant, b.Variant) && a.IsDark == b.IsDark
        && a.Accent == b.Accent && a.Preview == b.Preview && a.Colors == b.Colors;
}

namespace ThemeCatalog {

// Created on the first call and kept until the program ends, so its address can be stored in the
// catalogue. Here and in the four accessors below, the parent agrees with the IsDark flag in
// All(): Dark for true, Light for false.
const ThemeVariant &NordVariant()
{
    static const ThemeVariant variant(QStringLiteral("Nord"), &ThemeVariant::Dark());
    return variant;
}

const ThemeVariant &SolarizedLightVariant()
{
    static const ThemeVariant variant(QStringLiteral("SolarizedLight"), &ThemeVariant::Light());
    return variant;
}

const ThemeVariant &SolarizedDarkVariant()
{
    static const ThemeVariant variant(QStringLiteral("SolarizedDark"), &ThemeVariant::Dark());
    return variant;
}

const ThemeVariant &MidnightVariant()
{
    static const ThemeVariant variant(QStringLiteral("Midnight"), &ThemeVariant::Dark());
    return variant;
}

const ThemeVariant &PaperVariant()
{
    static const ThemeVariant variant(QStringLiteral("Paper"), &ThemeVariant::Light());
    return variant;
}

const QList<QuorinThemeDefinition> &All()
{
    using enum ThemePreference;
    // The initialiser runs once, on the first call, and the list is const afterwards, so pointers
    // to its elements stay valid. System must stay first because Get falls back to the first
    // entry. The shared empty table makes IsNamed() false for the first four, which is how
    // ForVariant and Register pass over them.
    static const QList<QuorinThemeDefinition> all = [] {
        const auto none = std::make_shared<const ColorTable>(); // one empty table shared by the four
        return QList<QuorinThemeDefinition>{
            Define(System, ThemeVariant::Default(), false, nullptr,
                   Preview("#F3F4F7", "#101216", "#FFFFFF", "#14171C", "#8A929B", "#2F6FEB"), none),
            Define(Light, ThemeVariant::Light(), false, nullptr,
                   Preview("#F3F4F7", "#FFFFFF", "#FFFFFF", "#14171C", "#656C76", "#2F6FEB"), none),
            Define(Dark, ThemeVariant::Dark(), true, nullptr,
                   Preview("#101216", "#14171B", "#1D2026", "#ECEEF2", "#8A929B", "#2F6FEB"), none),
            Define(HighContrast, ThemeManager::HighContrast(), true, nullptr,
                   Preview("#000000", "#000000", "#000000", "#FFFFFF", "#FFFF00", "#1AEBFF"), none),
            Define(Nord, NordVariant(), true, "#5E81AC",
                   Preview("#242933", "#272C36", "#323946", "#ECEFF4", "#A7B1C2", "#5E81AC"), NamedTable(0)),
            Define(SolarizedLight, SolarizedLightVariant(), false, "#268BD2",
                   Preview("#EEE8D5", "#EEE8D5", "#FFFBF0", "#073642", "#58696E", "#268BD2"), NamedTable(1)),
            Define(SolarizedDark, SolarizedDarkVariant(), true, "#268BD2",
                   Preview("#00212B", "#00252F", "#03313D", "#EEE8D5", "#93A1A1", "#268BD2"), NamedTable(2)),
            Define(Midnight, MidnightVariant(), true, "#8B7CF6",
                   Preview("#000000", "#05060A", "#101219", "#F2F3F7", "#8D94AA", "#8B7CF6"), NamedTable(3)),
            Define(Paper, PaperVariant(), false, "#9C5414",
                   Preview("#F1EADB", "#EFE6D3", "#FFFCF5", "#2B2118", "#6E5F4D", "#9C5414"), NamedTable(4)),
        };
    }();
    return all;
}

// Each preset is written as "#RRGGBB", the form EffectiveAccent accepts from the settings, so a
// chosen preset can be stored there as it stands.
const QStringList &AccentPresets()
{
    static const QStringList presets{
        QStringLiteral("#2F6FEB"), QStringLiteral("#0E7C86"), QStringLiteral("#2DA44E"), QStringLiteral("#9A6700"),
        QStringLiteral("#D1480E"), QStringLiteral("#CF222E"), QStringLiteral("#BF3989"), QStringLiteral("#8250DF"),
        QStringLiteral("#5E81AC"), QStringLiteral("#6E7781"),
    };
    return presets;
}

const QuorinThemeDefinition &Get(ThemePreference id)
{
    for (const QuorinThemeDefinition &theme : All()) {
        if (theme.Id == id) {
            return theme;
        }
    }
    return All().first();
}

const QuorinThemeDefinition *ForVariant(const ThemeVariant *variant)
{
    if (variant == nullptr) {
        return nullptr;
    }
    for (const QuorinThemeDefinition &theme : All()) {
        // Compares by value, so a variant object other than the catalogue's own still finds its
        // theme if the two are equal.
        if (theme.IsNamed() && SameVariant(theme.Variant, variant)) {
            return &theme;
        }
    }
    return nullptr;
}

// Each dictionary is handed over with its ownership, and SetThemeDictionary emits ResourcesChanged
// each time, so one call emits it five times. The null check comes before the loop, so a failed
// call changes nothing.
void Register(ThemeResources *app)
{
    if (app == nullptr) {
        throw core::ArgumentNullException(QStringLiteral("app"));
    }
    for (const QuorinThemeDefinition &theme : All()) {
        if (theme.IsNamed()) {
            app->SetThemeDictionary(*theme.Variant, ThemeDictionary(theme));
        }
    }
}

} // namespace ThemeCatalog

} // namespace quorin::ui::theming
