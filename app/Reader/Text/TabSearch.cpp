/*
 * Searches a tab's document and keeps the hits, the current hit and the page highlights in step.
 * SearchAsync starts the whole search and a quick search of the page in view; page hits, partial
 * results and the final result then replace one another through ShowPageHits, ShowSoFar and
 * ShowFound. m_pageShown and m_soFarShown record which provisional hits are on display, so that a
 * later result can keep the user's place. Each search has its own stop source, and code after a
 * wait checks that source and whether the object still exists before it touches members.
 */
#include "app/Reader/Text/TabSearch.h"

#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "engine/PdfException.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfWorkerConnection.h"
#include "platform/core/Errors.h"
#include "platform/localization/Localizer.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace lumivelle::reader {

using quorin::localization::Localizer;
using quorin::pdfengine::PdfRect;
using quorin::pdfengine::PdfSearchHit;
using quorin::pdfengine::PdfSearchPages;
using quorin::pdfengine::PdfSearchResult;
using quorin::pdfengine::worker::IRemotePdfDocument;

namespace {

// A shown hit rests a third of the viewport below its top, at least this far.
constexpr double minHitMargin = 60;

} // namespace

TabSearch::TabSearch(PdfTabViewModel &tab)
    : QObject(&tab)
    , m_tab(tab)
{ }

QString TabSearch::SearchSummary() const
{
    const Localizer &texts = Localizer::Current();
    if (m_isSearching) {
        return texts.Get(QStringLiteral("pdf.search.searching"));
    }
    if (m_lastQuery.isEmpty()) {
        return {};
    }
    if (m_hits.empty()) {
        return texts.Get(QStringLiteral("pdf.search.none"));
    }
    const QString key = m_truncated ? QStringLiteral("pdf.search.positionMore") : QStringLiteral("pdf.search.position");
    // The index counts from 0 and the text from 1: index 2 of 12 hits is shown as 3 and 12.
    return texts.Format(key, {m_currentHit + 1, static_cast<qlonglong>(m_hits.size())});
}

QCoro::Task<> TabSearch::SearchAsync(QString query, bool matchCase)
{
    if (m_cancel) {
        m_cancel->request_stop();
    }
    m_cancel.emplace();
    // A copy shares the stop state, so this search still sees its own cancellation after a newer
    // search has replaced m_cancel.
    const std::stop_source mine = *m_cancel;
    m_pageShown.reset();
    m_soFarShown = false;
    SetLastQuery(query);
    if (query.isEmpty()) {
        // Passing the present m_truncated lets SetHits see no change, and send no signal, when the
        // list is already empty.
        SetHits({}, m_truncated);
        SetCurrentHit(-1);
        SetIsSearching(false);
        RefreshHighlights();
        co_return;
    }
    SetIsSearching(true);
    QPointer<TabSearch> self(this);
    std::optional<QString> failure;
    // Provisional hits may replace the list before the search fails, so the earlier result is set
    // aside to be put back.
    const std::vector<PdfSearchHit> previous = m_hits;
    const bool previousTruncated = m_truncated;
    const int previousHit = m_currentHit;
    try {
        PdfSearchResult found = co_await FindAsync(query, matchCase, mine);
        // The tab may have closed or another search begun during the wait. self and mine live in
        // the coroutine's frame, so they can be tested even when this object is gone.
        if (self && !mine.stop_requested()) {
            ShowFound(std::move(found));
        }
    } catch (const quorin::pdfengine::PdfException &error) {
        failure = error.Message();
    } catch (const quorin::pdfengine::worker::PdfWorkerException &error) {
        failure = error.Message();
    } catch (const quorin::core::OperationCanceledException &) {
        // Superseded by a newer search or a clear, which decide what is shown; another cancellation is
        // the caller's.
        if (!mine.stop_requested()) {
            throw;
        }
    }
    if (self && failure) {
        // If nothing provisional was shown, the earlier hits are still in place. After a stop, the
        // newer search or the clear owns the list.
        if ((m_pageShown || m_soFarShown) && !mine.stop_requested()) {
            m_pageShown.reset();
            m_soFarShown = false;
            SetHits(previous, previousTruncated);
            SetCurrentHit(previousHit);
            RefreshHighlights();
        }
        m_tab.ReportFailure(Localizer::Current().Get(QStringLiteral("pdf.error.search")), *failure);
    }
    // A newer search has its own source in m_cancel, and its busy state must stay on. ClearSearch
    // leaves the source in place, so a cleared search switches the state off here.
    if (self && m_cancel && *m_cancel == mine) {
        SetIsSearching(false);
    }
}

// The whole document's search waits behind other documents' long work, so the page in view is searched
// meanwhile by the worker that shows the pages. A failure there leaves the hits to the whole search, which
// reports its own.
QCoro::Task<PdfSearchResult> TabSearch::FindAsync(QString query, bool matchCase, std::stop_source mine)
{
    QPointer<TabSearch> self(this);
    // The shared pointer keeps the document alive through both waits, even if the tab lets go of
    // it.
    const std::shared_ptr<IRemotePdfDocument> document = m_tab.SharedDocument();
    // CurrentPage counts from 1, pages in hits from 0.
    const int page = m_tab.CurrentPage() - 1;
    IRemotePdfDocument::SearchProgress progress = [self, mine](const PdfSearchResult &soFar, int through) {
        if (self && !mine.stop_requested()) {
            self->ShowSoFar(soFar, through);
        }
    };
    // Started but not yet awaited, so it runs while the page in view is searched below.
    QCoro::Task<PdfSearchResult> whole
        = document->SearchProgressivelyAsync(query, matchCase, std::move(progress), mine.get_token());
    std::optional<PdfSearchResult> inView;
    if (page >= 0 && page < m_tab.PageCount()) {
        try {
            inView = co_await document->SearchPagesAsync(query, matchCase, PdfSearchPages::One(page), mine.get_token());
        } catch (const quorin::core::Exception &) {
            inView.reset();
        }
    }
    // The page's hits are shown only while they are the best known; once the whole search has
    // finished or reported hits of its own, they would replace a fuller list with a shorter one.
    if (self && inView && !whole.isReady() && !mine.stop_requested() && !m_soFarShown) {
        ShowPageHits(page, std::move(inView->Hits));
    }
    co_return co_await std::move(whole);
}

void TabSearch::ShowPageHits(int page, std::vector<PdfSearchHit> hits)
{
    // Leaves the former hits on display, since other pages may still bring some.
    if (hits.empty()) {
        return;
    }
    m_pageShown = page;
    SetHits(std::move(hits), false);
    ShowHit(0);
}

void TabSearch::ShowSoFar(const PdfSearchResult &soFar, int through)
{
    if (m_pageShown && through < *m_pageShown) {
        return; // the page in view's own hits stay until the search has passed that page
    }
    // A partial list is already on display, so the index stays and the view does not move. That
    // keeps the same hit current as long as reports only add to the end.
    if (m_soFarShown && m_currentHit >= 0) {
        SetHits(soFar.Hits, false);
        RefreshHighlights();
        return;
    }
    const int from = m_pageShown.value_or(m_tab.CurrentPage() - 1);
    if (std::none_of(
            soFar.Hits.cbegin(), soFar.Hits.cend(), [from](const PdfSearchHit &hit) { return hit.Page >= from; })) {
        return; // the first hit to show may come later, after the current page
    }
    // m_soFarShown has to be set after this call, because ShowFound clears it.
    ShowFound(PdfSearchResult {soFar.Hits, false});
    m_soFarShown = true;
}

void TabSearch::ShowFound(PdfSearchResult found)
{
    // Replaces a partial list without moving the view. The index is cut to the new list: 7 becomes
    // 4 with five hits, and -1 with none.
    if (std::exchange(m_soFarShown, false) && m_currentHit >= 0) {
        SetHits(std::move(found.Hits), found.Truncated);
        SetCurrentHit(std::min(m_currentHit, static_cast<int>(m_hits.size()) - 1));
        RefreshHighlights();
        return;
    }
    const int from = m_pageShown.value_or(m_tab.CurrentPage() - 1);
    // Read before the resets below wipe both values. It is the position among the page's own hits:
    // with four hits on earlier pages and position 2 here, the current hit becomes 4 + 2 = 6.
    const int onPage = m_pageShown ? m_currentHit : -1;
    m_pageShown.reset();
    SetHits(std::move(found.Hits), found.Truncated);
    SetCurrentHit(-1);
    if (m_hits.empty()) {
        RefreshHighlights();
        return;
    }
    const auto first
        = std::find_if(m_hits.cbegin(), m_hits.cend(), [from](const PdfSearchHit &hit) { return hit.Page >= from; });
    // With no hit from this page onward, the search wraps to the first hit of the document.
    const int index = first == m_hits.cend() ? 0 : static_cast<int>(first - m_hits.cbegin());
    if (onPage < 0) {
        ShowHit(index);
        return;
    }
    // The user may have stepped through the page's hits meanwhile: the same hit stays current, unmoved.
    SetCurrentHit(std::min(index + onPage, static_cast<int>(m_hits.size()) - 1));
    RefreshHighlights();
}

void TabSearch::NextHit()
{
    if (!m_hits.empty()) {
        // The remainder wraps from the last hit to the first, and an index of -1 leads to 0.
        ShowHit((m_currentHit + 1) % static_cast<int>(m_hits.size()));
    }
}

void TabSearch::PreviousHit()
{
    if (!m_hits.empty()) {
        const int count = static_cast<int>(m_hits.size());
        // Adding count before taking 1 away keeps the remainder from going negative: with five
        // hits, 0 leads to 4.
        ShowHit((m_currentHit + count - 1) % count);
    }
}

void TabSearch::ClearSearch()
{
    if (m_cancel) {
        m_cancel->request_stop(); // stays the current source: a running search ends quietly
    }
    m_pageShown.reset();
    m_soFarShown = false;
    SetLastQuery(QString());
    SetHits({}, m_truncated);
    SetCurrentHit(-1);
    RefreshHighlights();
}

// Makes a hit current and scrolls to it. index must lie within m_hits, which callers ensure by
// checking for an empty list first.
void TabSearch::ShowHit(int index)
{
    SetCurrentHit(index);
    // Must come before the loop below, which finds the hit's place by the IsCurrent flags set
    // here.
    RefreshHighlights();
    const PdfSearchHit &hit = m_hits[static_cast<std::size_t>(index)];
    if (hit.Page < 0 || hit.Page >= m_tab.PageCount()) {
        return;
    }
    std::optional<double> top;
    for (const PageHighlight &highlight : m_tab.Pages()[static_cast<std::size_t>(hit.Page)]->Highlights().Items()) {
        if (highlight.IsCurrent) {
            // A hit can have several rectangles, for example across a line break; the topmost one
            // decides.
            top = std::min(top.value_or(highlight.Top), highlight.Top);
        }
    }
    // A viewport 900 high leaves 300 above the hit, one 120 high leaves 60 instead of 40. Without
    // a rectangle, the top of the page is shown.
    m_tab.RevealPlace(hit.Page, top.value_or(0), std::max(minHitMargin, m_tab.ViewportHeight() / 3));
}

// Rebuilds the highlights from m_hits and m_currentHit, for one page when pageIndex is given and
// for the whole document otherwise.
void TabSearch::RefreshHighlights(std::optional<int> pageIndex)
{
    const std::vector<PdfPageViewModel *> &pages = m_tab.Pages();
    const int count = static_cast<int>(pages.size());
    std::vector<std::vector<PageHighlight>> byPage(pages.size());
    for (std::size_t i = 0; i < m_hits.size(); ++i) {
        const PdfSearchHit &hit = m_hits[i];
        if (hit.Page < 0 || hit.Page >= count || (pageIndex && hit.Page != *pageIndex)) {
            continue;
        }
        const PdfPageViewModel &page = *pages[static_cast<std::size_t>(hit.Page)];
        for (const PdfRect &rect : hit.Rects) {
            byPage[static_cast<std::size_t>(hit.Page)].push_back(
                Map(m_tab, page, rect, static_cast<int>(i) == m_currentHit));
        }
    }
    for (int i = 0; i < count; ++i) {
        auto &highlights = pages[static_cast<std::size_t>(i)]->Highlights();
        const auto &wanted = byPage[static_cast<std::size_t>(i)];
        // A page that had no highlights and gets none is left alone. One that had some is reset
        // even with an empty list, or its old ones would stay.
        if ((pageIndex && i != *pageIndex) || (wanted.empty() && highlights.Count() == 0)) {
            continue;
        }
        highlights.Reset(wanted);
    }
}

PageHighlight TabSearch::Map(
    const PdfTabViewModel &tab, const PdfPageViewModel &page, const PdfRect &rect, bool current)
{
    // Two opposite corners are mapped, and min and abs then sort them, since the y axis flips and
    // a turned page may swap sides. Corners at y 120 and 100 give a top of 100 and a height of 20.
    const QPointF a = tab.ToView(page, rect.Left, rect.Bottom);
    const QPointF b = tab.ToView(page, rect.Right, rect.Top);
    return PageHighlight {
        std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(b.x() - a.x()), std::abs(b.y() - a.y()), current};
}

void TabSearch::SetHits(std::vector<PdfSearchHit> hits, bool truncated)
{
    // Changed goes out only for a real difference, here and in the setters below, so repeated
    // partial results that bring nothing new cause no updates.
    if (m_hits == hits && m_truncated == truncated) {
        return;
    }
    m_hits = std::move(hits);
    m_truncated = truncated;
    Q_EMIT Changed();
}

void TabSearch::SetCurrentHit(int value)
{
    if (m_currentHit != value) {
        m_currentHit = value;
        Q_EMIT Changed();
    }
}

void TabSearch::SetIsSearching(bool value)
{
    if (m_isSearching != value) {
        m_isSearching = value;
        Q_EMIT Changed();
    }
}

void TabSearch::SetLastQuery(const QString &value)
{
    if (m_lastQuery != value) {
        m_lastQuery = value;
        Q_EMIT Changed();
    }
}

} // namespace lumivelle::reader
