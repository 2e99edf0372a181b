#pragma once

#include <QObject>
#include <QVariant>

#include <memory>

namespace quorin::ui::theming {

class ResourceDictionary;
class ThemeVariant;

// The application's theme resources: its own entries (accent, interface font), the named themes'
// dictionaries, and below them the style dictionaries (the design tokens). It also holds the theme
// variant the application requests. Everything a view shows resolves through Lookup(); a write emits
// ResourcesChanged so that the QML side republishes. UI thread only.
class ThemeResources : public QObject
{
    Q_OBJECT
public:
    explicit ThemeResources(QObject *parent = nullptr);
    ~ThemeResources() override;

    // The instance the QML theme singleton reads; set by the application (or a test) before any view
    // loads. Null when none is set or it was destroyed.
    [[nodiscard]] static ThemeResources *Current();
    static void SetCurrent(ThemeResources *resources);

    // Adds a style dictionary below the application's own entries.
    void AddStyles(std::shared_ptr<const ResourceDictionary> styles);

    void Set(const QString &key, const QVariant &value);
    void SetThemeDictionary(const ThemeVariant &variant, std::unique_ptr<ResourceDictionary> dictionary);

    [[nodiscard]] const ThemeVariant &RequestedVariant() const { return *m_requested; }
    void SetRequestedVariant(const ThemeVariant &variant);

    // The variant lookups use: the requested one, with the default variant resolved to Light or Dark by
    // the desktop's preference.
    [[nodiscard]] const ThemeVariant &ActualVariant() const;

    // The desktop's light or dark preference; read from the application palette at construction.
    [[nodiscard]] bool SystemPrefersDark() const { return m_systemPrefersDark; }
    void SetSystemPrefersDark(bool value);

    // The value of key under the actual variant; an invalid QVariant when nothing defines it.
    [[nodiscard]] QVariant Lookup(const QString &key) const;
    // Same, without consulting any theme dictionary (icons are looked up this way).
    [[nodiscard]] QVariant LookupWithoutVariant(const QString &key) const;

    // Every key any dictionary defines.
    [[nodiscard]] QStringList AllKeys() const;

Q_SIGNALS:
    void ResourcesChanged();

private:
    void SetVariant(const ThemeVariant *requested, bool systemPrefersDark);

    std::unique_ptr<ResourceDictionary> m_resources;
    const ThemeVariant *m_requested;
    bool m_systemPrefersDark = false;
};

} // namespace quorin::ui::theming
