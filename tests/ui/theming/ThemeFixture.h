#pragma once

#include "tests/ui/QtPrinters.h"
#include "ui/theming/DesignTokens.h"
#include "ui/theming/ResourceValues.h"
#include "ui/theming/ThemeCatalog.h"
#include "ui/theming/ThemeResources.h"

#include <QColor>

#include <memory>

namespace quorin::testing {

// Application resources as start-up prepares them: the design tokens below, the named themes
// registered, the desktop preferring light.
inline std::unique_ptr<ui::theming::ThemeResources> MakeThemeResources()
{
    auto app = std::make_unique<ui::theming::ThemeResources>();
    app->SetSystemPrefersDark(false);
    app->AddStyles(ui::theming::DesignTokens::Shared());
    ui::theming::ThemeCatalog::Register(app.get());
    return app;
}

// A looked-up colour in the tables' notation, or "(none)".
inline QString ColorAt(const ui::theming::ThemeResources &app, const QString &key)
{
    const QVariant value = app.Lookup(key);
    return value.isValid() ? ui::theming::ColorText(value.value<QColor>()) : QStringLiteral("(none)");
}

} // namespace quorin::testing
