#pragma once

#include "ui/theming/DesignTokens.h"
#include "ui/theming/ThemeCatalog.h"
#include "ui/theming/ThemeManager.h"
#include "ui/theming/ThemeResources.h"

#include <memory>

namespace vellix::bench {

// The application's theme, which a view's colours come from, made current; the caller clears the current
// theme before the returned one goes.
inline std::unique_ptr<quorin::ui::theming::ThemeResources> MakeTheme()
{
    auto theme = std::make_unique<quorin::ui::theming::ThemeResources>();
    theme->AddStyles(quorin::ui::theming::DesignTokens::Shared());
    quorin::ui::theming::ThemeCatalog::Register(theme.get());
    quorin::ui::theming::ThemeResources::SetCurrent(theme.get());
    quorin::ui::theming::ThemeManager::ApplyAppearance(theme.get(), {}, QStringLiteral("#D63B3B"));
    return theme;
}

} // namespace vellix::bench
