/*
 * Checks the functions that turn a page operation into a plan: the full list of pages the new
 * document will have, the page to show next and the new selection. Each case calls one operation,
 * and its plan is written out as short text so that the expected order can be read at a glance.
 * Target and selected pages are zero-based, while the text and the page to show count from one.
 * Further tests cover the choice of target pages, the range suggested for a replacement, and how a
 * document is split into named parts.
 */
#include "app/Reader/PageOperations/PagePlans.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

using lumivelle::reader::PlannedChange;
using lumivelle::reader::SplitMode;
using quorin::pdfengine::PdfPagePlan;
namespace PagePlans = lumivelle::reader::PagePlans;

namespace {

// A plan as text: "1" for page 1 of the tab's document, "s2:3" for page 3 of extra source 2, "+1" for a
// quarter turn, "blank 842x595" for a blank page.
QString Describe(const std::vector<PdfPagePlan> &plan)
{
    QStringList entries;
    for (const PdfPagePlan &entry : plan) {
        // A blank entry is marked by a special Source value, so it has to be told apart before
        // Source is printed as a number. Source 0 is the tab's own document and gets no prefix.
        QString text = entry.Source == PdfPagePlan::Blank
            ? QStringLiteral("blank %1x%2").arg(entry.BlankWidth).arg(entry.BlankHeight)
            : (entry.Source == 0 ? QString() : QStringLiteral("s%1:").arg(entry.Source))
                + QString::number(entry.Page + 1);
        if (entry.QuarterTurns != 0) {
            text += QStringLiteral("+%1").arg(entry.QuarterTurns);
        }
        entries.append(text);
    }
    return entries.join(QLatin1Char(' '));
}

// An empty Select and a missing one are different results: Pages {} asks for the selection to be
// cleared, and the comparison does not treat it as equal to std::nullopt.
struct PlanCase {
    const char *Name;
    std::function<std::optional<PlannedChange>()> Build;
    const char *Plan; // nullptr: nothing happens
    std::optional<int> GoToPage;
    std::optional<std::vector<int>> Select;
};

class PagePlansTest : public ::testing::TestWithParam<PlanCase>
{
};

TEST_P(PagePlansTest, BuildsThePlanThePageToShowAndTheSelection)
{
    const PlanCase &c = GetParam();
    const std::optional<PlannedChange> change = c.Build();
    if (c.Plan == nullptr) {
        // The plan is described only if the check fails, which is when there is a value to read.
        EXPECT_FALSE(change.has_value()) << Describe(change->Plan).toStdString();
        return;
    }
    ASSERT_TRUE(change.has_value());
    EXPECT_EQ(Describe(change->Plan), QString::fromUtf8(c.Plan));
    EXPECT_EQ(change->GoToPage, c.GoToPage);
    EXPECT_EQ(change->Select, c.Select);
}

using Pages = std::vector<int>;

// Rotations leave the page to show unset and keep the targets selected. Turns are stored as 0 to
// 3, so a left turn of -1 appears as +3.
INSTANTIATE_TEST_SUITE_P(Operations, PagePlansTest,
    ::testing::Values(PlanCase {"RotateRightTurnsOnlyTheTargets",
                          [] {
                              return PagePlans::Rotate(4, {1, 2}, 1);
                          },
                          "1 2+1 3+1 4", std::nullopt, Pages {1, 2}},
        PlanCase {"RotateLeftIsThreeQuarterTurns", [] { return PagePlans::Rotate(3, {0}, -1); }, "1+3 2 3",
            std::nullopt, Pages {0}},
        PlanCase {"DeleteShowsThePageThatMovedIntoThePlace",
            [] {
                // Pages 2 and 4 go, and the page to show is the place of the first one deleted,
                // now taken by page 3. If nothing follows, as when the last of three pages goes,
                // the new last page is shown instead.
                return PagePlans::Delete(5, {1, 3});
            },
            "1 3 5", 2, Pages {}},
        PlanCase {
            "DeleteOfTheLastPageShowsTheNewLastPage", [] { return PagePlans::Delete(3, {2}); }, "1 2", 2, Pages {}},
        PlanCase {"DeleteOfEveryPageDoesNothing",
            [] {
                // A document cannot be left without pages, so this yields no plan at all rather
                // than an empty one.
                return PagePlans::Delete(2, {0, 1});
            },
            nullptr, std::nullopt, std::nullopt},
        PlanCase {"DuplicatePutsCopiesAfterTheLastTarget",
            [] {
                // The copies stand together behind the last target, not each behind its original:
                // pages 1 and 3 are repeated after page 3, and the selection moves to the copies.
                return PagePlans::Duplicate(4, {0, 2});
            },
            "1 2 3 1 3 4", 4, Pages {3, 4}},
        PlanCase {"MoveTheFirstPageUpDoesNothing", [] { return PagePlans::Move(4, {0}, -1); }, nullptr, std::nullopt,
            std::nullopt},
        PlanCase {"MoveABlockAtTheStartUpDoesNothing",
            [] {
                // The block already starts at the first place and has no gaps, so the order would
                // not change and no plan is made.
                return PagePlans::Move(4, {0, 1}, -1);
            },
            nullptr, std::nullopt, std::nullopt},
        PlanCase {"MoveTheLastPageDownDoesNothing", [] { return PagePlans::Move(4, {3}, 1); }, nullptr, std::nullopt,
            std::nullopt},
        PlanCase {"MoveScatteredPagesDownGathersThem",
            [] {
                // The targets become one block that starts one place after the first target: index
                // 0 moves to 1, so page 2 comes first and pages 1 and 3 follow.
                return PagePlans::Move(4, {0, 2}, 1);
            },
            "2 1 3 4", 2, Pages {1, 2}},
        PlanCase {"MoveScatteredPagesAtTheEdgeStillGathersThem",
            [] {
                // The block cannot start before index 0, but closing the gap between the two
                // targets still changes the order, so there is a plan.
                return PagePlans::Move(4, {0, 2}, -1);
            },
            "1 3 2 4", 1, Pages {0, 1}},
        PlanCase {"MoveOnePageUp", [] { return PagePlans::Move(4, {2}, -1); }, "1 3 2 4", 2, Pages {1}},
        PlanCase {"DropOntoItselfDoesNothing",
            [] {
                return PagePlans::MoveTo(5, {1, 2}, 1);
            },
            nullptr, std::nullopt, std::nullopt},
        PlanCase {"DropRightAfterItselfDoesNothing",
            [] {
                // The position is a slot between pages in the old order. Slots 1 and 3 are the two
                // edges of the block made of indexes 1 and 2, so both leave it where it is.
                return PagePlans::MoveTo(5, {1, 2}, 3);
            },
            nullptr, std::nullopt, std::nullopt},
        PlanCase {"DropAfterTheLastPage",
            [] {
                // Slot 4 is the end of the old order. Taking out the two moved pages before it
                // shifts it to index 2, which is where the block is selected afterwards.
                return PagePlans::MoveTo(4, {0, 1}, 4);
            },
            "3 4 1 2", 3, Pages {2, 3}},
        PlanCase {"DropBeyondTheEndIsClamped", [] { return PagePlans::MoveTo(3, {0}, 99); }, "2 3 1", 3, Pages {2}},
        PlanCase {"DropBeforeTheFirstPage",
            [] {
                return PagePlans::MoveTo(4, {1, 3}, 0);
            },
            "2 4 1 3", 1, Pages {0, 1}},
        PlanCase {"ReverseWithoutASelectionReversesEverything", [] { return PagePlans::Reverse(4, {}); }, "4 3 2 1",
            std::nullopt, Pages {}},
        PlanCase {"ReverseWithOneSelectedPageReversesEverything", [] { return PagePlans::Reverse(3, {1}); }, "3 2 1",
            std::nullopt, Pages {}},
        PlanCase {"ReverseSelectedPagesInTheirPlaces",
            [] {
                // Only the selected places trade their pages: places 1, 3 and 4 receive pages 4, 3
                // and 1, while 2 and 5 stay. With fewer than two pages selected the whole document
                // is reversed.
                return PagePlans::Reverse(5, {0, 2, 3});
            },
            "4 2 3 1 5", std::nullopt, Pages {0, 2, 3}},
        PlanCase {"ReverseOfOnePageDoesNothing", [] { return PagePlans::Reverse(1, {}); }, nullptr, std::nullopt,
            std::nullopt},
        PlanCase {"BlankPageTakesTheSizeAfterTheLastTarget",
            [] {
                return PagePlans::InsertBlank(4, {2}, {842, 595});
            },
            "1 2 3 blank 842x595 4", 4, Pages {3}},
        PlanCase {"InsertPutsEveryPageOfEachSourceInOrder",
            [] {
                // The list holds the page count of each extra source, and sources are numbered
                // from 1 in that order. Slot 1 lies behind the first page, so the new pages take
                // indexes 1 to 3.
                return PagePlans::Insert(3, 1, {2, 1});
            },
            "1 s1:1 s1:2 s2:1 2 3", 2, Pages {1, 2, 3}},
        PlanCase {
            "CombineAppendsAtTheEnd", [] { return PagePlans::Insert(2, 2, {2}); }, "1 2 s1:1 s1:2", 3, Pages {2, 3}},
        PlanCase {"ReplaceAdjacentPagesByMore",
            [] {
                // The last list names the pages taken from the other document. It may be longer or
                // shorter than the list of replaced pages.
                return PagePlans::Replace(5, {1, 2}, {0, 1, 2, 3});
            },
            "1 s1:1 s1:2 s1:3 s1:4 4 5", 2, Pages {1, 2, 3, 4}},
        PlanCase {"ReplaceScatteredPagesAtTheFirstOne",
            [] {
                // Both targets are removed, but the new page goes in only at the first of them;
                // the gap left by page 5 simply closes.
                return PagePlans::Replace(5, {1, 4}, {0});
            },
            "1 s1:1 3 4", 2, Pages {1}},
        PlanCase {"InterleaveAShorterWithALongerDocument", [] { return PagePlans::Interleave(3, 5, false); },
            "1 s1:1 2 s1:2 3 s1:3 s1:4 s1:5", 1, Pages {}},
        PlanCase {"InterleaveTakesTheOtherFromItsEnd", [] { return PagePlans::Interleave(3, 5, true); },
            "1 s1:5 2 s1:4 3 s1:3 s1:2 s1:1", 1, Pages {}}),
    [](const ::testing::TestParamInfo<PlanCase> &info) { return std::string(info.param.Name); });

TEST(PagePlansTargetTest, TheSelectionUnlessItIsEmptyOrStale)
{
    // The third argument is the current page counted from one, so 3 gives index 2.
    EXPECT_EQ(PagePlans::TargetPages({}, 5, 3), (Pages {2}));
    EXPECT_EQ(PagePlans::TargetPages({0, 4}, 5, 3), (Pages {0, 4}));
    // Index 5 does not exist in five pages. One stale index discards the whole selection,
    // including the valid page 1, and the current page is used.
    EXPECT_EQ(PagePlans::TargetPages({1, 5}, 5, 3), (Pages {2}));
}

TEST(PagePlansTargetTest, TheReplacePromptOffersAsManyPagesAsBothHave)
{
    // The range ends at the smaller of the two page counts, and a range of one page is written
    // without a dash.
    EXPECT_EQ(PagePlans::SuggestedRange(10, 1), QStringLiteral("1"));
    EXPECT_EQ(PagePlans::SuggestedRange(10, 3), QStringLiteral("1-3"));
    EXPECT_EQ(PagePlans::SuggestedRange(2, 5), QStringLiteral("1-2"));
    EXPECT_EQ(PagePlans::SuggestedRange(1, 5), QStringLiteral("1"));
}

struct SplitCase {
    const char *Name;
    int PageCount;
    SplitMode Mode;
    // Used by EveryN alone. It is cut to a whole number of at least 1, so 2.9 means 2 while an
    // empty or negative size means 1. A size of 1e12 is beyond the range of int and still has to
    // give a single part.
    std::optional<double> Size;
    Pages Selected;
    std::vector<Pages> Groups;
};

class PagePlansSplitTest : public ::testing::TestWithParam<SplitCase>
{
};

// The groups hold zero-based indexes. A selected first page starts no extra part: selecting 0 and
// 3 of six pages gives two groups, with no empty one in front.
TEST_P(PagePlansSplitTest, PutsEveryPageInOnePartInOrder)
{
    const SplitCase &c = GetParam();
    EXPECT_EQ(PagePlans::SplitGroups(c.PageCount, c.Mode, c.Size, c.Selected), c.Groups);
}

INSTANTIATE_TEST_SUITE_P(Modes, PagePlansSplitTest,
    ::testing::Values(SplitCase {"EveryTwoOfFive", 5, SplitMode::EveryN, 2, {}, {{0, 1}, {2, 3}, {4}}},
        SplitCase {"OnlyTheWholePartCounts", 5, SplitMode::EveryN, 2.9, {}, {{0, 1}, {2, 3}, {4}}},
        SplitCase {"AnEmptySizeIsOne", 2, SplitMode::EveryN, std::nullopt, {}, {{0}, {1}}},
        SplitCase {"ASizeBelowOneIsOne", 2, SplitMode::EveryN, -3, {}, {{0}, {1}}},
        SplitCase {"AHugeSizeKeepsOnePart", 3, SplitMode::EveryN, 1e12, {}, {{0, 1, 2}}},
        SplitCase {"EachPage", 3, SplitMode::EachPage, 5, {}, {{0}, {1}, {2}}},
        SplitCase {"BeforeSelectedPages", 6, SplitMode::BeforeSelected, 1, {0, 3}, {{0, 1, 2}, {3, 4, 5}}},
        SplitCase {"BeforeNothingSelectedIsOnePart", 3, SplitMode::BeforeSelected, 1, {}, {{0, 1, 2}}}),
    [](const ::testing::TestParamInfo<SplitCase> &info) { return std::string(info.param.Name); });

// The total decides the padding, so part 1 is "1" out of 3 but "01" out of 12. Numbers of three
// digits are written in full.
TEST(PagePlansSplitNameTest, PadsNumbersToTwoDigitsFromTenPartsOn)
{
    EXPECT_EQ(PagePlans::SplitPartName(QStringLiteral("Report"), 1, 3), QStringLiteral("Report-part1.pdf"));
    EXPECT_EQ(PagePlans::SplitPartName(QStringLiteral("Report"), 1, 12), QStringLiteral("Report-part01.pdf"));
    EXPECT_EQ(PagePlans::SplitPartName(QStringLiteral("Report"), 12, 12), QStringLiteral("Report-part12.pdf"));
    EXPECT_EQ(PagePlans::SplitPartName(QStringLiteral("Report"), 100, 120), QStringLiteral("Report-part100.pdf"));
}

} // namespace
