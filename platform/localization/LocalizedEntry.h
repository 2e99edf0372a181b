#pragma once

#include "platform/localization/PluralCategory.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorin::localization {

struct PluralForm {
    PluralCategory Category = PluralCategory::Other;
    QString Text;

    friend bool operator==(const PluralForm &, const PluralForm &) = default;
};

// One entry of a string table: a plain text or the forms of a plural text. The parser sets exactly one
// of the two; code that builds entries by hand may set either.
class LocalizedEntry
{
public:
    LocalizedEntry() = default;
    LocalizedEntry(std::optional<QString> text, std::optional<std::vector<PluralForm>> pluralForms);

    [[nodiscard]] static LocalizedEntry Plain(QString text);
    [[nodiscard]] static LocalizedEntry Plural(std::vector<PluralForm> forms);

    [[nodiscard]] const std::optional<QString> &Text() const { return m_text; }
    // The forms in the order the table wrote them.
    [[nodiscard]] const std::optional<std::vector<PluralForm>> &PluralForms() const { return m_pluralForms; }
    [[nodiscard]] std::optional<QString> Form(PluralCategory category) const;

    // The text, else the Other form, else an empty text: what a lookup without a count shows.
    [[nodiscard]] QString Primary() const;
    // The text alone, or every plural form in table order.
    [[nodiscard]] QStringList AllTexts() const;

    friend bool operator==(const LocalizedEntry &, const LocalizedEntry &) = default;

private:
    std::optional<QString> m_text;
    std::optional<std::vector<PluralForm>> m_pluralForms;
};

} // namespace quorin::localization
