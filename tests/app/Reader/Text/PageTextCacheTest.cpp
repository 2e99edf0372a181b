/*
 * Checks that the page text cache empties itself once it is over its limit, sparing only the
 * selected pages and the one just stored.
 */
#include "app/Reader/Text/PageTextCache.h"

#include <gtest/gtest.h>

using lumivelle::reader::PageTextCache;
using quorin::pdfengine::PdfPageText;

namespace {

PdfPageText Text(int page)
{
    return PdfPageText {QStringLiteral("page %1").arg(page), {}};
}

TEST(PageTextCacheTest, BeyondItsLimitANewPageDropsThePagesOutsideTheSelection)
{
    PageTextCache cache;
    // The loop runs through MaxPages itself, leaving one page more than the limit, so the next new
    // page sets off the clearing.
    for (int page = 0; page <= PageTextCache::MaxPages; ++page) {
        cache.Store(page, Text(page), std::nullopt);
    }
    EXPECT_EQ(cache.Count(), PageTextCache::MaxPages + 1);

    // The selection includes both ends: 3, 4 and 5 stay and 100 joins them, making four.
    cache.Store(100, Text(100), std::pair {3, 5});
    EXPECT_EQ(cache.Count(), 4);
    for (const int kept : {3, 4, 5, 100}) {
        ASSERT_NE(cache.Find(kept), nullptr);
        EXPECT_EQ(cache.Find(kept)->Text, Text(kept).Text);
    }
    EXPECT_EQ(cache.Find(6), nullptr);

    // Without a selection nothing is worth keeping once the limit is passed.
    PageTextCache unselected;
    for (int page = 0; page <= PageTextCache::MaxPages; ++page) {
        unselected.Store(page, Text(page), std::nullopt);
    }
    unselected.Store(7, Text(7), std::nullopt);
    EXPECT_EQ(unselected.Count(), 1);
}

} // namespace
