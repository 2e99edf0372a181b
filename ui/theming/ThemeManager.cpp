/*
 * Translates appearance choices into writes on ThemeResources. ApplyAppearance first requests the
 * theme's variant from ThemeCatalog, then resolves the accent and passes it to ApplyAccent, which
 * derives the shades, translucent fills and text colour from that one colour. The fonts are
 * handled apart from this: a culture name becomes a family stack, which sets Qt's process-wide
 * font substitutions and is stored as a resource.
 */
#include "ui/theming/ThemeManager.h"

#include "platform/core/Errors.h"
#include "platform/core/Formatting.h"
#include "ui/theming/AppearanceSettings.h"
#include "ui/theming/DesignTokens.h"
#include "ui/theming/ResourceValues.h"
#include "ui/theming/ThemeResources.h"
#include "ui/theming/ThemeVariant.h"

#include <QFont>

namespace quorin::ui::theming {

namespace {

// Alpha 36 of 255, about 14 percent.
constexpr int subtleAlpha = 0x24;
constexpr double onAccentLuminanceLimit = 0.6;

void RequireApp(const ThemeResources *app)
{
    if (app == nullptr) {
        throw core::ArgumentNullException(QStringLiteral("app"));
    }
}

// For an amount in -1 to 1 the result stays within 0 to 255. Channel 47 at 0.15 gives 208 * 0.15 +
// 47 = 78.2, so 78; at -0.15 it gives 47 * 0.85 = 39.95, so 40.
int Mix(int channel, double amount)
{
    const double c = channel;
    const double mixed = amount >= 0 ? (255 - c) * amount + c : c * (amount + 1);
    return static_cast<int>(core::RoundHalfToEven(mixed));
}

struct AccentShade {
    const char *Key;
    double Amount;
};

constexpr AccentShade accentShades[] = {
    {"SystemAccentColorDark1", -0.15}, {"SystemAccentColorDark2", -0.30}, {"SystemAccentColorDark3", -0.45},
    {"SystemAccentColorLight1", 0.15}, {"SystemAccentColorLight2", 0.30}, {"SystemAccentColorLight3", 0.45},
};

} // namespace

namespace ThemeManager {

const ThemeVariant &HighContrast()
{
    static const ThemeVariant variant(QStringLiteral("HighContrast"), &ThemeVariant::Dark());
    return variant;
}

void Apply(ThemeResources *app, ThemePreference preference)
{
    RequireApp(app);
    app->SetRequestedVariant(*ThemeCatalog::Get(preference).Variant);
}

// The theme's accent is returned unchecked; ApplyAccent does the parsing and ignores text that is
// not a colour.
QString EffectiveAccent(const AppearanceSettings &settings, const QString &productAccent)
{
    if (AppearanceSettings::IsHexColor(settings.AccentColor)) {
        return settings.AccentColor;
    }
    const QuorinThemeDefinition &theme = ThemeCatalog::Get(settings.Theme);
    return theme.Accent.value_or(productAccent);
}

void ApplyAppearance(ThemeResources *app, const AppearanceSettings &settings, const QString &productAccent)
{
    Apply(app, settings.Theme);
    ApplyAccent(app, EffectiveAccent(settings, productAccent));
}

// Parses before the first write, so a rejected accent leaves the old set whole. A valid one makes
// 14 separate writes, each of which emits ResourcesChanged.
void ApplyAccent(ThemeResources *app, const QString &accent)
{
    RequireApp(app);
    const std::optional<QColor> parsed = ParseColor(accent);
    if (!parsed) {
        return;
    }
    const QColor color = *parsed;
    app->Set(QStringLiteral("SystemAccentColor"), color);
    for (const AccentShade &shade : accentShades) {
        app->Set(QString::fromLatin1(shade.Key), Shade(color, shade.Amount));
    }
    app->Set(QStringLiteral("Quorin.AccentColor"), color);
    app->Set(QStringLiteral("Quorin.AccentBrush"), color);
    QColor subtle = color;
    // Replaces the accent's own alpha instead of scaling it.
    subtle.setAlpha(subtleAlpha);
    for (const char *key : {"Quorin.AccentSubtleBrush", "TreeViewItemBackgroundSelected",
                            "TreeViewItemBackgroundSelectedPointerOver", "TreeViewItemBackgroundSelectedPressed"}) {
        app->Set(QString::fromLatin1(key), subtle);
    }
    // The comparison is strict, so an accent exactly at the limit still gets white. "#2F6FEB" has
    // a luminance of about 0.42 and gets white as well.
    const QColor onAccent = Luminance(color) > onAccentLuminanceLimit ? QColor(0x14, 0x17, 0x1C) : QColor(Qt::white);
    app->Set(QStringLiteral("Quorin.OnAccentBrush"), onAccent);
}

QColor Shade(const QColor &color, double amount)
{
    return QColor(Mix(color.red(), amount), Mix(color.green(), amount), Mix(color.blue(), amount), color.alpha());
}

double Luminance(const QColor &color)
{
    // Summed in the order R, G, B and then divided: the 0.6 limit is met exactly by #999999 this way.
    return (0.2126 * color.red() + 0.7152 * color.green() + 0.0722 * color.blue()) / 255;
}

} // namespace ThemeManager

namespace UiFonts {

// Takes the language before the first hyphen, in lower case: "zh-Hans-CN" gives "zh". Other
// languages insert nothing. Each inserted piece must end in a comma and space, because the common
// tail follows directly.
QString StackFor(const QString &cultureName)
{
    static const QHash<QString, QString> inserted{
        {QStringLiteral("ja"), QStringLiteral("Yu Gothic UI, Meiryo UI, Hiragino Sans, Noto Sans CJK JP, ")},
        {QStringLiteral("zh"), QStringLiteral("Microsoft YaHei UI, Microsoft YaHei, PingFang SC, Noto Sans CJK SC, ")},
        {QStringLiteral("ko"), QStringLiteral("Malgun Gothic, Apple SD Gothic Neo, Noto Sans CJK KR, ")},
        {QStringLiteral("ar"), QStringLiteral("Segoe UI, Geeza Pro, Noto Sans Arabic, ")},
    };
    const QString language = cultureName.section(QLatin1Char('-'), 0, 0).toLower();
    return QStringLiteral("fonts:Inter#Inter, ") + inserted.value(language)
        + QStringLiteral("Segoe UI Variable Text, Segoe UI, SF Pro Text, Ubuntu, sans-serif");
}

void Apply(ThemeResources *app, const QString &cultureName)
{
    RequireApp(app);
    const FontFamily font{StackFor(cultureName)};
    QStringList families = font.InstalledFamilies();
    // Relies on InstalledFamilies() never being empty; taking the first also removes it, so the
    // family is not listed as its own substitute.
    const QString primary = families.takeFirst();
    // Views name only the first family; Qt takes glyphs it lacks from its substitutes, in order.
    QFont::removeSubstitutions(primary);
    // Inserting appends to a family's existing list, so without the removal above, the previous
    // language's families would keep their place in front after a switch.
    QFont::insertSubstitutions(primary, families);
    app->Set(QStringLiteral("Quorin.UiFont"), QVariant::fromValue(font));
}

} // namespace UiFonts

} // namespace quorin::ui::theming
