#pragma once

#include <QString>

namespace quorin::ui::theming {

// A theme variant is identified by its key and may inherit from another variant: a resource that a
// variant's dictionaries lack is looked up under the variant it inherits from. Variants are long-lived
// statics; they are passed around by pointer or reference and compared by key.
class ThemeVariant
{
public:
    ThemeVariant(QString key, const ThemeVariant *inheritsFrom);

    [[nodiscard]] const QString &Key() const { return m_key; }
    [[nodiscard]] const ThemeVariant *InheritsFrom() const { return m_inheritsFrom; }

    // The toolkit's own variants. Default follows the desktop's light or dark preference.
    [[nodiscard]] static const ThemeVariant &Default();
    [[nodiscard]] static const ThemeVariant &Light();
    [[nodiscard]] static const ThemeVariant &Dark();

    friend bool operator==(const ThemeVariant &a, const ThemeVariant &b) { return a.m_key == b.m_key; }

private:
    QString m_key;
    const ThemeVariant *m_inheritsFrom;
};

// True when both are null, or both are present with equal keys.
[[nodiscard]] bool SameVariant(const ThemeVariant *a, const ThemeVariant *b);

} // namespace quorin::ui::theming
