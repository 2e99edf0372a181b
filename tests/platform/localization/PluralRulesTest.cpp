/*
 * Checks the rules that map a culture and a whole number to a plural category, the list of
 * categories a culture needs, and the reading of category names. The tables probe counts where a
 * language's rule changes, such as 10, 11, 100 and 103 in Arabic. Negative counts are compared
 * with their positive counterparts, and the smallest 64-bit value is tested apart because it
 * cannot be negated.
 */
#include "platform/localization/PluralRules.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quorin::localization;

namespace {

constexpr PluralCategory Zero = PluralCategory::Zero;
constexpr PluralCategory One = PluralCategory::One;
constexpr PluralCategory Two = PluralCategory::Two;
constexpr PluralCategory Few = PluralCategory::Few;
constexpr PluralCategory Many = PluralCategory::Many;
constexpr PluralCategory Other = PluralCategory::Other;

} // namespace

TEST(PluralRulesTest, PicksEachLanguagesCategory)
{
    struct Case {
        const char *Culture;
        qint64 Count;
        PluralCategory Expected;
    };
    // Related languages differ at the same count: 21 is One in Russian but Many in Polish, and 22
    // is Few in Polish but Other in Czech. Arabic goes by the last two digits, so 103 counts as 3
    // and 111 as 11, while 101 and 102 are Other. Case and underscores in the culture name do not
    // matter, and an empty name follows the same rule as English here.
    const Case cases[] = {
        {"ar", 0, Zero},    {"ar", 1, One},     {"ar", 2, Two},     {"ar", 3, Few},     {"ar", 10, Few},
        {"ar", 11, Many},   {"ar", 99, Many},   {"ar", 100, Other}, {"ar", 101, Other}, {"ar", 102, Other},
        {"ar", 103, Few},   {"ar", 111, Many},  {"cs", 1, One},     {"cs", 2, Few},     {"cs", 4, Few},
        {"cs", 5, Other},   {"cs", 0, Other},   {"cs", 22, Other},  {"fr", 0, One},     {"fr", 1, One},
        {"fr", 2, Other},   {"pt-BR", 0, One},  {"hi", 0, One},     {"he", 1, One},     {"he", 2, Two},
        {"he", 3, Other},   {"he", 0, Other},   {"pl", 1, One},     {"pl", 2, Few},     {"pl", 4, Few},
        {"pl", 5, Many},    {"pl", 12, Many},   {"pl", 14, Many},   {"pl", 22, Few},    {"pl", 0, Many},
        {"pl", 21, Many},   {"ru", 1, One},     {"ru", 11, Many},   {"ru", 21, One},    {"ru", 22, Few},
        {"ru", 12, Many},   {"ru", 111, Many},  {"uk", 21, One},    {"uk", 12, Many},   {"ro", 0, Few},
        {"ro", 1, One},     {"ro", 19, Few},    {"ro", 20, Other},  {"ro", 101, Other}, {"ro", 102, Few},
        {"ja", 1, Other},   {"ja", 0, Other},   {"zh-Hans", 1, Other}, {"zh_TW", 1, Other}, {"ZH", 1, Other},
        {"en", 0, Other},   {"en", 1, One},     {"de", 2, Other},   {"es", 1, One},     {"fil", 0, Other},
        {"fil", 1, One},    {"", 1, One},       {"PT_br", 0, One},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Culture) + " " + std::to_string(c.Count));
        EXPECT_EQ(PluralRules::GetCategory(QString::fromLatin1(c.Culture), c.Count), c.Expected);
    }
}

TEST(PluralRulesTest, NegativeCountsBehaveLikeTheirMagnitude)
{
    for (const char *culture : {"ar", "pl", "ru", "ro", "fr", "en"}) {
        SCOPED_TRACE(culture);
        for (const qint64 count : {1, 2, 5, 11, 22, 103}) {
            // Only equality is checked here; the table in the test above pins down the categories
            // themselves.
            EXPECT_EQ(PluralRules::GetCategory(QString::fromLatin1(culture), -count),
                      PluralRules::GetCategory(QString::fromLatin1(culture), count));
        }
    }
    // The smallest 64-bit count has no positive counterpart; its magnitude 9223372036854775808 still
    // gets the category of a number ending in 08.
    EXPECT_EQ(PluralRules::GetCategory(QStringLiteral("ru"), std::numeric_limits<qint64>::min()), Many);
    // Arabic takes 3 to 10 in the last two digits as Few, so 08 lands there.
    EXPECT_EQ(PluralRules::GetCategory(QStringLiteral("ar"), std::numeric_limits<qint64>::min()), Few);
}

TEST(PluralRulesTest, ListsRequiredCategoriesInOrderOfFirstUse)
{
    struct Case {
        const char *Culture;
        std::vector<PluralCategory> Expected;
    };
    // The order comes from counting up from 0: Polish meets Many at 0, One at 1 and Few at 2.
    // Other is absent there because no whole number needs it, although a plural entry in a string
    // table must still define it.
    const Case cases[] = {
        {"ar", {Zero, One, Two, Few, Many, Other}},
        {"cs", {Other, One, Few}},
        {"fr", {One, Other}},
        {"he", {Other, One, Two}},
        {"pl", {Many, One, Few}},
        {"ru", {Many, One, Few}},
        {"ro", {Few, One, Other}},
        {"ja", {Other}},
        {"zh-Hans", {Other}},
        {"en", {Other, One}},
        {"qps-ploc", {Other, One}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Culture);
        EXPECT_EQ(PluralRules::RequiredCategories(QString::fromLatin1(c.Culture)), c.Expected);
    }
}

TEST(PluralRulesTest, ReadsCategoryNamesWithoutRegardToCase)
{
    EXPECT_EQ(ParsePluralCategory(u"few"), Few);
    EXPECT_EQ(ParsePluralCategory(u"OTHER"), Other);
    EXPECT_EQ(ParsePluralCategory(u"Zero"), Zero);
    // An unknown name gives nullopt and does not throw, which leaves the caller to decide how to
    // report it.
    EXPECT_EQ(ParsePluralCategory(u"several"), std::nullopt);
    EXPECT_EQ(ParsePluralCategory(u""), std::nullopt);
    EXPECT_EQ(PluralCategoryName(Many), QStringLiteral("Many"));
}
