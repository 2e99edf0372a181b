/*
 * Checks how SensitiveDataRedactor masks secrets, addresses and home folder paths in text. A table
 * of inputs and expected outputs runs through RedactWithProfile without a profile, so those
 * results do not depend on the machine. Separate tests cover the shortening of the home folder,
 * first with a given path and then through Redact with the user's real one. The last test looks at
 * TranslatePattern, which rewrites regular expression shorthands before use.
 */
#include "platform/core/diagnostics/SensitiveDataRedactor.h"

#include "platform/core/diagnostics/SensitiveDataRedactor_p.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace quorin::core::diagnostics;

namespace {

// One row of the table. Name also becomes the suffix of the generated test name, so it must be
// unique and consist of letters, digits and underscores.
struct RedactCase {
    const char *Name;
    const char16_t *Input;
    const char16_t *Expected;

    // Cases print by name: gtest would otherwise dump their bytes, padding included.
    friend void PrintTo(const RedactCase &c, std::ostream *out) { *out << c.Name; }
};

class SensitiveDataRedactorTest : public ::testing::TestWithParam<RedactCase> {};

TEST_P(SensitiveDataRedactorTest, MasksAsTheRulesSay)
{
    const RedactCase &c = GetParam();
    // nullopt switches the home folder step off. Both sides are converted to std::string so that
    // gtest prints readable text on a mismatch.
    EXPECT_EQ(SensitiveDataRedactor::RedactWithProfile(QString::fromUtf16(c.Input), std::nullopt).toStdString(),
              QString::fromUtf16(c.Expected).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SensitiveDataRedactorTest,
    ::testing::Values(
        RedactCase{"CookieLineMaskedUpToLineBreak", u"Cookie= a=1; b=2\r\nnext line",
                   u"Cookie= [REDACTED]\r\nnext line"},
        RedactCase{"AuthorizationWithBearerMaskedAsHeader", u"authorization: Bearer abc.def",
                   u"authorization: [REDACTED]"},
        RedactCase{"HeaderNameInsideLongerWord", u"xauthorization: value here", u"xauthorization: [REDACTED]"},
        RedactCase{"SetCookieAndApiKey", u"Set-Cookie:id=9\nX-Api-Key = k1",
                   u"Set-Cookie:[REDACTED]\nX-Api-Key = [REDACTED]"},
        RedactCase{"BearerInCapitalsWithTwoSpaces", u"sent BEARER  abc-123_x.y~z+/== to server",
                   u"sent Bearer [REDACTED] to server"},
        RedactCase{"QueryStringKeepsFollowingParameters", u"GET /a?user=jo&password=s3cret&page=2",
                   u"GET /a?user=jo&password=[REDACTED]&page=2"},
        RedactCase{"JsonPropertyKeepsQuotes", u"{\"password\": \"hunter2\", \"name\": \"x\"}",
                   u"{\"password\": \"[REDACTED]\", \"name\": \"x\"}"},
        RedactCase{"KeyColonValueLine", u"Client_Secret : abc;rest", u"Client_Secret : [REDACTED];rest"},
        RedactCase{"KeyWordInsideLongerWordKept", u"mytoken=abc tokenizer=1", u"mytoken=abc tokenizer=1"},
        RedactCase{"KeyWordAfterNonAsciiLetterKept", u"\u00e9token=abc", u"\u00e9token=abc"},
        RedactCase{"KeyWordAfterCombiningMarkKept", u"a\u0301token=abc", u"a\u0301token=abc"},
        RedactCase{"UnicodeSpaceBeforeValue", u"pwd=\u00a0value", u"pwd=\u00a0[REDACTED]"},
        RedactCase{"UrlCredentialsKeepSchemeHostPortPath", u"fetch https://bob:pa:ss@example.org:8443/x/y?q=1",
                   u"fetch https://[REDACTED]@example.org:8443/x/y?q=1"},
        RedactCase{"UrlCredentialsNeverReachTheEmailRule", u"https://anna.m:pw@host.example.com/",
                   u"https://[REDACTED]@host.example.com/"},
        RedactCase{"EmailAddress", u"mail anna.m+tag@mail.example.co.uk now", u"mail [EMAIL] now"},
        RedactCase{"EmailNeedsTwoLetterDomain", u"x@y.z stays", u"x@y.z stays"},
        RedactCase{"NothingToMask", u"Opened 3 pages in 12 ms", u"Opened 3 pages in 12 ms"}),
    [](const ::testing::TestParamInfo<RedactCase> &info) { return std::string(info.param.Name); });

TEST(SensitiveDataRedactorProfileTest, ShortensTheHomeFolderIgnoringCase)
{
    // The first path differs from the profile in case and the second does not; both must shrink to
    // "~", which also shows that replacement goes on after the first hit.
    const QString text = QStringLiteral("Opened /HOME/Anna/Documents/a.pdf and /home/anna/b.pdf");
    EXPECT_EQ(SensitiveDataRedactor::RedactWithProfile(text, QStringLiteral("/home/anna")),
              QStringLiteral("Opened ~/Documents/a.pdf and ~/b.pdf"));
}

TEST(SensitiveDataRedactorProfileTest, LeavesAProfileShorterThanFourCharactersAlone)
{
    // "/ab" has three characters, one below the minimum, so even an exact match at the start of
    // the text is left as it is.
    const QString text = QStringLiteral("/ab/file.txt");
    EXPECT_EQ(SensitiveDataRedactor::RedactWithProfile(text, QStringLiteral("/ab")), text);
}

TEST(SensitiveDataRedactorProfileTest, UsesTheUsersOwnHomeFolder)
{
    const QString home = QDir::homePath();
    // Uses the same minimum of four characters. A home folder such as "/" would not be shortened,
    // and the expectation below could not hold.
    if (home.size() < 4) {
        GTEST_SKIP() << "the home folder is too short to be shortened";
    }
    EXPECT_EQ(SensitiveDataRedactor::Redact(home.toUpper() + QStringLiteral("/x.log")), QStringLiteral("~/x.log"));
}

TEST(SensitiveDataRedactorProfileTest, NullAndEmptyTextGiveEmptyText)
{
    EXPECT_TRUE(SensitiveDataRedactor::Redact(QString()).isEmpty());
    EXPECT_TRUE(SensitiveDataRedactor::Redact(QStringLiteral("")).isEmpty());
}

TEST(SensitiveDataRedactorTranslationTest, ExpandsWhiteSpaceAndBoundaryOutsideAndInsideClasses)
{
    // The sample has one \s inside a negated class and one outside. Inside, the white space list
    // must be inserted bare, since the brackets are already there; outside, it needs brackets of
    // its own. \d passes through unchanged.
    const QString translated = SensitiveDataRedactor::TranslatePattern(QStringLiteral(R"(\bx[^\s"]\s\d)"));
    EXPECT_FALSE(translated.contains(QLatin1String(R"(\s)")));
    EXPECT_FALSE(translated.contains(QLatin1String(R"(\b)")));
    // U+0085 is listed by its code because it is a control character and so not covered by \p{Z}.
    EXPECT_TRUE(translated.contains(QLatin1String(R"([^\f\n\r\t\v\x{85}\p{Z}"])")));
    EXPECT_TRUE(translated.endsWith(QLatin1String(R"([\f\n\r\t\v\x{85}\p{Z}]\d)")));
}

} // namespace
