/*
 * Keeps a plain text and plural forms in two separate optionals and answers lookups from them.
 * Primary and AllTexts prefer the plain text when both are set, while Form looks at the plural
 * forms alone.
 */
#include "platform/localization/LocalizedEntry.h"

namespace quorin::localization {

LocalizedEntry::LocalizedEntry(std::optional<QString> text, std::optional<std::vector<PluralForm>> pluralForms)
    : m_text(std::move(text))
    , m_pluralForms(std::move(pluralForms))
{
}

LocalizedEntry LocalizedEntry::Plain(QString text)
{
    return LocalizedEntry(std::move(text), std::nullopt);
}

LocalizedEntry LocalizedEntry::Plural(std::vector<PluralForm> forms)
{
    return LocalizedEntry(std::nullopt, std::move(forms));
}

std::optional<QString> LocalizedEntry::Form(PluralCategory category) const
{
    if (!m_pluralForms) {
        return std::nullopt;
    }
    // The first match wins if a category occurs twice.
    for (const PluralForm &form : *m_pluralForms) {
        if (form.Category == category) {
            return form.Text;
        }
    }
    return std::nullopt;
}

QString LocalizedEntry::Primary() const
{
    if (m_text) {
        return *m_text;
    }
    // Forms without an Other entry give an empty text here, even if other categories are filled.
    return Form(PluralCategory::Other).value_or(QString());
}

QStringList LocalizedEntry::AllTexts() const
{
    if (m_text) {
        return {*m_text};
    }
    // Stays empty for a default-constructed entry, which has neither part.
    QStringList texts;
    if (m_pluralForms) {
        for (const PluralForm &form : *m_pluralForms) {
            texts.append(form.Text);
        }
    }
    return texts;
}

} // namespace quorin::localization
