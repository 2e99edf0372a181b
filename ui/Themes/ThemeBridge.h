#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>

#include <QQmlPropertyMap>

namespace quorin::ui::theming {
class ThemeResources;
}

namespace quorin::ui::themes {

// The QML face of the application's theme resources: `Theme.tokens["Quorin.AccentBrush"]` in a binding
// follows every change of theme variant, accent and interface font. Colours arrive as colours, sizes as
// numbers, paddings as {left, top, right, bottom}, fonts as the family name to use, and shadows as a list
// of {x, y, blur, spread, color}. Icons are looked up with icon("Icon.Name").
class ThemeBridge : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(QQmlPropertyMap *tokens READ Tokens CONSTANT)
    Q_PROPERTY(QString variant READ Variant NOTIFY ThemeChanged)
    Q_PROPERTY(QStringList iconNames READ IconNames CONSTANT)
public:
    explicit ThemeBridge(theming::ThemeResources *resources, QObject *parent = nullptr);

    // The engine's singleton over ThemeResources::Current(); without one, an empty theme.
    static ThemeBridge *create(QQmlEngine *engine, QJSEngine *scriptEngine);

    [[nodiscard]] QQmlPropertyMap *Tokens() const { return m_tokens; }
    [[nodiscard]] QString Variant() const;
    // The names of the icon set, in its order (for pickers and galleries).
    [[nodiscard]] QStringList IconNames() const;

    // The icon object under key ("Icon.Delete"), the same on every call; null for an unknown key.
    Q_INVOKABLE QObject *icon(const QString &key) const;
    // The classes of an icon after its geometry changed: tone classes brought in line with geometry.
    Q_INVOKABLE QStringList applyTone(const QStringList &classes, QObject *geometry) const;
    // A style-class text ("tool compact") as its list of classes.
    Q_INVOKABLE QStringList classList(const QString &classes) const;

Q_SIGNALS:
    void ThemeChanged();

private:
    void Publish();
    // Makes the themed tool tip the one that every control of engine shows.
    static void InstallToolTip(QQmlEngine &engine);

    QPointer<theming::ThemeResources> m_resources;
    QQmlPropertyMap *m_tokens;
};

} // namespace quorin::ui::themes
