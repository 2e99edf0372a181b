/*
 * Checks the transformation that makes untranslated or clipped texts visible: letters gain
 * accents, placeholders stay intact, and brackets and filler mark the ends and lengthen the text.
 */
#include "platform/localization/PseudoLocalizer.h"

#include <gtest/gtest.h>

using namespace quorin::localization;

TEST(PseudoLocalizerTest, AccentsLettersKeepsPlaceholdersAndPads)
{
    struct Case {
        const char *Name;
        const char16_t *Text;
        const char16_t *Expected;
    };
    // Letters inside placeholders are not counted. After an opening brace without a partner the
    // rest is copied as it is and not counted either: "a}b{c" counts only a and b, so ceiling(2 ×
    // 0.35) = 1 filler character. Filler alternates between the two characters, starting with the
    // dot.
    const Case cases[] = {
        // 9 letters: ceiling(9 × 0.35) = 4 filler characters.
        {"Placeholder", u"Open {0} files", u"［Öþéñ {0} ƒîĺéš·~·~］"},
        {"Empty", u"", u"［］"},
        {"PlaceholderOnly", u"{0}", u"［{0}］"},
        {"TwoLetters", u"OK", u"［ÖĶ·］"},
        {"UnmatchedBraceLeavesTheRest", u"a}b{c", u"［à}ƀ{c·］"},
        {"FormattedPlaceholder", u"{0:N2} MB", u"［{0:N2} ṀƁ·］"},
        {"NestedBraces", u"x{a{b}c}y", u"［ẋ{a{b}c}ý·］"},
        // 52 letters: ceiling(18.2) = 19 filler characters.
        {"EveryAsciiLetter", u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ",
         u"［àƀçđéƒĝĥîĵķĺɱñöþǫŕšţûṽŵẋýžÀƁÇĐÉƑĜĤÎĴĶĹṀÑÖÞǪŔŠŢÛṼŴẊÝŽ·~·~·~·~·~·~·~·~·~·］"},
        // Other scripts stay as they are but still count toward the padding.
        {"Arabic", u"موافق", u"［موافق·~］"},
        {"Japanese", u"開く", u"［開く·］"},
        {"DigitsAndPunctuation", u"1, 2.", u"［1, 2.］"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PseudoLocalizer::Transform(QString::fromUtf16(c.Text)), QString::fromUtf16(c.Expected));
    }
}
