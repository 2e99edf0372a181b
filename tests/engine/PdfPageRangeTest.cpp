/*
 * Checks how typed page ranges such as "1-3, 5; 7-" become sorted zero-based page indices. One
 * table holds accepted and refused texts, and a single loop runs TryParse on each and compares
 * both its return value and its output list.
 */
#include "engine/PdfPageRange.h"

#include <gtest/gtest.h>

using namespace quorin::pdfengine;

TEST(PdfPageRangeTest, ParsesTheTextUsersType)
{
    struct Case {
        const char *Name;
        QString Text;
        int PageCount;
        std::vector<int> Expected; // empty means the text is refused
    };
    // Typed pages count from one, indices from zero: with 9 pages, "7-" gives 6, 7, 8. Empty
    // pieces are skipped, but at least one page must result, so ", ;" is refused, as is "-" with
    // no pages.
    const Case cases[] = {
        {"Mixed", QStringLiteral("1-3, 5; 7-"), 9, {0, 1, 2, 4, 6, 7, 8}},
        {"DashAlone", QStringLiteral("-"), 3, {0, 1, 2}},
        {"OpenStart", QStringLiteral("-3"), 9, {0, 1, 2}},
        {"OpenEnd", QStringLiteral("4-"), 5, {3, 4}},
        {"RepeatsMergeAscending", QStringLiteral("2,2,1-2"), 9, {0, 1}},
        {"EmptyPieces", QStringLiteral("1,,2"), 9, {0, 1}},
        {"EnDash", QStringLiteral("2\u20134"), 9, {1, 2, 3}},
        {"SpacesAroundDash", QStringLiteral(" 2 - 3 "), 9, {1, 2}},
        {"Reversed", QStringLiteral("3-1"), 9, {}},
        {"Zero", QStringLiteral("0"), 9, {}},
        {"BeyondLast", QStringLiteral("10"), 9, {}},
        {"RangeBeyondLastIsNotClipped", QStringLiteral("5-12"), 9, {}},
        {"SpaceIsNoSeparator", QStringLiteral("1 2"), 9, {}},
        {"OnlySeparators", QStringLiteral(", ;"), 9, {}},
        {"Sign", QStringLiteral("+1"), 9, {}},
        {"Decimal", QStringLiteral("1.0"), 9, {}},
        {"TwoDashes", QStringLiteral("1-2-3"), 9, {}},
        {"Overflow", QStringLiteral("99999999999"), 9, {}},
        {"Blank", QStringLiteral("   "), 9, {}},
        {"NoPages", QStringLiteral("-"), 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<int> indices{42}; // stale content must be replaced either way
        // The expected result follows from the list, so a refused text must return false and also
        // leave the list empty.
        EXPECT_EQ(PdfPageRange::TryParse(c.Text, c.PageCount, indices), !c.Expected.empty());
        EXPECT_EQ(indices, c.Expected);
    }
}
