#pragma once

#include "tests/ui/QtPrinters.h"
#include "platform/core/settings/AppSettings.h"
#include "ui/theming/DesignTokens.h"
#include "ui/theming/ResourceValues.h"
#include "ui/theming/ThemeCatalog.h"
#include "ui/theming/ThemeManager.h"
#include "ui/theming/ThemeResources.h"

#include <QColor>

#include <memory>
#include <utility>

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

// The application resources of MakeThemeResources, current for as long as this lives and in the Light
// theme to begin with, so that the views a test loads read their brushes from them.
class CurrentTheme
{
public:
    // accent: the product accent that every theme applied here uses.
    explicit CurrentTheme(QString accent = QStringLiteral("#D63B3B"))
        : m_accent(std::move(accent))
    {
        quorin::ui::theming::ThemeResources::SetCurrent(m_resources.get());
        Apply(quorin::core::settings::ThemePreference::Light);
    }
    ~CurrentTheme() { quorin::ui::theming::ThemeResources::SetCurrent(nullptr); }
    CurrentTheme(const CurrentTheme &) = delete;
    CurrentTheme &operator=(const CurrentTheme &) = delete;

    void Apply(quorin::core::settings::ThemePreference theme)
    {
        quorin::ui::theming::ThemeManager::ApplyAppearance(m_resources.get(), Appearance(theme), m_accent);
    }

    [[nodiscard]] quorin::ui::theming::ThemeResources &Resources() const { return *m_resources; }
    [[nodiscard]] QVariant Lookup(const QString &key) const { return m_resources->Lookup(key); }

private:
    std::unique_ptr<quorin::ui::theming::ThemeResources> m_resources = MakeThemeResources();
    QString m_accent;
};

// A base theme with the word that the pictures taken in it carry.
struct NamedTheme {
    quorin::core::settings::ThemePreference Theme;
    const char *Name;
};

// The themes that the screenshots of every view are taken and checked in: each promises readable text.
inline constexpr NamedTheme screenshotThemes[] = {{quorin::core::settings::ThemePreference::Light, "light"},
    {quorin::core::settings::ThemePreference::Dark, "dark"},
    {quorin::core::settings::ThemePreference::HighContrast, "contrast"}};

// The word that the pictures taken in theme carry, or an empty text for a theme that screenshots are not
// taken in.
[[nodiscard]] inline QString ScreenshotThemeName(quorin::core::settings::ThemePreference theme)
{
    for (const auto &[look, name] : screenshotThemes) {
        if (look == theme) {
            return QString::fromLatin1(name);
        }
    }
    return {};
}

// A looked-up colour in the tables' notation, or "(none)".
inline QString ColorAt(const quorin::ui::theming::ThemeResources &app, const QString &key)
{
    const QVariant value = app.Lookup(key);
    return value.isValid() ? quorin::ui::theming::ColorText(value.value<QColor>()) : QStringLiteral("(none)");
}

} // namespace vellix::testing
