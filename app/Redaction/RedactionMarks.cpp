/*
 * Turns search hits into redaction marks, and gathers a document's redaction marks into one edit.
 * FromHits walks the hits page by page, makes a mark for each rectangle through MarkOver, and
 * takes or drops a page's marks as a block. ApplyPlan builds up its pages and totals over the
 * calls of Add, and Edit reads what has been collected by then.
 */
#include "app/Redaction/RedactionMarks.h"

#include "app/Reader/Marks/MarkAuthoring.h"

#include <algorithm>
#include <iterator>

namespace lumivelle::redaction::RedactionMarks {

namespace {

using quorin::pdfengine::PdfMark;
using quorin::pdfengine::PdfMarkKind;
using quorin::pdfengine::PdfSearchHit;

// Hit rectangles hug the glyphs; the margin catches the anti-aliased edges and accents.
constexpr double margin = 1;
constexpr quint32 black = 0xFF000000;

PdfMark MarkOver(int page, const quorin::pdfengine::PdfRect &box, const QString &author)
{
    PdfMark mark;
    mark.Id = reader::MarkAuthoring::NewMarkId();
    mark.Author = author;
    mark.Kind = PdfMarkKind::Redact;
    mark.Page = page;
    mark.Left = box.Left - margin;
    mark.Bottom = box.Bottom - margin;
    mark.Right = box.Right + margin;
    mark.Top = box.Top + margin;
    return mark;
}

} // namespace

TextMarking FromHits(const quorin::pdfengine::PdfSearchResult &result, int maxMarks)
{
    TextMarking marking;
    marking.Partial = result.Truncated;
    auto end = result.Hits.end();
    if (result.Truncated && !result.Hits.empty()) {
        const int lastPage = result.Hits.back().Page;
        const auto firstOfLast = std::find_if(result.Hits.begin(), result.Hits.end(),
            [lastPage](const PdfSearchHit &hit) { return hit.Page == lastPage; });
        // With truncated hits on pages 2, 2, 5 and 5, end moves to the first hit of page 5, so
        // just page 2 is marked. If the first hit is already on the last page, there is no earlier
        // page to fall back on and end stays put.
        if (firstOfLast != result.Hits.begin()) {
            end = firstOfLast;
        }
    }
    const QString author = reader::MarkAuthoring::UserName();
    for (auto page = result.Hits.begin(); page != end;) {
        // The hits of a page must be adjacent, as the group ends at the first hit of another page.
        const auto pageEnd
            = std::find_if(page, end, [index = page->Page](const PdfSearchHit &hit) { return hit.Page != index; });
        std::vector<PdfMark> marks;
        for (auto hit = page; hit != pageEnd; ++hit) {
            for (const quorin::pdfengine::PdfRect &rect : hit->Rects) {
                marks.push_back(MarkOver(hit->Page, rect.Normalized(), author));
            }
        }
        // Marks never grows past maxMarks, so the subtraction cannot wrap; maxMarks itself must
        // not be negative. With maxMarks 10 and 8 marks taken, room is 2, and a page needing 3
        // ends the walk unmarked.
        const auto room = static_cast<std::size_t>(maxMarks) - marking.Marks.size();
        if (marks.size() > room) {
            marking.Partial = true;
            if (marking.Marks.empty()) {
                marks.resize(room);
                marking.Marks = std::move(marks);
            }
            break;
        }
        std::move(marks.begin(), marks.end(), std::back_inserter(marking.Marks));
        page = pageEnd;
    }
    return marking;
}

void ApplyPlan::Add(int page, const std::vector<PdfMark> &marks)
{
    const auto found = std::count_if(
        marks.begin(), marks.end(), [](const PdfMark &mark) { return mark.Kind == PdfMarkKind::Redact; });
    // Pages without a redaction mark stay out of the edit.
    if (found > 0) {
        Pages.push_back(page);
        Count += static_cast<int>(found);
    }
    HasTexts = HasTexts || std::any_of(marks.begin(), marks.end(), [](const PdfMark &mark) {
        return mark.Kind == PdfMarkKind::Redact && !mark.Text.trimmed().isEmpty();
    });
}

quorin::pdfengine::PdfApplyRedactionsEdit ApplyPlan::Edit() const
{
    return quorin::pdfengine::PdfApplyRedactionsEdit {Pages, black};
}

} // namespace lumivelle::redaction::RedactionMarks
