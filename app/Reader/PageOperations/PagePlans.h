#pragma once

#include "engine/PdfPagePlan.h"
#include "engine/PdfPageSize.h"

#include <QString>

#include <optional>
#include <vector>

namespace lumivelle::reader {

// A page operation as the edit pipeline takes it: the pages of the new document in output order, the
// page to show afterwards (1-based; none keeps the current page) and the thumbnails to select (none
// leaves the selection empty without asking the view to restore it).
struct PlannedChange {
    std::vector<quorin::pdfengine::PdfPagePlan> Plan;
    std::optional<int> GoToPage;
    std::optional<std::vector<int>> Select;
    friend bool operator==(const PlannedChange &, const PlannedChange &) = default;
};

// How a split cuts a document into parts.
enum class SplitMode { EveryN = 0, EachPage = 1, BeforeSelected = 2 };

// The page plans of the reader's page operations, built from page counts and zero-based indices only,
// so that every rule can be checked without a document. Source 0 is the tab's document, 1, 2, … the
// extra documents handed to the pipeline, PdfPagePlan::Blank a blank page. Target lists are ascending
// and distinct (TargetPages gives them so).
namespace PagePlans {

// Every page of the document once, in order, unturned.
[[nodiscard]] std::vector<quorin::pdfengine::PdfPagePlan> Identity(int pageCount);
// (0, page) for each page, in the order given.
[[nodiscard]] std::vector<quorin::pdfengine::PdfPagePlan> Pick(const std::vector<int> &pages);

// The pages an operation applies to: the selection when it is not empty and lies within the document,
// else the current page (1-based) alone.
[[nodiscard]] std::vector<int> TargetPages(const std::vector<int> &selected, int pageCount, int currentPage);

// Target pages get (turns + 4) mod 4 quarter turns and stay selected.
[[nodiscard]] PlannedChange Rotate(int pageCount, const std::vector<int> &targets, int turns);
// None when every page would go: a PDF keeps at least one page.
[[nodiscard]] std::optional<PlannedChange> Delete(int pageCount, const std::vector<int> &targets);
// Copies of the targets right after the last of them, selected.
[[nodiscard]] PlannedChange Duplicate(int pageCount, const std::vector<int> &targets);
// The targets gathered into one block moved one place earlier (step -1) or later (+1); none when a
// contiguous block is already at that edge.
[[nodiscard]] std::optional<PlannedChange> Move(int pageCount, const std::vector<int> &targets, int step);
// The targets dropped before page target (pageCount: after the last page); none when a contiguous
// block is dropped onto or right after itself.
[[nodiscard]] std::optional<PlannedChange> MoveTo(int pageCount, const std::vector<int> &targets, int target);
// The selected pages (two or more), else every page, in reverse order in their own places; none for a
// document of one page.
[[nodiscard]] std::optional<PlannedChange> Reverse(int pageCount, const std::vector<int> &selected);
// A blank page of size after the last target, selected and shown.
[[nodiscard]] PlannedChange InsertBlank(
    int pageCount, const std::vector<int> &targets, quorin::pdfengine::PdfPageSize size);
// Every page of each extra document (their page counts in source order) placed at position at.
[[nodiscard]] PlannedChange Insert(int pageCount, int at, const std::vector<int> &extraPageCounts);
// The chosen pages of source 1 in place of the first target; every target goes, adjacent or not.
[[nodiscard]] PlannedChange Replace(int pageCount, const std::vector<int> &targets, const std::vector<int> &chosen);
// The range the replace prompt offers: "1", or "1-k" for k = min(source pages, targets) of 2 or more.
[[nodiscard]] QString SuggestedRange(int sourcePageCount, int targetCount);
// The pages of both documents alternating, the other one's from its end when reverse.
[[nodiscard]] PlannedChange Interleave(int pageCount, int otherPageCount, bool reverse);

// The parts of a split: runs of size pages (EveryN, size at least 1), one page each (EachPage), or a new
// part at every selected page (BeforeSelected). Every page is in exactly one part, in page order.
[[nodiscard]] std::vector<std::vector<int>> SplitGroups(
    int pageCount, SplitMode mode, std::optional<double> size, const std::vector<int> &selected);
// "<stem>-part<number>.pdf" for part number (1-based) of count parts, numbers padded to two digits when
// there are ten parts or more.
[[nodiscard]] QString SplitPartName(const QString &stem, int number, int count);

} // namespace PagePlans

} // namespace lumivelle::reader
