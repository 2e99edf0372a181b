#pragma once

#include "tests/ui/QtPrinters.h"
#include "platform/core/settings/AppSettings.h"
#include "ui/theming/DesignTokens.h"
#include "ui/theming/ResourceValues.h"
#include "ui/theming/ThemeCatalog.h"
#include "ui/theming/ThemeResources.h"

#include <QColor>

#include <memory>

namespace vellix::testing {

// Application resources as start-up prepares them: the design tokens below, the named themes
// registered, the desktop preferring light.
inline std::unique_ptr<quorin::ui::theming::ThemeResources> MakeThemeResources()
{
    auto app = std::make_unique<quorin::ui::theming::ThemeResources>();
    app->SetSystemPrefersDark(false);
    app->AddStyles(quorin::ui::theming::DesignTokens::Shared());
    quorin::ui::theming::ThemeCatalog::Register(app.get());
    return app;
}

// Settings that choose a theme and, optionally, an accent; everything else at its default.
inline quorin::core::settings::AppSettings Appearance(quorin::core::settings::ThemePreference theme,
                                                      const QString &accent = {})
{
    quorin::core::settings::AppSettings settings;
    settings.Theme = theme;
    settings.AccentColor = accent;
    return settings;
}

// A looked-up colour in the tables' notation, or "(none)".
inline QString ColorAt(const quorin::ui::theming::ThemeResources &app, const QString &key)
{
    const QVariant value = app.Lookup(key);
    return value.isValid() ? quorin::ui::theming::ColorText(value.value<QColor>()) : QStringLiteral("(none)");
}

} // namespace vellix::testing
