#pragma once

#include "platform/localization/PluralCategory.h"

#include <QString>

#include <vector>

namespace quorin::localization {

// The integer plural rules of the languages the product ships or may ship. Only the language part of a
// culture name counts ("pt-BR", "PT_br" and "pt" share a rule); unknown languages get the English rule.
namespace PluralRules {

// The category of a count; a negative count behaves like its absolute value.
[[nodiscard]] PluralCategory GetCategory(const QString &cultureName, qint64 count);

// The categories a translation into this language needs: those GetCategory yields for the counts 0 to
// 199, in the order they first occur.
[[nodiscard]] std::vector<PluralCategory> RequiredCategories(const QString &cultureName);

} // namespace PluralRules

} // namespace quorin::localization
