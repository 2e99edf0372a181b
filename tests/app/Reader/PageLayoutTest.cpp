/*
 * Checks how PageLayout stacks pages in one column and finds a page from a scroll offset. Build
 * turns page sizes in points into whole DIP at a zoom, and the other calls read from that result.
 */
#include "app/Reader/PageLayout.h"

#include <gtest/gtest.h>

using lumivelle::reader::PageLayout;
using quorin::pdfengine::PdfPageSize;

namespace {

TEST(PageLayoutTest, StacksPagesWithPaddingAboveGapsBetweenAndPaddingBelow)
{
    PageLayout layout;
    layout.Build({{612, 792}, {612, 792}}, 1);

    // A point is 96/72 DIP, so 612 by 792 becomes 816 by 1056. The first page ends at 18 + 1056 =
    // 1074 and the second starts at 1088, which makes the gap 14. The width adds 48 to the widest
    // page.
    EXPECT_EQ(layout.PageSize(0), QSizeF(816, 1056));
    EXPECT_EQ(layout.OffsetOf(0), 18);
    EXPECT_EQ(layout.OffsetOf(1), 1088);
    EXPECT_EQ(layout.ExtentHeight(), 2176); // the column ends at 2158, then 18 more
    EXPECT_EQ(layout.ExtentWidth(), 864);
}

TEST(PageLayoutTest, RoundsEachPageToWholeDipHalvesToEven)
{
    PageLayout layout;
    // 1.5 and 2.5 DIP at zoom 1 (1.125 and 1.875 points).
    layout.Build({{1.125, 1.875}, {595.28, 841.89}}, 1);
    EXPECT_EQ(layout.PageSize(0), QSizeF(2, 2));
    // 595.28 points are 793.71 DIP and 841.89 are 1122.52, so both round up.
    EXPECT_EQ(layout.PageSize(1), QSizeF(794, 1123));
    EXPECT_EQ(layout.ExtentWidth(), 794 + 48);
}

TEST(PageLayoutTest, FindsTheLastPageWhoseTopLiesAtOrAboveAnOffset)
{
    PageLayout layout;
    layout.Build({{612, 792}, {612, 792}, {612, 792}}, 1);
    struct Case {
        const char *Name;
        double Offset;
        int Page;
    };
    // Each page owns the gap below it: 1080 lies between 1074 and 1088 and still belongs to page
    // 0. Offsets outside the column give the nearest page.
    const Case cases[] {
        {"AboveTheFirstPage", 0, 0},
        {"OnTheFirstTop", 18, 0},
        {"InTheGap", 1080, 0},
        {"OnTheSecondTop", 1088, 1},
        {"InTheLastPage", 2200, 2},
        {"BelowTheColumn", 1e9, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(layout.PageAt(c.Offset), c.Page);
    }
    EXPECT_EQ(layout.OffsetOf(-4), 18);
    EXPECT_EQ(layout.OffsetOf(99), layout.OffsetOf(2));
}

TEST(PageLayoutTest, ADocumentWithoutPagesHasOnlyItsPadding)
{
    PageLayout layout;
    layout.Build({}, 2);
    EXPECT_EQ(layout.Count(), 0);
    // Page 0 is returned although no such page exists, so a caller has to look at Count first. The
    // padding is not scaled: at zoom 2 the height is still 18 + 18.
    EXPECT_EQ(layout.PageAt(500), 0);
    EXPECT_EQ(layout.OffsetOf(3), 18);
    EXPECT_EQ(layout.ExtentHeight(), 36);
    EXPECT_EQ(layout.ExtentWidth(), 48);
}

} // namespace
