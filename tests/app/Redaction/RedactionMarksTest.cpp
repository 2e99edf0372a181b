// The redaction marks made from search hits (every hit rectangle grown by a point; a search cut short by
// its limit leaving its last, perhaps half-searched page for later; the mark limit ending at a whole
// page) and the pages an apply concerns.

#include "app/Redaction/RedactionMarks.h"

#include <gtest/gtest.h>

#include <string>

using quorin::pdfengine::PdfMark;
using quorin::pdfengine::PdfMarkKind;
using quorin::pdfengine::PdfRect;
using quorin::pdfengine::PdfSearchHit;
using quorin::pdfengine::PdfSearchResult;
namespace RedactionMarks = lumivelle::redaction::RedactionMarks;

namespace {

PdfSearchHit Hit(int page, int lines = 1)
{
    PdfSearchHit hit {page, {}};
    for (int line = 0; line < lines; ++line) {
        hit.Rects.push_back(PdfRect {100, 700.0 - 20 * line, 130, 712.0 - 20 * line});
    }
    return hit;
}

struct HitsCase {
    const char *Name;
    std::vector<PdfSearchHit> Hits;
    bool Truncated;
    int Limit;
    std::vector<int> MarkedPages; // the page of each mark, in order
    bool Partial;
};

class RedactionMarksHitsTest : public ::testing::TestWithParam<HitsCase>
{
};

TEST_P(RedactionMarksHitsTest, MarksEveryRectangleOfTheCompletelySearchedPages)
{
    const HitsCase &c = GetParam();
    const RedactionMarks::TextMarking marking
        = RedactionMarks::FromHits(PdfSearchResult {c.Hits, c.Truncated}, c.Limit);
    EXPECT_EQ(marking.Partial, c.Partial);
    std::vector<int> pages;
    for (const PdfMark &mark : marking.Marks) {
        pages.push_back(mark.Page);
        EXPECT_EQ(mark.Kind, PdfMarkKind::Redact);
        EXPECT_EQ(mark.Id.size(), 32);
    }
    EXPECT_EQ(pages, c.MarkedPages);
}

INSTANTIATE_TEST_SUITE_P(Hits, RedactionMarksHitsTest,
    ::testing::Values(HitsCase {"Nothing", {}, false, 10, {}, false},
        HitsCase {"EveryHitOfACompleteSearch", {Hit(0), Hit(0, 2), Hit(3)}, false, 10, {0, 0, 0, 3}, false},
        HitsCase {"TheLastPageOfACutSearchWaits", {Hit(0), Hit(1), Hit(2), Hit(2)}, true, 10, {0, 1}, true},
        HitsCase {"ACutSearchOnOnePageKeepsItsHits", {Hit(4), Hit(4)}, true, 10, {4, 4}, true},
        HitsCase {
            "TheMarkLimitStopsBeforeAPageThatWouldPassIt", {Hit(0, 2), Hit(1), Hit(1), Hit(2)}, false, 3, {0, 0}, true},
        HitsCase {"AllUpToTheMarkLimit", {Hit(0, 2), Hit(1)}, false, 3, {0, 0, 1}, false},
        HitsCase {
            "AFirstPageOverTheMarkLimitGivesWhatFits", {Hit(0, 2), Hit(0, 2), Hit(1)}, false, 3, {0, 0, 0}, true}),
    [](const ::testing::TestParamInfo<HitsCase> &info) { return std::string(info.param.Name); });

TEST(RedactionMarksTest, AMarkIsItsHitRectangleGrownByOnePointOnEverySide)
{
    const PdfSearchResult found {{PdfSearchHit {2, {PdfRect {130, 712, 100, 700}}}}, false};
    const RedactionMarks::TextMarking marking = RedactionMarks::FromHits(found, 10);
    ASSERT_EQ(marking.Marks.size(), 1U);
    const PdfMark &mark = marking.Marks.front();
    EXPECT_EQ(mark.Page, 2);
    EXPECT_DOUBLE_EQ(mark.Left, 99);
    EXPECT_DOUBLE_EQ(mark.Bottom, 699);
    EXPECT_DOUBLE_EQ(mark.Right, 131);
    EXPECT_DOUBLE_EQ(mark.Top, 713);
}

TEST(RedactionMarksTest, ThePlanListsThePagesWithRedactionMarksAndPaintsBlack)
{
    PdfMark redact;
    redact.Kind = PdfMarkKind::Redact;
    PdfMark note;
    note.Kind = PdfMarkKind::Note;
    RedactionMarks::ApplyPlan plan;
    plan.Add(0, {note});
    plan.Add(1, {redact, note, redact});
    plan.Add(2, {});
    plan.Add(3, {redact});
    EXPECT_EQ(plan.Count, 3);
    EXPECT_EQ(plan.Pages, (std::vector<int> {1, 3}));
    EXPECT_EQ(plan.Edit().Pages, plan.Pages);
    EXPECT_EQ(plan.Edit().Fill, 0xFF000000U);
}

} // namespace
