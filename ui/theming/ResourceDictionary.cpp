/*
 * Resolves keys through layers of dictionaries and makes deferred values on demand. Own answers
 * from one dictionary's entries and runs a pending factory; Lookup asks it first, then recurses
 * into theme and merged dictionaries. m_entries and m_order are changed together, so an own key is
 * listed exactly once, in the order of first insertion.
 */
#include "ui/theming/ResourceDictionary.h"

#include "platform/core/Errors.h"
#include "ui/theming/ThemeVariant.h"

#include <QObject>

namespace quorin::ui::theming {

// Defaulted here because destroying m_owned needs the full QObject type, which the header only
// declares.
ResourceDictionary::~ResourceDictionary() = default;

void ResourceDictionary::Add(const QString &key, QVariant value)
{
    if (m_entries.contains(key)) {
        throw core::ArgumentException(QStringLiteral("An item with the same key has already been added. Key: %1").arg(key),
                                      QStringLiteral("key"));
    }
    m_entries.insert(key, Entry{std::move(value), {}});
    m_order.append(key);
}

void ResourceDictionary::AddDeferred(const QString &key, Factory factory)
{
    if (!factory) {
        throw core::ArgumentNullException(QStringLiteral("factory"));
    }
    // Add comes first, so a duplicate key throws before the existing entry's factory is touched.
    Add(key, QVariant());
    m_entries[key].Make = std::move(factory);
}

void ResourceDictionary::AddDeferredObject(const QString &key, ObjectFactory factory)
{
    // Tested here because the lambda below is never empty, so AddDeferred could not notice a
    // missing factory.
    if (!factory) {
        throw core::ArgumentNullException(QStringLiteral("factory"));
    }
    AddDeferred(key, [this, factory = std::move(factory)] {
        m_owned.push_back(factory());
        return QVariant::fromValue(m_owned.back().get());
    });
}

void ResourceDictionary::Set(const QString &key, QVariant value)
{
    if (!m_entries.contains(key)) {
        m_order.append(key);
    }
    // A pending factory goes with the old entry, but an object already made stays in m_owned, so
    // pointers handed out earlier remain valid.
    m_entries.insert(key, Entry{std::move(value), {}});
}

ResourceDictionary &ResourceDictionary::ThemeDictionary(const ThemeVariant &variant)
{
    auto &slot = m_themes[variant.Key()];
    if (!slot) {
        slot = std::make_unique<ResourceDictionary>();
    }
    return *slot;
}

void ResourceDictionary::SetThemeDictionary(const ThemeVariant &variant, std::unique_ptr<ResourceDictionary> dictionary)
{
    if (!dictionary) {
        throw core::ArgumentNullException(QStringLiteral("dictionary"));
    }
    // An earlier dictionary is destroyed here together with the objects it made, which ends
    // references obtained from ThemeDictionary.
    m_themes[variant.Key()] = std::move(dictionary);
}

const ResourceDictionary *ResourceDictionary::FindThemeDictionary(const QString &variantKey) const
{
    const auto found = m_themes.find(variantKey);
    return found == m_themes.end() ? nullptr : found->second.get();
}

void ResourceDictionary::AddMerged(std::shared_ptr<const ResourceDictionary> dictionary)
{
    if (!dictionary) {
        throw core::ArgumentNullException(QStringLiteral("dictionary"));
    }
    m_merged.push_back(std::move(dictionary));
}

QVariant ResourceDictionary::Own(const QString &key) const
{
    const auto found = m_entries.constFind(key);
    if (found == m_entries.cend()) {
        return {};
    }
    const Entry &entry = *found;
    if (entry.Make) {
        // Taken out first: the factory must run once even if it looks this dictionary up again.
        const Factory make = std::exchange(entry.Make, nullptr);
        // Meanwhile a nested lookup of this key finds an invalid value and goes on to the other
        // layers. The factory must not add entries to this dictionary, since entry refers into the
        // hash.
        entry.Value = make();
    }
    return entry.Value;
}

QVariant ResourceDictionary::Lookup(const QString &key, const ThemeVariant *variant) const
{
    if (QVariant own = Own(key); own.isValid()) {
        return own;
    }
    for (const ThemeVariant *v = variant; v != nullptr; v = v->InheritsFrom()) {
        if (const ResourceDictionary *theme = FindThemeDictionary(v->Key())) {
            // The null variant keeps the search out of nested theme dictionaries; inheritance is
            // walked by the loop here.
            if (QVariant value = theme->Lookup(key, nullptr); value.isValid()) {
                return value;
            }
        }
    }
    for (auto it = m_merged.rbegin(); it != m_merged.rend(); ++it) {
        if (QVariant value = (*it)->Lookup(key, variant); value.isValid()) {
            return value;
        }
    }
    return {};
}

QStringList ResourceDictionary::AllKeys() const
{
    QStringList keys;
    CollectKeys(keys);
    // A key defined by several theme dictionaries is reported once, at its first position.
    keys.removeDuplicates();
    return keys;
}

void ResourceDictionary::CollectKeys(QStringList &keys) const
{
    keys += m_order;
    for (const auto &theme : m_themes) {
        theme.second->CollectKeys(keys);
    }
    for (const auto &merged : m_merged) {
        merged->CollectKeys(keys);
    }
}

} // namespace quorin::ui::theming
