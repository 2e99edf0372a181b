/*
 * Defines the built-in variants as function-local statics, so other code can keep their addresses,
 * and compares variants through pointers that may be null.
 */
#include "ui/theming/ThemeVariant.h"

namespace quorin::ui::theming {

// The parent is kept as a pointer and must outlive this variant.
ThemeVariant::ThemeVariant(QString key, const ThemeVariant *inheritsFrom)
    : m_key(std::move(key))
    , m_inheritsFrom(inheritsFrom)
{
}

const ThemeVariant &ThemeVariant::Default()
{
    static const ThemeVariant variant(QStringLiteral("Default"), nullptr);
    return variant;
}

const ThemeVariant &ThemeVariant::Light()
{
    static const ThemeVariant variant(QStringLiteral("Light"), nullptr);
    return variant;
}

const ThemeVariant &ThemeVariant::Dark()
{
    static const ThemeVariant variant(QStringLiteral("Dark"), nullptr);
    return variant;
}

bool SameVariant(const ThemeVariant *a, const ThemeVariant *b)
{
    // Two nulls are equal; one null never equals a variant.
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    return *a == *b;
}

} // namespace quorin::ui::theming
