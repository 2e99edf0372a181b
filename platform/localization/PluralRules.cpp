/*
 * Picks the plural category of a count by reducing the culture name to its language code and
 * looking up that language's rule in a fixed table. Each rule is a plain function of an unsigned
 * number; GetCategory removes the sign before calling it. RequiredCategories runs the same rule
 * over a range of sample counts instead of keeping a second list, so what translators are asked
 * for follows any change to a rule.
 */
#include "platform/localization/PluralRules.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace quorin::localization::PluralRules {

namespace {

// The language code as written before the first "-" or "_", lower-cased.
QString LanguageOf(const QString &cultureName)
{
    qsizetype end = cultureName.size();
    // Both separators are tried and the earlier one wins, so "zh_Hans-CN" gives "zh"; without a
    // separator the whole name is the code.
    for (const QChar separator : {QLatin1Char('-'), QLatin1Char('_')}) {
        const qsizetype at = cultureName.indexOf(separator);
        if (at >= 0) {
            end = std::min(end, at);
        }
    }
    return cultureName.left(end).toLower();
}

bool InRange(std::uint64_t value, std::uint64_t low, std::uint64_t high)
{
    return value >= low && value <= high;
}

PluralCategory Arabic(std::uint64_t n)
{
    const std::uint64_t n100 = n % 100;
    if (n == 0) {
        return PluralCategory::Zero;
    }
    if (n == 1) {
        return PluralCategory::One;
    }
    if (n == 2) {
        return PluralCategory::Two;
    }
    // The exact tests above look at n itself, but from here only the last two digits count: 103 is
    // Few and 111 is Many, while 100, 101 and 102 fall through to Other.
    if (InRange(n100, 3, 10)) {
        return PluralCategory::Few;
    }
    return InRange(n100, 11, 99) ? PluralCategory::Many : PluralCategory::Other;
}

PluralCategory Czech(std::uint64_t n)
{
    if (n == 1) {
        return PluralCategory::One;
    }
    return InRange(n, 2, 4) ? PluralCategory::Few : PluralCategory::Other;
}

PluralCategory ZeroOrOneIsOne(std::uint64_t n)
{
    return n <= 1 ? PluralCategory::One : PluralCategory::Other;
}

PluralCategory Hebrew(std::uint64_t n)
{
    if (n == 1) {
        return PluralCategory::One;
    }
    return n == 2 ? PluralCategory::Two : PluralCategory::Other;
}

// Shared by the Slavic rules: 2-4, 22-24, … but not 12-14.
bool SlavicFew(std::uint64_t n)
{
    return InRange(n % 10, 2, 4) && !InRange(n % 100, 12, 14);
}

PluralCategory Polish(std::uint64_t n)
{
    if (n == 1) {
        return PluralCategory::One;
    }
    // Only the number 1 itself is One here, unlike in EastSlavic: 21 gives Many, 22 gives Few and
    // 12 gives Many.
    return SlavicFew(n) ? PluralCategory::Few : PluralCategory::Many;
}

PluralCategory EastSlavic(std::uint64_t n)
{
    // Goes by the last digits, so 1, 21 and 101 are One, but 11 and 111 are Many.
    if (n % 10 == 1 && n % 100 != 11) {
        return PluralCategory::One;
    }
    return SlavicFew(n) ? PluralCategory::Few : PluralCategory::Many;
}

PluralCategory Romanian(std::uint64_t n)
{
    if (n == 1) {
        return PluralCategory::One;
    }
    // The condition groups as (n == 0 || InRange(...)): 0, 2 to 19 and 102 to 119 are Few, while
    // 20, 100 and 101 are Other.
    return n == 0 || InRange(n % 100, 2, 19) ? PluralCategory::Few : PluralCategory::Other;
}

PluralCategory OneIsOne(std::uint64_t n)
{
    return n == 1 ? PluralCategory::One : PluralCategory::Other;
}

PluralCategory AlwaysOther(std::uint64_t)
{
    return PluralCategory::Other;
}

using Rule = PluralCategory (*)(std::uint64_t);

struct LanguageRule {
    std::u16string_view Language;
    Rule Apply;
};

// The array size is part of the type, so a new language needs the 16 raised as well. Codes must be
// lower-case, because LanguageOf lower-cases the name before the exact comparison.
constexpr std::array<LanguageRule, 16> languageRules = {{
    {u"ar", Arabic},     {u"cs", Czech},          {u"fr", ZeroOrOneIsOne}, {u"hi", ZeroOrOneIsOne},
    {u"pt", ZeroOrOneIsOne}, {u"he", Hebrew},     {u"pl", Polish},         {u"ru", EastSlavic},
    {u"uk", EastSlavic}, {u"ro", Romanian},       {u"id", AlwaysOther},    {u"ja", AlwaysOther},
    {u"ko", AlwaysOther}, {u"th", AlwaysOther},   {u"vi", AlwaysOther},    {u"zh", AlwaysOther},
}};

// Every language not listed (English, German, Spanish, and codes longer than two letters such as "fil")
// takes the English rule.
Rule RuleFor(const QString &cultureName)
{
    const QString language = LanguageOf(cultureName);
    for (const LanguageRule &entry : languageRules) {
        if (QStringView(language) == QStringView(entry.Language)) {
            return entry.Apply;
        }
    }
    return OneIsOne;
}

} // namespace

PluralCategory GetCategory(const QString &cultureName, qint64 count)
{
    // Negating in unsigned arithmetic keeps the smallest 64-bit count well defined.
    const auto magnitude = static_cast<std::uint64_t>(count);
    const std::uint64_t n = count < 0 ? 0 - magnitude : magnitude;
    return RuleFor(cultureName)(n);
}

std::vector<PluralCategory> RequiredCategories(const QString &cultureName)
{
    const Rule rule = RuleFor(cultureName);
    std::vector<PluralCategory> categories;
    // The rules look at small exact values and at the last two digits, so 200 counts reach every
    // category they can yield. Stopping at 99 would be too early: Arabic first gives Other at 100.
    for (std::uint64_t n = 0; n < 200; ++n) {
        const PluralCategory category = rule(n);
        if (std::find(categories.begin(), categories.end(), category) == categories.end()) {
            categories.push_back(category);
        }
    }
    return categories;
}

} // namespace quorin::localization::PluralRules
