/*
 * Checks how CultureChain expands a culture name into a list that runs from the most specific name
 * to the bare language, and that a name it cannot use gives nullopt instead of a list.
 */
#include "platform/localization/CultureChain.h"

#include <gtest/gtest.h>

using namespace quorin::localization;

TEST(CultureChainTest, WalksFromTheCultureUpToItsLanguage)
{
    struct Case {
        const char *Name;
        std::optional<QStringList> Expected;
    };
    const auto list = [](std::initializer_list<const char *> names) {
        QStringList out;
        for (const char *name : names) {
            out.append(QString::fromLatin1(name));
        }
        return std::optional<QStringList>(out);
    };
    // A region without a script gains the script as a middle level, so "zh-TW" passes through
    // "zh-Hant", while a bare "de" stays a single entry. Case, underscores and a private-use
    // suffix do not survive into the result: "DE_ch" comes out as "de-CH".
    const Case cases[] = {
        {"de-CH", list({"de-CH", "de-Latn", "de"})},
        {"DE_ch", list({"de-CH", "de-Latn", "de"})},
        {"de", list({"de"})},
        {"zh-CN", list({"zh-CN", "zh-Hans", "zh"})},
        {"zh-TW", list({"zh-TW", "zh-Hant", "zh"})},
        {"zh-Hans", list({"zh-Hans", "zh"})},
        {"zh-hant-hk", list({"zh-Hant-HK", "zh-Hant", "zh"})},
        {"sr-Latn-RS", list({"sr-Latn-RS", "sr-Latn", "sr"})},
        {"es-419", list({"es-419", "es-Latn", "es"})},
        {"pt-BR-x-private", list({"pt-BR", "pt-Latn", "pt"})},
        {"fil", list({"fil"})},
        {"", std::nullopt},
        {"C", std::nullopt},
        {"xx", std::nullopt},
        {"de-XX", std::nullopt},
        {"de-Abcd", std::nullopt},
        {"qps-ploc", std::nullopt},
        {"not a culture", std::nullopt},
        {"d\xC3\xA9", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(CultureChain(QString::fromUtf8(c.Name)), c.Expected);
    }
}
