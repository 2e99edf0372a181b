/*
 * Plays scripted steps against PageImageBudget, which counts the bytes of page images and drops
 * the least recently seen ones when their sum passes a limit. Fake holders report whether they are
 * on screen and record a drop. After the last step the test compares who is still charged, who was
 * dropped, and the totals. Separate tests cover a holder that calls back into the budget while
 * being dropped, and how the limit follows the screen's pixel ratio.
 */
#include "app/Reader/PageImageBudget.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using lumivelle::reader::IPageImageHolder;
using lumivelle::reader::PageImageBudget;

namespace {

// An image holder as a page is one: on screen or not, and it tells whether its image was dropped.
class FakeHolder : public IPageImageHolder
{
public:
    [[nodiscard]] bool IsImageOnScreen() const override { return OnScreen; }
    void DropImage() override { Dropped = true; }

    bool OnScreen = false;
    bool Dropped = false;
};

// Show and Hide change only the fake holder and do not call the budget, which has to ask
// IsImageOnScreen when it looks for something to drop.
enum class Op { Charge, Seen, Discharge, Show, Hide, ReleaseGroup, Limit };

struct Step {
    Op Kind;
    int Holder = 0; // index into the holders; the group for ReleaseGroup
    int Group = 0;
    qint64 Bytes = 0; // the new limit for Limit
};

struct BudgetCase {
    std::string Name;
    qint64 Limit;
    std::vector<Step> Steps;
    // Kept and Dropped are separate lists because a holder can be in neither: a discharged image
    // is no longer charged, yet DropImage was not called on it.
    std::vector<int> Kept; // holders still charged at the end, ascending
    std::vector<int> Dropped; // holders whose image the budget dropped, ascending
    qint64 Charged;
};

Step Charge(int holder, qint64 bytes, int group = 0)
{
    return {Op::Charge, holder, group, bytes};
}

const std::vector<BudgetCase> &Cases()
{
    // With a limit of 100, charges of 30, 30, 30 and then 90 make 180, so the three older images
    // go in turn: 150, 120, 90. An image on screen is passed over even if the sum stays too high:
    // three visible images of 40 keep 120 charged, and the hidden fourth is dropped as soon as it
    // is charged. Releasing a group ignores both the limit and the screen.
    static const std::vector<BudgetCase> cases {
        {"ChargesEachImageByItsBytes", 100, {Charge(0, 30), Charge(1, 40), Charge(2, 30)}, {0, 1, 2}, {}, 100},
        {"ANewImageReplacesTheHoldersCharge", 100, {Charge(0, 30), Charge(0, 60), Charge(1, 40)}, {0, 1}, {}, 100},
        {"DropsTheLeastRecentlySeenFirst", 100, {Charge(0, 40), Charge(1, 40), Charge(2, 40)}, {1, 2}, {0}, 80},
        {"SeeingAnImageAgainKeepsIt", 100, {Charge(0, 40), Charge(1, 40), {Op::Seen, 0}, Charge(2, 40)}, {0, 2}, {1},
            80},
        {"DropsAsManyAsItTakesToFit", 100, {Charge(0, 30), Charge(1, 30), Charge(2, 30), Charge(3, 90)}, {3}, {0, 1, 2},
            90},
        {"AnImageLeftOverSizeMayDropItself", 100, {Charge(0, 40), {Op::Show, 0}, Charge(1, 120)}, {0}, {1}, 40},
        {"NeverDropsAnImageOnScreen", 100,
            {{Op::Show, 0}, Charge(0, 40), {Op::Show, 1}, Charge(1, 40), {Op::Show, 2}, Charge(2, 40), Charge(3, 40)},
            {0, 1, 2}, {3}, 120},
        {"AnImageLeavingTheScreenIsDroppedAtTheNextCharge", 100,
            {{Op::Show, 0}, Charge(0, 60), {Op::Show, 1}, Charge(1, 60), {Op::Hide, 0}, Charge(2, 10)}, {1, 2}, {0},
            70},
        {"ADischargedImageFreesItsBytes", 100, {Charge(0, 60), {Op::Discharge, 0}, Charge(1, 60)}, {1}, {}, 60},
        {"AHiddenGroupGivesUpEveryImageEvenOnScreen", 1000,
            {Charge(0, 10, 1), {Op::Show, 0}, Charge(1, 10, 1), Charge(2, 10, 2), {Op::ReleaseGroup, 1}}, {2}, {0, 1},
            10},
        {"ALowerLimitDropsAtOnce", 100, {Charge(0, 40), Charge(1, 40), {Op::Limit, 0, 0, 50}}, {1}, {0}, 40},
    };
    return cases;
}

class PageImageBudgetTest : public ::testing::TestWithParam<BudgetCase>
{
};

TEST_P(PageImageBudgetTest, KeepsTheImagesSeenLastWithinItsLimit)
{
    const BudgetCase &test = GetParam();
    PageImageBudget budget(test.Limit);
    std::array<FakeHolder, 4> holders;
    for (const Step &step : test.Steps) {
        // at() throws on an index outside the four holders, so a mistyped case fails instead of
        // reading past the array. A Limit step leaves Holder at 0 and does not use the holder.
        FakeHolder &holder = holders.at(static_cast<std::size_t>(step.Holder));
        switch (step.Kind) {
        case Op::Charge:
            // A group is identified by an address alone. The address of a holder serves as one
            // here, and ReleaseGroup below passes the same address to name the group.
            budget.Charge(holder, &holders.at(static_cast<std::size_t>(step.Group)), step.Bytes);
            break;
        case Op::Seen:
            budget.Seen(holder);
            break;
        case Op::Discharge:
            budget.Discharge(holder);
            break;
        case Op::Show:
        case Op::Hide:
            // Hiding an image frees nothing by itself. In the case of the image leaving the
            // screen, 120 bytes stay charged until the next charge of 10 makes 130 and drops the
            // hidden 60, leaving 70.
            holder.OnScreen = step.Kind == Op::Show;
            break;
        case Op::ReleaseGroup:
            budget.ReleaseGroup(&holder);
            break;
        case Op::Limit:
            // A lower limit takes effect within this call: two images of 40 under a new limit of
            // 50 lose the older one without another charge.
            budget.SetLimit(step.Bytes);
            break;
        }
    }
    std::vector<int> kept;
    std::vector<int> dropped;
    for (int i = 0; i < static_cast<int>(holders.size()); ++i) {
        const FakeHolder &holder = holders.at(static_cast<std::size_t>(i));
        if (budget.IsCharged(holder)) {
            kept.push_back(i);
        }
        if (holder.Dropped) {
            dropped.push_back(i);
        }
    }
    EXPECT_EQ(kept, test.Kept);
    EXPECT_EQ(dropped, test.Dropped);
    EXPECT_EQ(budget.Charged(), test.Charged);
    EXPECT_EQ(budget.Count(), static_cast<int>(test.Kept.size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, PageImageBudgetTest, ::testing::ValuesIn(Cases()),
    [](const ::testing::TestParamInfo<BudgetCase> &info) { return info.param.Name; });

// A holder that answers a drop as a page does: it lets go of its image, which takes the charge off.
class ReleasingHolder : public IPageImageHolder
{
public:
    explicit ReleasingHolder(PageImageBudget &budget)
        : m_budget(budget)
    { }
    [[nodiscard]] bool IsImageOnScreen() const override { return false; }
    void DropImage() override
    {
        // Calls back into the budget while the budget is still in the middle of dropping, so its
        // bookkeeping must allow an entry to be removed during DropImage.
        m_budget.Discharge(*this);
        ++Drops;
    }

    int Drops = 0;

private:
    PageImageBudget &m_budget;
};

TEST(PageImageBudgetHolderTest, AHolderThatDischargesOnADropIsDroppedOnce)
{
    PageImageBudget budget(50);
    ReleasingHolder first(budget);
    ReleasingHolder second(budget);
    budget.Charge(first, &budget, 40);
    // The sum becomes 80 against a limit of 50, so this charge drops the first holder. The release
    // that follows finds only the second one, and each count ends at 1.
    budget.Charge(second, &budget, 40);
    budget.ReleaseGroup(&budget);
    EXPECT_EQ(first.Drops, 1);
    EXPECT_EQ(second.Drops, 1);
    EXPECT_EQ(budget.Charged(), 0);
    EXPECT_EQ(budget.Count(), 0);
}

TEST(PageImageBudgetLimitTest, GrowsWithTheSquareOfTheScreensRatioUpToFourTimes)
{
    const qint64 base = PageImageBudget::BaseLimit;
    EXPECT_EQ(base, qint64(256) * 1024 * 1024);
    // The factor is the square of the ratio, held between 1 and 4: 1.5 gives 2.25, or 576 MiB,
    // while 3 would give 9 and stops at 4. A ratio below 1 or one that is not a number gives the
    // base limit.
    const std::vector<std::pair<double, qint64>> cases {
        {1.0, base},
        {1.5, base * 9 / 4},
        {2.0, base * 4},
        {3.0, base * 4},
        {0.5, base},
        {std::numeric_limits<double>::quiet_NaN(), base},
    };
    for (const auto &[ratio, limit] : cases) {
        EXPECT_EQ(PageImageBudget::LimitFor(ratio), limit) << ratio;
    }
}

} // namespace
