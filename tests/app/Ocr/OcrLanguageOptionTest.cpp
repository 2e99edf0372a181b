/*
 * Checks how a language option turns Tesseract model codes into readable names, finds the model
 * code for a culture name, and signals a change of its selection. The first two are static lookups
 * checked from tables; their names come from the localized strings, which the suite has to load
 * first.
 */
#include "app/Ocr/OcrLanguageOption.h"

#include "platform/localization/Localizer.h"
#include "platform/localization/StringTable.h"
#include "tests/ui/SignalCounter.h"

#include <gtest/gtest.h>

using lumivelle::OcrLanguageOption;

namespace {

class OcrLanguageOptionTest : public ::testing::Test
{
protected:
    // Runs once, before the first test. The culture is fixed to English so that the expected names
    // do not depend on the machine's language.
    static void SetUpTestSuite()
    {
        auto &localizer = quorin::localization::Localizer::Current();
        localizer.AddResources(quorin::localization::StringResourceFolder(QStringLiteral("vellix_app")));
        localizer.SetCulture(QStringLiteral("en"));
    }
};

TEST_F(OcrLanguageOptionTest, NamesModelCodesInEnglish)
{
    // The language part is looked up by exact case and known suffixes are added in brackets, one
    // after the other: "chi_tra_vert" gives "Chinese", "(Traditional Han)" and "(vertical)". An
    // unknown code comes back unchanged, so a model with an unfamiliar name can still be listed.
    const std::pair<const char *, const char *> cases[] = {
        {"eng", "English"}, {"eng_vert", "English (vertical)"}, {"deu", "German"}, {"deu_latf", "German (Latf)"},
        {"kat_old", "Georgian (Old)"}, {"jpn_vert", "Japanese (vertical)"}, {"chi_sim", "Chinese (Simplified Han)"},
        {"chi_tra_vert", "Chinese (Traditional Han) (vertical)"}, {"_vert", "_vert (vertical)"}, {"xyz", "xyz"},
        {"xyz_abc", "xyz_abc"}, {"ENG", "ENG"}, {"ger", "ger"}, // a bibliographic code, not the terminology one
    };
    for (const auto &[code, name] : cases) {
        EXPECT_EQ(OcrLanguageOption::NameOf(QString::fromLatin1(code)), QString::fromUtf8(name)) << code;
    }
}

TEST_F(OcrLanguageOptionTest, FindsTheModelCodeOfACulture)
{
    // The region is dropped, so "de-DE" is found like "de". The script is not used to choose
    // either: both Chinese cultures give "chi_sim". "haw" is accepted because that language has no
    // two-letter code, while unknown, upper-case and empty names give no code.
    const std::pair<const char *, std::optional<QString>> cases[] = {
        {"en-GB", QStringLiteral("eng")},
        {"zh-Hans", QStringLiteral("chi_sim")},
        {"zh-Hant", QStringLiteral("chi_sim")},
        {"de", QStringLiteral("deu")},
        {"de-DE", QStringLiteral("deu")},
        {"fr", QStringLiteral("fra")},
        {"ja-JP", QStringLiteral("jpn")},
        {"haw", QStringLiteral("haw")},
        {"deu", std::nullopt}, // cultures are named by the two-letter code
        {"DE", std::nullopt},
        {"xx", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[culture, code] : cases) {
        EXPECT_EQ(OcrLanguageOption::CodeForCulture(QString::fromLatin1(culture)), code) << culture;
    }
}

TEST_F(OcrLanguageOptionTest, NotifiesOnlyRealSelectionChanges)
{
    OcrLanguageOption option(QStringLiteral("eng"), OcrLanguageOption::NameOf(QStringLiteral("eng")));
    EXPECT_FALSE(option.IsSelected());
    EXPECT_EQ(option.Name(), QStringLiteral("English"));
    vellix::testing::SignalCounter changed(&option, &OcrLanguageOption::IsSelectedChanged);
    // The option starts unselected, so setting false changes nothing; the first true signals and
    // the second does not, which leaves a count of 1.
    option.SetIsSelected(false);
    option.SetIsSelected(true);
    option.SetIsSelected(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(option.property("isSelected").toBool());
}

} // namespace
