#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QObject;

namespace quorin::ui::theming {

class ThemeVariant;

// Keyed theme resources: own entries, per-variant theme dictionaries and merged dictionaries, looked up
// in that order. Values are QColor (colours and brushes), double (sizes, radii), QMarginsF (paddings),
// FontFamily, BoxShadows or an IconGeometry pointer. UI thread only.
class ResourceDictionary
{
public:
    using Factory = std::function<QVariant()>;
    using ObjectFactory = std::function<std::unique_ptr<QObject>()>;

    ResourceDictionary() = default;
    ResourceDictionary(const ResourceDictionary &) = delete;
    ResourceDictionary &operator=(const ResourceDictionary &) = delete;
    ~ResourceDictionary();

    // Adds an entry; a key that is already present is a programming error and throws.
    void Add(const QString &key, QVariant value);
    // Adds an entry whose value is made on its first lookup and kept, so every lookup returns the same
    // value.
    void AddDeferred(const QString &key, Factory factory);
    // The same for an object, which the dictionary owns; every lookup returns that one object.
    void AddDeferredObject(const QString &key, ObjectFactory factory);
    // Stores with replace semantics.
    void Set(const QString &key, QVariant value);

    [[nodiscard]] bool Contains(const QString &key) const { return m_entries.contains(key); }
    [[nodiscard]] qsizetype Count() const { return m_entries.size(); }
    [[nodiscard]] const QStringList &Keys() const { return m_order; }

    // The dictionary used under a variant; created empty on first use. Replaces any earlier one when set.
    [[nodiscard]] ResourceDictionary &ThemeDictionary(const ThemeVariant &variant);
    void SetThemeDictionary(const ThemeVariant &variant, std::unique_ptr<ResourceDictionary> dictionary);
    [[nodiscard]] const ResourceDictionary *FindThemeDictionary(const QString &variantKey) const;

    void AddMerged(std::shared_ptr<const ResourceDictionary> dictionary);

    // Looks key up: own entries, then the theme dictionaries of variant and of the variants it
    // inherits from (none when variant is null), then the merged dictionaries, last added first.
    // An invalid QVariant when nothing defines the key.
    [[nodiscard]] QVariant Lookup(const QString &key, const ThemeVariant *variant) const;

    // Every key this dictionary can answer, in any variant, with its merged dictionaries.
    [[nodiscard]] QStringList AllKeys() const;

private:
    struct Entry {
        // Filled on first lookup of a deferred entry; lookups are logically const.
        mutable QVariant Value;
        mutable Factory Make;
    };

    [[nodiscard]] QVariant Own(const QString &key) const;
    void CollectKeys(QStringList &keys) const;

    QHash<QString, Entry> m_entries;
    QStringList m_order;
    std::map<QString, std::unique_ptr<ResourceDictionary>> m_themes; // by variant key
    std::vector<std::shared_ptr<const ResourceDictionary>> m_merged;
    // Objects made by deferred entries on lookup, which is logically const.
    mutable std::vector<std::unique_ptr<QObject>> m_owned;
};

} // namespace quorin::ui::theming
