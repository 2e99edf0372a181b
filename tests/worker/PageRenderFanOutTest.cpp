/*
 * Checks the helper count against a table in which pages, cores and the MaxHelpers cap each set
 * the limit in turn.
 */
#include "engine/worker/PageRenderFanOut.h"

#include <gtest/gtest.h>

using quorin::pdfengine::worker::PageRenderFanOut;

TEST(PageRenderFanOutTest, StartsHelpersOnlyForEnoughPagesAndSpareCores)
{
    struct Case {
        const char *Name;
        std::size_t Pages;
        int Cores;
        int Helpers;
    };
    // One page below PagesPerHelper gives no helper and exactly that many gives one. With 1000
    // pages, two cores allow one helper, and a core count of 0 gives none.
    const Case cases[] = {
        {"no page", 0, 8, 0},
        {"a short document", PageRenderFanOut::PagesPerHelper - 1, 8, 0},
        {"enough pages for one helper", PageRenderFanOut::PagesPerHelper, 8, 1},
        {"a manual", 38, 8, PageRenderFanOut::MaxHelpers},
        {"a long file", 1000, 64, PageRenderFanOut::MaxHelpers},
        {"two cores", 1000, 2, 1},
        {"one core", 1000, 1, 0},
        {"cores unknown", 1000, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PageRenderFanOut::HelpersFor(c.Pages, c.Cores), c.Helpers);
    }
}
