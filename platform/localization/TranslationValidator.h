#pragma once

#include <QString>

#include <cstdint>
#include <set>
#include <vector>

namespace quorin::localization {

class StringTable;

enum class TranslationIssueKind : std::int32_t {
    MissingKey = 0,
    ExtraKey = 1,
    PlaceholderMismatch = 2,
    MissingPluralForm = 3,
    EmptyText = 4,
};

struct TranslationIssue {
    QString Culture; // the translation's culture
    QString Key;
    TranslationIssueKind Kind = TranslationIssueKind::MissingKey;
    QString Detail; // an English sentence for the person fixing the table

    friend bool operator==(const TranslationIssue &, const TranslationIssue &) = default;
};

// Checks a translated table against the English table of the same library before it ships: keys not
// translated or unknown to the reference, placeholders that do not match, plural forms the language
// needs but lacks, and empty texts. Only placeholder indexes are compared: "{0:N0}" may translate "{0}",
// and a plural form may leave the count out (as Arabic forms for one and two do). Reviewed flags,
// formats and lengths are not judged.
namespace TranslationValidator {

// Issues in a fixed order: the reference's keys in table order, then the translation's extra keys.
[[nodiscard]] std::vector<TranslationIssue> Validate(const StringTable &reference, const StringTable &translation);

// The distinct placeholder indexes of a composite format as written ("{01}" and "{1}" differ).
[[nodiscard]] std::set<QString> Placeholders(const QString &text);

} // namespace TranslationValidator

} // namespace quorin::localization
