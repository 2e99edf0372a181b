#include "platform/core/Utf16.h"

#include <gtest/gtest.h>

TEST(Utf16Test, LoneSurrogatesAreReplacedAndPairsKept)
{
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    const struct {
        const char *Name;
        QString Text;
        QString Expected;
    } cases[] = {
        {"Pair", QString(high) + low, QString(high) + low},
        {"HighAtEnd", QStringLiteral("a") + high, QStringLiteral("a\uFFFD")},
        {"LowFirst", QString(low) + high + low, QStringLiteral("\uFFFD") + high + low},
        {"TwoHighs", QString(high) + high + low, QStringLiteral("\uFFFD") + high + low},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(quorin::core::ReplaceLoneSurrogates(c.Text), c.Expected);
    }
}
