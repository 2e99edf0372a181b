/*
 * Keeps a selection as two positions, anchor and caret, and derives the highlights, the selected
 * text and the markup quads from them. A press sets both positions, a drag moves only the caret,
 * and ApplySelection then redraws the pages and updates the text. Page texts are loaded through
 * TextOfAsync into a cache, which SelectedRanges reads without waiting, so a page has to be loaded
 * before it can contribute. Version counters and guarded pointers are checked after waits, since a
 * newer action or a closed tab may have overtaken the call.
 */
#include "app/Reader/Text/TextSelection.h"

#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/Text/TabSearch.h"
#include "app/Reader/Text/TextGeometry.h"
#include "engine/PdfException.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfWorkerConnection.h"
#include "ui/SafetyNet.h"

#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace lumivelle::reader {

using quorin::pdfengine::PdfPageText;
using quorin::pdfengine::PdfRect;

namespace {

QString WithLineFeeds(QString text)
{
    // The pairs go first; replacing single CRs first would turn each CR LF into two line feeds.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

TextSelection::TextSelection(PdfTabViewModel &tab)
    : QObject(&tab)
    , m_tab(tab)
{ }

QCoro::Task<PdfPageText> TextSelection::TextOfAsync(int page)
{
    if (const PdfPageText *cached = m_cache.Find(page)) {
        co_return *cached;
    }
    // The selection may be destroyed during the wait. The document is held by its own shared
    // pointer, and the cache is touched only if the selection still exists.
    QPointer<TextSelection> self(this);
    const auto document = m_tab.SharedDocument();
    PdfPageText text;
    try {
        text = co_await document->GetPageCharactersAsync(page);
    } catch (const quorin::pdfengine::PdfException &) {
        // A page whose characters cannot be read has none; the failure is kept like a real answer.
    } catch (const quorin::pdfengine::worker::PdfWorkerException &) {
    }
    if (!self) {
        co_return text;
    }
    std::optional<std::pair<int, int>> span;
    if (HasSelection()) {
        span = std::minmax(m_anchor.Page, m_caret.Page);
    }
    co_return m_cache.Store(page, std::move(text), span);
}

QCoro::Task<bool> TextSelection::BeginSelectionAsync(PdfPageViewModel *page, double x, double y, int clicks)
{
    ClearSelection();
    QPointer<TextSelection> self(this);
    QPointer<PdfPageViewModel> target(page);
    // The moves of a drag that starts at once arrive before the page's text: the newest one waits.
    const int begin = ++m_beginVersion;
    m_beginning = true;
    m_moveWhileBeginning.reset();
    // Runs on every way out, exceptions included, so a press that misses the text also drops its
    // waiting move. The version test keeps an older press from ending the waiting state of a newer
    // one.
    const auto placed = qScopeGuard([self, begin] {
        if (self && self->m_beginVersion == begin) {
            self->m_beginning = false;
            self->m_moveWhileBeginning.reset();
        }
    });
    co_await m_tab.EnsureGeometryAsync(page);
    if (!self || !target) {
        co_return false;
    }
    const PdfPageText text = co_await TextOfAsync(page->Index());
    if (!self || !target) {
        co_return false;
    }
    const quorin::pdfengine::PdfPoint point = m_tab.ToPdf(*page, x, y);
    const int caret = TextGeometry::CaretAt(text, point, true);
    if (caret < 0) {
        co_return false;
    }
    // Anchor and caret are equal after a single click: a selection exists that a drag can extend,
    // but it covers no characters and SelectedText stays empty.
    m_anchor = m_caret = Position {page->Index(), caret};
    if (clicks >= 2) {
        const int hit = TextGeometry::CharAt(text, point);
        if (hit >= 0) {
            const TextSpan span
                = clicks == 2 ? TextGeometry::WordAt(text.Text, hit) : TextGeometry::LineAt(text.Text, hit);
            // The anchor goes to the start of the word or line, so a drag that follows extends
            // from there.
            m_anchor = Position {page->Index(), span.Start};
            m_caret = Position {page->Index(), span.End};
            ApplySelection();
        }
    }
    if (begin == m_beginVersion) {
        // Has to be reset before the call below, which would otherwise store the move again
        // instead of applying it.
        m_beginning = false;
        if (const std::optional<Move> move = std::exchange(m_moveWhileBeginning, std::nullopt); move && move->Page) {
            co_await ExtendSelectionAsync(move->Page, move->X, move->Y);
        }
    }
    co_return true;
}

void TextSelection::ExtendSelection(PdfPageViewModel *page, double x, double y)
{
    quorin::ui::StartAndReport(ExtendSelectionAsync(page, x, y), QStringLiteral("extending the text selection"));
}

QCoro::Task<> TextSelection::ExtendSelectionAsync(PdfPageViewModel *page, double x, double y)
{
    if (m_beginning && page != nullptr) {
        m_moveWhileBeginning = Move {page, x, y};
        co_return;
    }
    if (!HasSelection() || page == nullptr) {
        co_return;
    }
    // Each call takes a new number and compares it after the waits, so of several overlapping
    // moves only the last one sets the caret.
    const int version = ++m_extendVersion;
    QPointer<TextSelection> self(this);
    QPointer<PdfPageViewModel> target(page);
    co_await m_tab.EnsureGeometryAsync(page);
    const auto [first, last] = std::minmax(m_anchor.Page, page->Index());
    PdfPageText text;
    for (int i = first; i <= last; ++i) {
        if (!self || !target) {
            co_return;
        }
        PdfPageText loaded = co_await TextOfAsync(i);
        // Only the text under the pointer is needed here; the other pages are loaded to fill the
        // cache for SelectedRanges.
        if (i == page->Index()) {
            text = std::move(loaded);
        }
    }
    if (!self || !target || version != m_extendVersion || !HasSelection()) {
        co_return;
    }
    const int caret = TextGeometry::CaretAt(text, m_tab.ToPdf(*page, x, y), false);
    const int length = static_cast<int>(text.Text.size());
    // A page without any usable box gets the edge facing the anchor. With the anchor on page 2, a
    // pointer on empty page 4 gives index 0 and one on page 1 gives the text's length, so neither
    // page adds characters of its own.
    m_caret = Position {page->Index(), caret >= 0 ? caret : (m_anchor.Page < page->Index() ? 0 : length)};
    ApplySelection();
}

QCoro::Task<> TextSelection::SelectPageAsync()
{
    ClearSelection();
    // Without pages the upper bound of the clamp below would be -1, under its lower bound, which
    // std::clamp does not allow.
    if (m_tab.PageCount() == 0) {
        co_return;
    }
    QPointer<TextSelection> self(this);
    // CurrentPage counts from 1 and the page index from 0: current page 3 selects index 2.
    const int page = std::clamp(m_tab.CurrentPage() - 1, 0, m_tab.PageCount() - 1);
    const PdfPageText text = co_await TextOfAsync(page);
    if (!self) {
        co_return;
    }
    m_anchor = Position {page, 0};
    m_caret = Position {page, static_cast<int>(text.Text.size())};
    ApplySelection();
}

void TextSelection::ClearSelection()
{
    ClearShown();
    m_anchor = m_caret = Position {};
    // Makes an extension that is still waiting for page texts drop its result instead of bringing
    // the selection back.
    ++m_extendVersion;
    SetSelectedText(QString());
}

void TextSelection::Reapply()
{
    if (HasSelection()) {
        ApplySelection();
    }
}

// Orders the two ends by page, then index, and cuts the selection into one range per page. From
// (2, 40) to (4, 10) that is page 2 from 40 to its end, all of page 3, and page 4 up to 10. The
// ranges point into the cache, so use them before anything else is stored there.
std::vector<TextSelection::Range> TextSelection::SelectedRanges() const
{
    std::vector<Range> ranges;
    if (!HasSelection()) {
        return ranges;
    }
    const auto [first, last] = std::minmax(m_anchor, m_caret);
    for (int page = first.Page; page <= last.Page; ++page) {
        const PdfPageText *text = m_cache.Find(page);
        if (text == nullptr) {
            continue;
        }
        const int length = static_cast<int>(text->Text.size());
        const int start = page == first.Page ? std::min(first.Index, length) : 0;
        const int end = page == last.Page ? std::min(last.Index, length) : length;
        if (start < end) {
            ranges.push_back(Range {text, page, start, end});
        }
    }
    return ranges;
}

void TextSelection::ClearShown()
{
    const std::vector<PdfPageViewModel *> &pages = m_tab.Pages();
    for (const int page : m_shown) {
        // The tab may have fewer pages now than when the rectangles were drawn.
        if (page < static_cast<int>(pages.size())) {
            pages[static_cast<std::size_t>(page)]->Selection().Clear();
        }
    }
    m_shown.clear();
}

// Rebuilds everything from anchor and caret, so it can be called repeatedly. The old rectangles go
// first, because a shrinking selection may no longer reach their pages. The text is set last, so
// listeners to SelectedTextChanged find the highlights already updated.
void TextSelection::ApplySelection()
{
    ClearShown();
    const std::vector<PdfPageViewModel *> &pages = m_tab.Pages();
    QStringList pieces;
    for (const Range &range : SelectedRanges()) {
        if (range.Page >= static_cast<int>(pages.size())) {
            continue;
        }
        PdfPageViewModel &page = *pages[static_cast<std::size_t>(range.Page)];
        std::vector<PageHighlight> rects;
        for (const PdfRect &rect : TextGeometry::LineRects(*range.Text, range.Start, range.End)) {
            rects.push_back(TabSearch::Map(m_tab, page, rect, false));
        }
        page.Selection().Reset(rects);
        m_shown.insert(range.Page);
        pieces.append(WithLineFeeds(range.Text->Text.mid(range.Start, range.End - range.Start)));
    }
    SetSelectedText(pieces.join(QLatin1Char('\n')));
}

std::vector<PageQuads> TextSelection::SelectionQuads() const
{
    std::vector<PageQuads> result;
    for (const Range &range : SelectedRanges()) {
        PageQuads page {{}, range.Page};
        for (const PdfRect &r : TextGeometry::LineRects(*range.Text, range.Start, range.End)) {
            // A line from (10, 20) to (50, 30) becomes 10, 30, 50, 30, 10, 20, 50, 20.
            page.Quads.insert(page.Quads.end(), {r.Left, r.Top, r.Right, r.Top, r.Left, r.Bottom, r.Right, r.Bottom});
        }
        if (!page.Quads.empty()) {
            result.push_back(std::move(page));
        }
    }
    return result;
}

void TextSelection::SetSelectedText(const QString &value)
{
    // Redrawing after a zoom leaves the text equal, so no signal is sent then.
    if (m_selectedText != value) {
        m_selectedText = value;
        Q_EMIT SelectedTextChanged();
    }
}

} // namespace lumivelle::reader
