#pragma once

#include "app/Reader/PageHighlight.h"
#include "engine/PdfSearchResult.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <stop_token>
#include <vector>

namespace lumivelle::reader {

class PdfPageViewModel;
class PdfTabViewModel;

// The search of one document tab: the hits the worker found for the last query, the hit the search
// stands on, and their highlight rectangles on the pages. The latest search wins: a newer search or a
// clear makes an older result be ignored. UI thread only.
class TabSearch : public QObject
{
    Q_OBJECT

public:
    explicit TabSearch(PdfTabViewModel &tab);

    // In the order the worker found them (page order).
    [[nodiscard]] const std::vector<quorin::pdfengine::PdfSearchHit> &SearchHits() const { return m_hits; }
    // Index into SearchHits, -1 for none.
    [[nodiscard]] int CurrentHit() const { return m_currentHit; }
    [[nodiscard]] bool IsSearching() const { return m_isSearching; }
    // The worker stopped at its hit limit.
    [[nodiscard]] bool SearchTruncated() const { return m_truncated; }
    [[nodiscard]] const QString &LastQuery() const { return m_lastQuery; }
    [[nodiscard]] bool HasSearchResults() const { return !m_hits.empty(); }
    // "Searching…", "3 of 12", "3 of 5000+", "No matches", or empty without a query.
    [[nodiscard]] QString SearchSummary() const;

    // Searches the document and shows the first hit at or after the current page. The current page's
    // hits come first, from the worker that shows the pages, while the whole document's search runs as
    // long work; its hits then take their place, the current hit staying where it was. The whole search's
    // hits show as they come, in page order, once they reach past the current page's. An empty query
    // clears the hits. A failure is reported and brings the previous hits back.
    [[nodiscard]] QCoro::Task<> SearchAsync(QString query, bool matchCase);
    // Move the current hit, wrapping around; nothing without hits.
    void NextHit();
    void PreviousHit();
    // Forgets the query and the hits; a search still running is ignored when it ends.
    void ClearSearch();
    // Draws the hits again, on every page or on one (after the page's geometry arrived).
    void RefreshHighlights(std::optional<int> pageIndex = std::nullopt);

    // A rectangle in PDF points of a page as the page shows it.
    [[nodiscard]] static PageHighlight Map(
        const PdfTabViewModel &tab, const PdfPageViewModel &page, const quorin::pdfengine::PdfRect &rect, bool current);

Q_SIGNALS:
    // Any of the search's properties changed.
    void Changed();

private:
    // The whole document's hits, showing the current page's meanwhile when they come first.
    [[nodiscard]] QCoro::Task<quorin::pdfengine::PdfSearchResult> FindAsync(
        QString query, bool matchCase, std::stop_source mine);
    // The hits of the page in view alone, while the whole document's search runs; none leave the hits as
    // they are.
    void ShowPageHits(int page, std::vector<quorin::pdfengine::PdfSearchHit> hits);
    // The hits the whole search found so far, on pages up to through: shown once they hold a hit at or
    // after the place the search started from, or the page in view was passed; a current hit they gave
    // stays current as more come.
    void ShowSoFar(const quorin::pdfengine::PdfSearchResult &soFar, int through);
    // The whole document's hits, at the hit of the page in view shown before, else the first at or after
    // the current page; the current hit stays where the hits found so far put it.
    void ShowFound(quorin::pdfengine::PdfSearchResult found);
    void ShowHit(int index);
    void SetHits(std::vector<quorin::pdfengine::PdfSearchHit> hits, bool truncated);
    void SetCurrentHit(int value);
    void SetIsSearching(bool value);
    void SetLastQuery(const QString &value);

    PdfTabViewModel &m_tab; // owns this search
    std::vector<quorin::pdfengine::PdfSearchHit> m_hits;
    int m_currentHit = -1;
    bool m_isSearching = false;
    bool m_truncated = false;
    QString m_lastQuery;
    std::optional<int> m_pageShown; // the page whose hits alone show while the whole search runs
    bool m_soFarShown = false; // the hits shown are those the whole search found so far
    std::optional<std::stop_source> m_cancel; // the latest search's, none before the first
};

} // namespace lumivelle::reader
