/*
 * Compares a translated table with a reference table and returns the differences as a list of
 * issues instead of throwing. Validate walks the reference first, reporting missing keys and
 * passing shared ones to CheckEntry, and then walks the translation for keys the reference lacks.
 * CheckEntry looks for blank texts, differing placeholders and, for plural entries, missing forms,
 * so one key can produce several issues.
 */
#include "platform/localization/TranslationValidator.h"

#include "platform/localization/PluralRules.h"
#include "platform/localization/StringTable.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace quorin::localization::TranslationValidator {

namespace {

// An opening brace, an index of decimal digits (any script's), an optional alignment or format, a
// closing brace. Unicode properties make \d match every decimal digit, as translators may type them.
const QRegularExpression placeholderPattern(QStringLiteral(R"(\{(\d+)(?:[,:][^}]*)?\})"),
                                            QRegularExpression::UseUnicodePropertiesOption);

QString Bracketed(const std::set<QString> &indexes)
{
    return QLatin1Char('[') + QStringList(indexes.begin(), indexes.end()).join(QLatin1Char(',')) + QLatin1Char(']');
}

bool HasEmptyText(const LocalizedEntry &entry)
{
    const QStringList texts = entry.AllTexts();
    // A single blank form is enough, and white space alone counts as blank.
    return std::any_of(texts.begin(), texts.end(), [](const QString &text) { return text.trimmed().isEmpty(); });
}

bool PlaceholdersFit(const std::set<QString> &expected, const std::set<QString> &found, bool plural)
{
    // A plural form may leave placeholders out but not add any: against "{0} files", "One file"
    // fits and "{1} files" does not. A plain text must use exactly the same set. std::includes
    // needs sorted ranges, which std::set provides.
    return plural ? std::includes(expected.begin(), expected.end(), found.begin(), found.end()) : expected == found;
}

void CheckEntry(const QString &culture, const QString &key, const LocalizedEntry &reference,
                const LocalizedEntry &translation, std::vector<TranslationIssue> &issues)
{
    if (HasEmptyText(translation)) {
        issues.push_back({culture, key, TranslationIssueKind::EmptyText, QStringLiteral("Empty translation.")});
    }
    // The reference decides whether the key is plural, whatever shape the translation has.
    const bool plural = reference.PluralForms().has_value();
    const std::set<QString> expected = Placeholders(reference.Primary());
    // Each form is checked by itself, so one entry can give several mismatches. A blank text
    // reported above is checked here as well and also mismatches if a plain reference has
    // placeholders.
    for (const QString &text : translation.AllTexts()) {
        const std::set<QString> found = Placeholders(text);
        if (!PlaceholdersFit(expected, found, plural)) {
            issues.push_back({culture, key, TranslationIssueKind::PlaceholderMismatch,
                              QStringLiteral("Expected placeholders %1, found %2.")
                                  .arg(Bracketed(expected), Bracketed(found))});
        }
    }
    if (!plural) {
        return;
    }
    // The forms asked for depend on the translation's language, not the reference's: Polish needs
    // Many, One and Few, even where an English reference has only One and Other.
    for (const PluralCategory category : PluralRules::RequiredCategories(culture)) {
        if (!translation.Form(category)) {
            issues.push_back({culture, key, TranslationIssueKind::MissingPluralForm,
                              QStringLiteral("Missing plural form '%1'.").arg(PluralCategoryName(category))});
        }
    }
}

} // namespace

std::vector<TranslationIssue> Validate(const StringTable &reference, const StringTable &translation)
{
    const QString &culture = translation.Culture();
    std::vector<TranslationIssue> issues;
    for (const StringTable::Entry &entry : reference.Entries()) {
        const LocalizedEntry *translated = translation.Find(entry.Key);
        if (!translated) {
            issues.push_back({culture, entry.Key, TranslationIssueKind::MissingKey, QStringLiteral("Not translated.")});
            // With no translated entry there is nothing to compare, so a missing key yields just
            // this one issue.
            continue;
        }
        CheckEntry(culture, entry.Key, entry.Value, *translated, issues);
    }
    for (const StringTable::Entry &entry : translation.Entries()) {
        if (!reference.Find(entry.Key)) {
            issues.push_back({culture, entry.Key, TranslationIssueKind::ExtraKey,
                              QStringLiteral("Key does not exist in the reference table.")});
        }
    }
    return issues;
}

std::set<QString> Placeholders(const QString &text)
{
    std::set<QString> indexes; // std::set<QString> orders by UTF-16 units, so "10" sorts before "2"
    QRegularExpressionMatchIterator matches = placeholderPattern.globalMatch(text);
    while (matches.hasNext()) {
        // Only the digits are kept, so "{1:N2}" and "{1}" both give "1" and a translator may
        // change the format. The set also ignores order and repetition: "{1} of {0}, {1}" gives 0
        // and 1.
        indexes.insert(matches.next().captured(1));
    }
    return indexes;
}

} // namespace quorin::localization::TranslationValidator
