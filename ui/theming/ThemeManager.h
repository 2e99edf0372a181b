#pragma once

#include "ui/theming/ThemeCatalog.h"

#include <QColor>
#include <QString>

namespace quorin::ui::theming {

class ThemeResources;
class ThemeVariant;

// Turns the appearance settings into application resources: the requested theme variant, the accent
// with its six shades, and the on-accent colour. UI thread only.
namespace ThemeManager {

// Key "HighContrast", inheriting from Dark.
[[nodiscard]] const ThemeVariant &HighContrast();

// Requests the variant of the chosen theme. Throws ArgumentNullException for a null app.
void Apply(ThemeResources *app, ThemePreference preference);

// The settings' accent when it is "#RRGGBB"; else the theme's own accent; else productAccent (which
// may be empty).
[[nodiscard]] QString EffectiveAccent(const core::settings::AppSettings &settings, const QString &productAccent);

void ApplyAppearance(ThemeResources *app, const core::settings::AppSettings &settings, const QString &productAccent);

// Writes the accent resources. An accent that is not a colour text writes nothing, so the previous
// accent stays. Throws ArgumentNullException for a null app.
void ApplyAccent(ThemeResources *app, const QString &accent);

// Mixes each colour channel towards white (amount >= 0) or black (amount < 0), rounding half to even;
// alpha is kept.
[[nodiscard]] QColor Shade(const QColor &color, double amount);

// Relative luminance from the 8-bit channels, without gamma linearisation, in 0..1.
[[nodiscard]] double Luminance(const QColor &color);

} // namespace ThemeManager

// The interface font stack per language, written as "Quorin.UiFont".
namespace UiFonts {

[[nodiscard]] QString StackFor(const QString &cultureName);

// Stores the stack for cultureName under "Quorin.UiFont", and makes the stack's installed families
// the fallbacks of its first family, so that text in the language's script finds its glyphs.
void Apply(ThemeResources *app, const QString &cultureName);

} // namespace UiFonts

} // namespace quorin::ui::theming
