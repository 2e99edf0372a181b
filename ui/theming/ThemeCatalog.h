#pragma once

#include "platform/core/settings/AppSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorin::ui::theming {

class ThemeResources;
class ThemeVariant;

using ThemePreference = core::settings::ThemePreference;

[[nodiscard]] QString ThemePreferenceName(ThemePreference id);

// The six colours of a theme's preview card, each "#RRGGBB".
struct ThemePreview {
    QString Window;
    QString Sidebar;
    QString Surface;
    QString Text;
    QString SecondaryText;
    QString Accent;

    [[nodiscard]] QString ToString() const;
    friend bool operator==(const ThemePreview &, const ThemePreview &) = default;
};

// Resource key to colour text, in the order the theme adds them.
using ColorTable = std::vector<std::pair<QString, QString>>;

struct QuorinThemeDefinition {
    ThemePreference Id = ThemePreference::System;
    QString NameKey;
    const ThemeVariant *Variant = nullptr;
    bool IsDark = false;
    std::optional<QString> Accent;
    ThemePreview Preview;
    // Shared, never changed after the catalogue is built; compared by identity, not by content.
    std::shared_ptr<const ColorTable> Colors;

    [[nodiscard]] bool IsNamed() const { return Colors && !Colors->empty(); }
    [[nodiscard]] QString ToString() const;
    friend bool operator==(const QuorinThemeDefinition &a, const QuorinThemeDefinition &b);
};

// The fixed list of themes and accent presets the user can choose from.
namespace ThemeCatalog {

// The nine themes in id order: the index equals the id.
[[nodiscard]] const QList<QuorinThemeDefinition> &All();
[[nodiscard]] const QStringList &AccentPresets();

[[nodiscard]] const ThemeVariant &NordVariant();
[[nodiscard]] const ThemeVariant &SolarizedLightVariant();
[[nodiscard]] const ThemeVariant &SolarizedDarkVariant();
[[nodiscard]] const ThemeVariant &MidnightVariant();
[[nodiscard]] const ThemeVariant &PaperVariant();

// The definition of id; System for a value outside the list.
[[nodiscard]] const QuorinThemeDefinition &Get(ThemePreference id);

// The named theme requested under variant, or null (also for the System, Light, Dark and HighContrast
// variants, whose colours come from the design tokens alone).
[[nodiscard]] const QuorinThemeDefinition *ForVariant(const ThemeVariant *variant);

// Adds a theme dictionary per named theme to the application's resources: the theme's table plus the
// control, menu and drop-down keys derived from it. Throws ArgumentNullException for a null app.
void Register(ThemeResources *app);

} // namespace ThemeCatalog

} // namespace quorin::ui::theming
