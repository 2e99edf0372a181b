#pragma once

#include "platform/core/settings/AppSettings.h"

#include <QColor>
#include <QString>
#include <QVariant>

namespace quorin::ui::pages {

// One theme card of the settings page: the theme, its name and the six colours of its small window
// picture, parsed once from the theme's preview.
struct ThemeChoice {
    Q_GADGET
    Q_PROPERTY(QString label MEMBER Label CONSTANT)
    Q_PROPERTY(QColor windowBrush MEMBER WindowBrush CONSTANT)
    Q_PROPERTY(QColor sidebarBrush MEMBER SidebarBrush CONSTANT)
    Q_PROPERTY(QColor surfaceBrush MEMBER SurfaceBrush CONSTANT)
    Q_PROPERTY(QColor textBrush MEMBER TextBrush CONSTANT)
    Q_PROPERTY(QColor secondaryTextBrush MEMBER SecondaryTextBrush CONSTANT)
    Q_PROPERTY(QColor accentBrush MEMBER AccentBrush CONSTANT)

public:
    core::settings::ThemePreference Value = core::settings::ThemePreference::System;
    QString Label;
    QColor WindowBrush;
    QColor SidebarBrush;
    QColor SurfaceBrush;
    QColor TextBrush;
    QColor SecondaryTextBrush;
    QColor AccentBrush;

    friend bool operator==(const ThemeChoice &, const ThemeChoice &) = default;
};

// One accent swatch: empty Value for automatic (the theme's own accent), else "#RRGGBB".
struct AccentChoice {
    Q_GADGET
    Q_PROPERTY(QString value MEMBER Value CONSTANT)
    Q_PROPERTY(QString label MEMBER Label CONSTANT)
    Q_PROPERTY(QColor brush MEMBER Brush CONSTANT)
    Q_PROPERTY(bool isAutomatic READ IsAutomatic CONSTANT)

public:
    QString Value;
    QString Label;
    QColor Brush;

    [[nodiscard]] bool IsAutomatic() const { return Value.isEmpty(); }

    friend bool operator==(const AccentChoice &, const AccentChoice &) = default;
};

// One entry of a plain choice list: a culture name (empty for the system language) or a number of
// seconds (0 for never).
struct Choice {
    Q_GADGET
    Q_PROPERTY(QVariant value MEMBER Value CONSTANT)
    Q_PROPERTY(QString label MEMBER Label CONSTANT)

public:
    QVariant Value;
    QString Label;

    friend bool operator==(const Choice &, const Choice &) = default;
};

} // namespace quorin::ui::pages
