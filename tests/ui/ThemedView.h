#pragma once

#include "tests/ui/QmlHarness.h"
#include "tests/ui/theming/ThemeFixture.h"

#include <QColor>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace vellix::testing {

// Loads a view offscreen against its view model ("viewModel" among the properties), on a window painted
// in the current theme's canvas colour.
inline std::unique_ptr<QmlHarness> LoadThemedView(
    const CurrentTheme &theme, const QUrl &view, QObject *viewModel, QVariantMap properties = {})
{
    auto harness = std::make_unique<QmlHarness>();
    properties.insert(QStringLiteral("viewModel"), QVariant::fromValue(viewModel));
    harness->Load(view, properties);
    harness->Window()->setColor(theme.Lookup(QStringLiteral("Quorin.CanvasBrush")).value<QColor>());
    harness->Settle();
    return harness;
}

// The named item of the view; fails the test when there is none.
[[nodiscard]] inline QQuickItem *NamedItem(const QmlHarness &view, const QString &name)
{
    auto *item = qobject_cast<QQuickItem *>(view.Find(name));
    EXPECT_NE(item, nullptr) << name.toStdString();
    return item;
}

// Light and Dark pictures of the loaded view for a person to look at: build/screenshots/<prefix>-light.png
// and <prefix>-dark.png.
inline void SaveLightAndDarkScreenshots(QmlHarness &view, CurrentTheme &theme, const QString &prefix)
{
    using quorin::core::settings::ThemePreference;
    for (const auto &[look, name] : {std::pair {ThemePreference::Light, "light"}, {ThemePreference::Dark, "dark"}}) {
        theme.Apply(look);
        view.Window()->setColor(theme.Lookup(QStringLiteral("Quorin.CanvasBrush")).value<QColor>());
        view.Settle();
        view.Screenshot(QStringLiteral("%1-%2.png").arg(prefix, QString::fromLatin1(name)));
    }
}

} // namespace vellix::testing
