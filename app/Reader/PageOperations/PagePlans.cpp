/*
 * Works out how the pages of a document are rearranged, as lists of entries that each name a
 * source and a page; no document is touched. Source 0 is the document being changed and higher
 * numbers are the others. Most operations start from the identity plan or from the pages left
 * without the targets, then place a block in it. Their result pairs the plan with the page to
 * show, counted from 1, and the positions to select, counted from 0. Targets are expected in
 * ascending order without duplicates, since their front and back are read as lowest and highest
 * page.
 */
#include "app/Reader/PageOperations/PagePlans.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <set>

namespace lumivelle::reader::PagePlans {

namespace {

using quorin::pdfengine::PdfPagePlan;

PdfPagePlan Page(int source, int page)
{
    return PdfPagePlan {source, page, 0, 0, 0};
}

std::vector<int> Run(int first, int count)
{
    // A negative count gives an empty run instead of wrapping to a huge size.
    std::vector<int> run(static_cast<std::size_t>(std::max(count, 0)));
    std::iota(run.begin(), run.end(), first);
    return run;
}

bool IsContiguous(const std::vector<int> &targets)
{
    // Holds only for ascending targets: {2, 3, 4} spans 4 - 2 + 1 = 3 pages and has 3 entries,
    // while {2, 4} spans 3 with 2.
    return !targets.empty() && targets.back() - targets.front() + 1 == static_cast<int>(targets.size());
}

// The pages that are not targets, in order.
std::vector<int> Rest(int pageCount, const std::vector<int> &targets)
{
    const std::set<int> excluded(targets.cbegin(), targets.cend());
    std::vector<int> rest;
    for (int page = 0; page < pageCount; ++page) {
        if (!excluded.contains(page)) {
            rest.push_back(page);
        }
    }
    return rest;
}

// Converts a position in the whole document into one among the pages that stay, given those pages.
int CountBelow(const std::vector<int> &pages, int limit)
{
    return static_cast<int>(std::count_if(pages.cbegin(), pages.cend(), [limit](int page) { return page < limit; }));
}

// The rest with the targets inserted as one block at position, shown and selected there.
PlannedChange Gathered(std::vector<int> rest, const std::vector<int> &targets, int position)
{
    // The position counts pages of the rest, not of the document, and must lie within 0 and the
    // size of the rest.
    rest.insert(rest.begin() + position, targets.cbegin(), targets.cend());
    return {Pick(rest), position + 1, Run(position, static_cast<int>(targets.size()))};
}

// The identity plan with entries placed at position at.
std::vector<PdfPagePlan> InsertedAt(int pageCount, int at, const std::vector<PdfPagePlan> &entries)
{
    std::vector<PdfPagePlan> plan = Identity(pageCount);
    plan.insert(plan.begin() + std::clamp(at, 0, pageCount), entries.cbegin(), entries.cend());
    return plan;
}

} // namespace

std::vector<PdfPagePlan> Identity(int pageCount)
{
    return Pick(Run(0, pageCount));
}

std::vector<PdfPagePlan> Pick(const std::vector<int> &pages)
{
    std::vector<PdfPagePlan> plan;
    plan.reserve(pages.size());
    for (const int page : pages) {
        plan.push_back(Page(0, page));
    }
    return plan;
}

std::vector<int> TargetPages(const std::vector<int> &selected, int pageCount, int currentPage)
{
    // A single index past the end, as a selection from before pages were removed can hold,
    // discards the whole selection in favour of the current page, which counts from 1.
    const bool valid = !selected.empty()
        && std::all_of(selected.cbegin(), selected.cend(), [pageCount](int page) { return page < pageCount; });
    return valid ? selected : std::vector<int> {currentPage - 1};
}

PlannedChange Rotate(int pageCount, const std::vector<int> &targets, int turns)
{
    const std::set<int> turned(targets.cbegin(), targets.cend());
    std::vector<PdfPagePlan> plan = Identity(pageCount);
    for (PdfPagePlan &entry : plan) {
        // C++ keeps the sign in a remainder, so 4 is added and the remainder taken again: -1
        // becomes 3, and 5 becomes 1.
        entry.QuarterTurns = turned.contains(entry.Page) ? ((turns % 4) + 4) % 4 : 0;
    }
    return {std::move(plan), std::nullopt, targets};
}

std::optional<PlannedChange> Delete(int pageCount, const std::vector<int> &targets)
{
    const std::vector<int> rest = Rest(pageCount, targets);
    // Refuses to delete every page, as well as a deletion of nothing.
    if (rest.empty() || targets.empty()) {
        return std::nullopt;
    }
    const int remaining = static_cast<int>(rest.size());
    // Shows the page that followed the first deleted one, or the last page left: of 5 pages,
    // deleting {1, 2} shows page 2, the former index 3, and deleting {4} shows page 4.
    return PlannedChange {Pick(rest), std::min(remaining, targets.front() + 1), std::vector<int> {}};
}

PlannedChange Duplicate(int pageCount, const std::vector<int> &targets)
{
    const int last = targets.back();
    std::vector<PdfPagePlan> plan = InsertedAt(pageCount, last + 1, Pick(targets));
    // The copies stand together after the last target: for {1, 3} they take positions 4 and 5, and
    // page 5 is shown.
    return {std::move(plan), last + 2, Run(last + 1, static_cast<int>(targets.size()))};
}

std::optional<PlannedChange> Move(int pageCount, const std::vector<int> &targets, int step)
{
    std::vector<int> rest = Rest(pageCount, targets);
    const int before = CountBelow(rest, targets.front());
    // Steps count over the pages that stay. Of 5 pages, moving {1, 3} by 1 leaves {0, 2, 4}, goes
    // from position 1 to 2 and gives 0, 2, 1, 3, 4.
    const int position = std::clamp(before + step, 0, static_cast<int>(rest.size()));
    // Scattered targets still change the order at an unchanged position, because they are gathered
    // into one block.
    if (position == before && IsContiguous(targets)) {
        return std::nullopt;
    }
    return Gathered(std::move(rest), targets, position);
}

std::optional<PlannedChange> MoveTo(int pageCount, const std::vector<int> &targets, int target)
{
    target = std::clamp(target, 0, pageCount);
    // The target is a gap between pages, so a block dropped before, inside or right after itself
    // stays put: for {2, 3} these are the gaps 2, 3 and 4.
    if (IsContiguous(targets) && targets.front() <= target && target <= targets.back() + 1) {
        return std::nullopt;
    }
    std::vector<int> rest = Rest(pageCount, targets);
    // Moving {1, 2} of 6 pages to gap 5 leaves {0, 3, 4, 5}, of which 3 lie below 5, so the order
    // becomes 0, 3, 4, 1, 2, 5.
    const int position = CountBelow(rest, target);
    return Gathered(std::move(rest), targets, position);
}

std::optional<PlannedChange> Reverse(int pageCount, const std::vector<int> &selected)
{
    if (pageCount <= 1) {
        return std::nullopt;
    }
    // One selected page has nothing to swap with, so it counts as no selection and the whole
    // document is reversed.
    const bool fromSelection = selected.size() >= 2;
    const std::vector<int> set = fromSelection ? selected : Run(0, pageCount);
    std::vector<int> order = Run(0, pageCount);
    for (std::size_t k = 0; k < set.size(); ++k) {
        // Selected pages trade places among their own positions and the others stay: {1, 3, 4} of
        // 6 pages gives 0, 4, 2, 3, 1, 5. The same positions therefore remain selected.
        order.at(static_cast<std::size_t>(set[k])) = set[set.size() - 1 - k];
    }
    return PlannedChange {Pick(order), std::nullopt, fromSelection ? set : std::vector<int> {}};
}

PlannedChange InsertBlank(int pageCount, const std::vector<int> &targets, quorin::pdfengine::PdfPageSize size)
{
    const int last = targets.back();
    std::vector<PdfPagePlan> plan = InsertedAt(pageCount, last + 1, {PdfPagePlan::BlankPage(size.Width, size.Height)});
    return {std::move(plan), last + 2, std::vector<int> {last + 1}};
}

PlannedChange Insert(int pageCount, int at, const std::vector<int> &extraPageCounts)
{
    std::vector<PdfPagePlan> inserted;
    for (std::size_t source = 0; source < extraPageCounts.size(); ++source) {
        for (int page = 0; page < extraPageCounts[source]; ++page) {
            // Sources are numbered from 1 here because 0 is the document itself: counts {2, 1}
            // give pages 0 and 1 of source 1, then page 0 of source 2.
            inserted.push_back(Page(static_cast<int>(source) + 1, page));
        }
    }
    const int count = static_cast<int>(inserted.size());
    return {InsertedAt(pageCount, at, inserted), at + 1, Run(at, count)};
}

PlannedChange Replace(int pageCount, const std::vector<int> &targets, const std::vector<int> &chosen)
{
    const std::set<int> replaced(targets.cbegin(), targets.cend());
    std::vector<PdfPagePlan> plan;
    int position = 0;
    for (int page = 0; page < pageCount; ++page) {
        // All chosen pages go where the first target stood, however many targets there are:
        // replacing {1, 3} of 5 pages by three gives 0, the three, 2, 4.
        if (page == targets.front()) {
            position = static_cast<int>(plan.size());
            for (const int source : chosen) {
                plan.push_back(Page(1, source));
            }
        }
        if (!replaced.contains(page)) {
            plan.push_back(Page(0, page));
        }
    }
    return {std::move(plan), position + 1, Run(position, static_cast<int>(chosen.size()))};
}

QString SuggestedRange(int sourcePageCount, int targetCount)
{
    const int count = std::min(sourcePageCount, targetCount);
    // The range counts from 1, and "1" also stands for a count of 0.
    return count < 2 ? QStringLiteral("1") : QStringLiteral("1-%1").arg(count);
}

PlannedChange Interleave(int pageCount, int otherPageCount, bool reverse)
{
    std::vector<int> order = Run(0, otherPageCount);
    if (reverse) {
        std::reverse(order.begin(), order.end());
    }
    std::vector<PdfPagePlan> plan;
    // The longer document's surplus pages follow at the end: 3 pages with 2 reversed ones give 0,
    // other 1, 1, other 0, 2.
    for (int i = 0; i < std::max(pageCount, otherPageCount); ++i) {
        if (i < pageCount) {
            plan.push_back(Page(0, i));
        }
        if (i < otherPageCount) {
            plan.push_back(Page(1, order.at(static_cast<std::size_t>(i))));
        }
    }
    return {std::move(plan), 1, std::vector<int> {}};
}

std::vector<std::vector<int>> SplitGroups(
    int pageCount, SplitMode mode, std::optional<double> size, const std::vector<int> &selected)
{
    // A double holds this value exactly, so the clamp below stays exact too. For EveryN, 2.9 gives
    // parts of 2 pages, and 0 or no size gives parts of 1.
    constexpr double unlimited = std::numeric_limits<int>::max();
    std::size_t limit = static_cast<std::size_t>(unlimited);
    if (mode == SplitMode::EveryN) {
        // The settings box may hold any decimal; only its whole part counts, and a part holds a page.
        limit = static_cast<std::size_t>(std::clamp(std::trunc(size.value_or(1)), 1.0, unlimited));
    } else if (mode == SplitMode::EachPage) {
        limit = 1;
    }
    const std::set<int> breaks
        = mode == SplitMode::BeforeSelected ? std::set<int>(selected.cbegin(), selected.cend()) : std::set<int> {};
    std::vector<std::vector<int>> groups;
    for (int page = 0; page < pageCount; ++page) {
        // The empty check comes first: it opens the first part whether or not page 0 is selected,
        // and keeps back() off an empty list. With {2, 4} selected, 6 pages split into {0, 1}, {2,
        // 3}, {4, 5}.
        const bool startNew = groups.empty()
            || (mode == SplitMode::BeforeSelected ? breaks.contains(page) : groups.back().size() >= limit);
        if (startNew) {
            groups.emplace_back();
        }
        groups.back().push_back(page);
    }
    return groups;
}

QString SplitPartName(const QString &stem, int number, int count)
{
    const int width = count >= 10 ? 2 : 1;
    // Part 3 of 12 ends in "-part03.pdf", part 3 of 9 in "-part3.pdf". The number is formatted
    // apart from the stem, so a "%1" in a file name stays as it is.
    return stem + QStringLiteral("-part") + QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'))
        + QStringLiteral(".pdf");
}

} // namespace lumivelle::reader::PagePlans
