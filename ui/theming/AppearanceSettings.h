#pragma once

#include "ui/theming/ThemeCatalog.h"

#include <QString>

namespace quorin::ui::theming {

// The part of the application settings that decides the look.
// TODO: take these from AppSettings once the settings service is merged.
struct AppearanceSettings {
    ThemePreference Theme = ThemePreference::System;
    QString AccentColor; // empty (automatic) or "#RRGGBB"

    // True for "#" followed by exactly six hexadecimal digits, in either case.
    [[nodiscard]] static bool IsHexColor(const QString &text);
};

} // namespace quorin::ui::theming
