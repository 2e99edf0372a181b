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

// Pictures of the loaded view in every screenshot theme, for a person to look at and checked for what a user
// sees: build/screenshots/<prefix>-light.png, <prefix>-dark.png and <prefix>-contrast.png.
inline void SaveThemedScreenshots(QmlHarness &view, CurrentTheme &theme, const QString &prefix)
{
    for (const auto &[look, name] : screenshotThemes) {
        theme.Apply(look);
        view.Window()->setColor(theme.Lookup(QStringLiteral("Quorin.CanvasBrush")).value<QColor>());
        view.Settle();
        view.Screenshot(QStringLiteral("%1-%2.png").arg(prefix, QString::fromLatin1(name)));
    }
}

} // namespace vellix::testing
