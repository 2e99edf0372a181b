// Composition from a page plan: changing a document's pages in place, or building a new document from
// the pages of several.

#include "engine/PdfDocument.h"

#include "engine/PdfDocument_p.h"
#include "engine/PdfPagePlan.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"
#include "engine/native/PdfiumStrings.h"
#include "platform/core/Errors.h"

#include <algorithm>
#include <numeric>
#include <set>

namespace quorin::pdfengine {

using native::Pdfium;

namespace {

// Plan entry i becomes page i of the outcome, and both routes rest on that. The in-place route
// vets the whole plan first, then deletes the pages it leaves out, moves the survivors into plan
// order and turns them. The composing route fills an empty document from front to back, copying
// runs of pages and inserting blank ones. Turning comes after the pages are placed in both,
// because it finds each page by its plan position. Each route holds the PDFium lock across its
// whole sequence of page changes.
constexpr double minBlankSide = 3;
constexpr double maxBlankSide = 14400;

// Brings a turn count of either sign into 0..3. C++ keeps the sign of the dividend in a remainder,
// hence the added 4: -1 gives -1, then 3, and 5 gives 1.
int NormalizedTurns(int quarterTurns)
{
    return ((quarterTurns % 4) + 4) % 4;
}

// Adds quarterTurns to the rotation of every page whose plan entry asks for it.
void RotatePlannedPages(native::FPDF_DOCUMENT document, const std::vector<PdfPagePlan> &plan)
{
    const auto &pdfium = Pdfium::Functions();
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const int turns = NormalizedTurns(plan[i].QuarterTurns);
        // Blank pages are made at their displayed size and are never turned.
        if (turns == 0 || plan[i].Source == PdfPagePlan::Blank) {
            continue;
        }
        // The index is the plan position, not entry.Page, so the document must already be in plan
        // order here.
        const native::PageHandle page(pdfium.FPDF_LoadPage(document, static_cast<int>(i)));
        if (!page) {
            throw PageLoadError();
        }
        // The turn is relative to the rotation the page already has: a page at 3 turned by 2 more
        // ends at 1.
        pdfium.FPDFPage_SetRotation(page.get(), (pdfium.FPDFPage_GetRotation(page.get()) + turns) % 4);
    }
}

// Whether the plan only keeps, reorders and rotates distinct pages of a document of pageCount pages.
bool FitsInPlace(const std::vector<PdfPagePlan> &plan, int pageCount)
{
    // An empty plan would otherwise pass the loop below and lead to every page being deleted.
    if (plan.empty()) {
        return false;
    }
    std::set<int> seen;
    for (const PdfPagePlan &entry : plan) {
        // insert reports false for a page already seen, so a plan that repeats a page is refused;
        // deleting and moving cannot duplicate one.
        if (entry.Source != 0 || entry.Page < 0 || entry.Page >= pageCount || !seen.insert(entry.Page).second) {
            return false;
        }
    }
    return true;
}

// FPDFPage_Delete returns no result, so a refused deletion goes unnoticed here. With five pages
// and kept {1, 3}, the deletions run 4, 2, 0.
void DeletePagesNotKept(native::FPDF_DOCUMENT document, const std::set<int> &kept, int pageCount)
{
    // From the last page down, so the indexes still to be visited do not move.
    for (int index = pageCount - 1; index >= 0; --index) {
        if (kept.count(index) == 0) {
            Pdfium::Functions().FPDFPage_Delete(document, index);
        }
    }
}

// After the deletions the kept pages are in ascending order; moves them into plan order.
void MoveIntoPlanOrder(native::FPDF_DOCUMENT document, const std::vector<PdfPagePlan> &plan, const std::set<int> &kept)
{
    const std::vector<int> order(kept.begin(), kept.end());
    std::vector<int> current;
    current.reserve(plan.size());
    for (const PdfPagePlan &entry : plan) {
        // A kept page's index after the deletions is its rank among the kept pages. For plan pages
        // 7, 2, 5 the order is 2, 5, 7 and current becomes 2, 0, 1.
        current.push_back(static_cast<int>(std::lower_bound(order.begin(), order.end(), entry.Page) - order.begin()));
    }
    std::vector<int> identity(current.size());
    std::iota(identity.begin(), identity.end(), 0);
    if (current == identity) {
        return;
    }
    // The list names every remaining page, so moving them all to index 0 sets the complete order.
    if (Pdfium::Functions().FPDF_MovePages(document, current.data(), static_cast<unsigned long>(current.size()), 0)
        == 0) {
        throw PdfException(PdfError::Unknown, QStringLiteral("The pages could not be reordered."));
    }
}

// An empty source list passes, since a plan of blank pages alone needs none. Page and source
// numbers are checked later, as each entry is reached.
void CheckComposeArguments(const std::vector<const PdfDocument *> &sources, const std::vector<PdfPagePlan> &plan)
{
    if (std::find(sources.begin(), sources.end(), nullptr) != sources.end()) {
        throw core::ArgumentNullException(QStringLiteral("sources"));
    }
    if (plan.empty()) {
        throw core::ArgumentException(QStringLiteral("A document needs at least one page."), QStringLiteral("plan"));
    }
    if (plan.size() > static_cast<std::size_t>(PdfDocument::MaxComposedPages)) {
        throw core::ArgumentException(
            QStringLiteral("At most %1 pages can be composed.").arg(PdfDocument::MaxComposedPages),
            QStringLiteral("plan"));
    }
}

void InsertBlankPage(native::FPDF_DOCUMENT document, int index, const PdfPagePlan &entry)
{
    // A side of 0 becomes 3 points and one of 20000 becomes 14400, so an odd size is adjusted
    // rather than refused.
    const double width = std::clamp(entry.BlankWidth, minBlankSide, maxBlankSide);
    const double height = std::clamp(entry.BlankHeight, minBlankSide, maxBlankSide);
    const native::PageHandle page(Pdfium::Functions().FPDFPage_New(document, index, width, height));
    if (!page) {
        throw PdfException(PdfError::Unknown, QStringLiteral("Could not add a blank page."));
    }
}

// Copies the pages of plan entries [first, end) - one run of one source - with one PDFium call.
void ImportRun(native::FPDF_DOCUMENT result, native::FPDF_DOCUMENT source, int sourcePages,
               const std::vector<PdfPagePlan> &plan, std::size_t first, std::size_t end)
{
    std::vector<int> pages;
    pages.reserve(end - first);
    for (std::size_t k = first; k < end; ++k) {
        // The whole run is checked before the call, so a bad page number copies nothing of its
        // run.
        if (plan[k].Page < 0 || plan[k].Page >= sourcePages) {
            throw PdfException::PageNotFound(plan[k].Page);
        }
        pages.push_back(plan[k].Page);
    }
    // Entries before first have each added one page, so inserting at first appends to the result.
    if (Pdfium::Functions().FPDF_ImportPagesByIndex(result, source, pages.data(),
                                                    static_cast<unsigned long>(pages.size()), static_cast<int>(first))
        == 0) {
        throw PdfException(PdfError::Unknown, QStringLiteral("The pages could not be copied."));
    }
}

} // namespace

bool PdfDocument::TryApplyPlanInPlace(const std::vector<PdfPagePlan> &plan)
{
    const std::scoped_lock lock(Pdfium::Sync());
    const native::FPDF_DOCUMENT document = m_impl->Handle();
    const int pageCount = Pdfium::Functions().FPDF_GetPageCount(document);
    if (!FitsInPlace(plan, pageCount)) {
        return false;
    }
    // Set before the first deletion, so the mark stays even when a later step throws. A refused
    // plan returns above without setting it.
    m_impl->EditedInMemory = true;
    std::set<int> kept;
    for (const PdfPagePlan &entry : plan) {
        kept.insert(entry.Page);
    }
    DeletePagesNotKept(document, kept, pageCount);
    MoveIntoPlanOrder(document, plan, kept);
    RotatePlannedPages(document, plan);
    return true;
}

std::unique_ptr<PdfDocument> PdfDocument::Compose(const std::vector<const PdfDocument *> &sources,
                                                  const std::vector<PdfPagePlan> &plan)
{
    CheckComposeArguments(sources, plan);
    // Owned here until returned, so any failure below disposes the partial result.
    std::unique_ptr<PdfDocument> result = CreateNew();

    const std::scoped_lock lock(Pdfium::Sync());
    const auto &pdfium = Pdfium::Functions();
    const native::FPDF_DOCUMENT target = result->m_impl->Handle();
    std::vector<int> counts;
    counts.reserve(sources.size());
    for (const PdfDocument *source : sources) {
        counts.push_back(pdfium.FPDF_GetPageCount(source->m_impl->Handle()));
    }

    std::size_t i = 0;
    while (i < plan.size()) {
        const PdfPagePlan &entry = plan[i];
        // Tested before the range check below, so that the blank marker is not mistaken for an
        // unknown source.
        if (entry.Source == PdfPagePlan::Blank) {
            InsertBlankPage(target, static_cast<int>(i), entry);
            ++i;
            continue;
        }
        if (entry.Source < 0 || static_cast<std::size_t>(entry.Source) >= sources.size()) {
            throw core::ArgumentException(QStringLiteral("Unknown source %1.").arg(entry.Source), QStringLiteral("plan"));
        }
        std::size_t end = i + 1;
        // Only the source must match; the pages of a run may be in any order or repeat. Sources 0,
        // 0, blank, 1 give the run [0, 2), a blank page at 2 and the run [3, 4).
        while (end < plan.size() && plan[end].Source == entry.Source) {
            ++end;
        }
        const auto source = static_cast<std::size_t>(entry.Source);
        ImportRun(target, sources[source]->m_impl->Handle(), counts[source], plan, i, end);
        i = end;
    }
    RotatePlannedPages(target, plan);
    // front() on an empty list is undefined, and a plan of only blank pages may come without
    // sources.
    if (!sources.empty()) {
        pdfium.FPDF_CopyViewerPreferences(target, sources.front()->m_impl->Handle());
    }
    return result;
}

void PdfDocument::ImportPages(const PdfDocument &source, const std::optional<QString> &pageRange,
                              std::optional<int> insertAt)
{
    const std::scoped_lock lock(Pdfium::Sync());
    const auto &pdfium = Pdfium::Functions();
    const native::FPDF_DOCUMENT document = m_impl->Handle();
    // The page count is one past the last index, so the default appends.
    const int index = insertAt.value_or(pdfium.FPDF_GetPageCount(document));
    const native::Utf8Argument range(pageRange);
    if (pdfium.FPDF_ImportPages(document, source.m_impl->Handle(), range.Get(), index) == 0) {
        throw PdfException(PdfError::PageNotFound, QStringLiteral("Could not import pages \"%1\".")
                                                       .arg(pageRange.value_or(QStringLiteral("all"))));
    }
}

} // namespace quorin::pdfengine
