#include "platform/core/Formatting.h"
#include "platform/core/Errors.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace quorin::core;

TEST(FormattingTest, RoundsHalfToEven)
{
    struct Case {
        const char *Name;
        double Value;
        int Digits;
        double Expected;
    };
    const Case cases[] = {
        {"HalfDownToEven", 2.5, 0, 2.0},
        {"HalfUpToEven", 3.5, 0, 4.0},
        {"NegativeHalf", -2.5, 0, -2.0},
        {"NotHalf", 2.6, 0, 3.0},
        {"TwoDigits", 1.125, 2, 1.12},
        {"Zero", 0.0, 0, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_DOUBLE_EQ(RoundHalfToEven(c.Value, c.Digits), c.Expected);
    }
}

TEST(FormattingTest, FormatsNumbersInvariantly)
{
    struct Case {
        const char *Name;
        double Value;
        const char *Format;
        const char *Expected;
    };
    const Case cases[] = {
        {"ZeroPadded", 7, "000", "007"},
        {"PlainZero", 42, "0", "42"},
        {"GroupedTwoDecimals", 1234.5, "N2", "1,234.50"},
        {"GroupedNoDecimals", 1234567, "N0", "1,234,567"},
        {"Fixed", 3.14159, "F3", "3.142"},
        {"Percent", 0.25, "P0", "25 %"},
        {"CustomGrouped", 1234.5, "#,##0.00", "1,234.50"},
        {"OptionalDecimals", 1.5, "0.##", "1.5"},
        {"OptionalDecimalsDropped", 2.0, "0.##", "2"},
        {"ShortestByDefault", 0.1, "", "0.1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Format::Number(c.Value, QString::fromLatin1(c.Format)), QString::fromLatin1(c.Expected));
    }
    EXPECT_EQ(Format::Integer(5, u"D3"), QStringLiteral("005"));
    EXPECT_EQ(Format::Integer(255, u"X4"), QStringLiteral("00FF"));
}

TEST(FormattingTest, GroupsDigitsOnlyWhereTheFormatAsks)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(Format::Integer(1234, u"", german), QStringLiteral("1234"));
    EXPECT_EQ(Format::Number(1234.5, u"F1", german), QStringLiteral("1234,5"));
    EXPECT_EQ(Format::Number(1234.5, u"N1", german), QStringLiteral("1.234,5"));
    EXPECT_EQ(Format::Composite(u"{0} {0:N0}", {1234}, german), QStringLiteral("1234 1.234"));
}

TEST(FormattingTest, FormatsDatesWithCustomAndRoundTripPatterns)
{
    const QDateTime utc(QDate(2026, 3, 4), QTime(5, 6, 7, 89), Qt::UTC);
    const QDateTime offset(QDate(2026, 3, 4), QTime(5, 6, 7, 89), QTimeZone(2 * 3600));
    EXPECT_EQ(Format::DateTime(utc, u"yyyy-MM-dd HH-mm-ss"), QStringLiteral("2026-03-04 05-06-07"));
    EXPECT_EQ(Format::DateTime(utc, u"O"), QStringLiteral("2026-03-04T05:06:07.0890000Z"));
    EXPECT_EQ(Format::DateTime(offset, u"O"), QStringLiteral("2026-03-04T05:06:07.0890000+02:00"));
    EXPECT_EQ(Format::DateTime(offset, u"yyyyMMdd-HHmmss"), QStringLiteral("20260304-050607"));
    EXPECT_EQ(Format::DateTime(offset, u"HH:mm:ss.fff zzz"), QStringLiteral("05:06:07.089 +02:00"));
    EXPECT_EQ(Format::DateTime(utc, u"'at' H"), QStringLiteral("at 5"));
}

TEST(FormattingTest, ExpandsCompositeFormats)
{
    EXPECT_EQ(Format::Composite(u"{0} of {1:N0}", {QStringLiteral("Page"), 12000}), QStringLiteral("Page of 12,000"));
    EXPECT_EQ(Format::Composite(u"{{literal}} {0,4}|{0,-4}|", {7}), QStringLiteral("{literal}    7|7   |"));
    EXPECT_THROW((void)Format::Composite(u"{1}", {1}), FormatException);
    EXPECT_THROW((void)Format::Composite(u"{0", {1}), FormatException);
    EXPECT_THROW((void)Format::Composite(u"x}", {}), FormatException);
}
