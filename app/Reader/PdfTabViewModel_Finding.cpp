// The tab's bookmarks, search and text selection: the properties the view binds, over the classes that
// do the work.

#include "app/Reader/PdfTabViewModel.h"

#include "app/Reader/Outline/OutlineTreeModel.h"
#include "app/Reader/Outline/TabOutline.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/Text/TabSearch.h"
#include "app/Reader/Text/TextSelection.h"
#include "ui/SafetyNet.h"

#include <QPointer>

namespace lumivelle::reader {

// Passes the signals of the three helpers on as the tab's own, so that a view bound to the tab
// hears of changes it could not see otherwise. It needs m_outline, m_search and m_selection to
// exist already, and it must run once per tab: Qt keeps duplicate connections, so a second call
// would send each signal twice.
void PdfTabViewModel::WireFinding()
{
    connect(m_outline, &TabOutline::HasOutlineChanged, this, &PdfTabViewModel::HasOutlineChanged);
    connect(m_outline, &TabOutline::FilterChanged, this, &PdfTabViewModel::OutlineFilterChanged);
    connect(m_outline, &TabOutline::HasNoMatchesChanged, this, &PdfTabViewModel::HasNoOutlineMatchesChanged);
    connect(m_search, &TabSearch::Changed, this, &PdfTabViewModel::SearchChanged);
    connect(m_selection, &TextSelection::SelectedTextChanged, this, &PdfTabViewModel::SelectedTextChanged);
    // The rectangles are in DIP of the page as shown: a new zoom or view rotation moves them.
    const auto redraw = [this] {
        m_search->RefreshHighlights();
        m_selection->Reapply();
    };
    // Passing this as the context object ends the connection with the tab, so the lambda can't run
    // on a destroyed one.
    connect(this, &PdfTabViewModel::ZoomChanged, this, redraw);
    connect(this, &PdfTabViewModel::RotationChanged, this, redraw);
}

OutlineTreeModel *PdfTabViewModel::Outline() const
{
    return m_outline->Outline();
}

OutlineTreeModel *PdfTabViewModel::VisibleOutline() const
{
    return m_outline->VisibleOutline();
}

bool PdfTabViewModel::HasOutline() const
{
    return m_outline->HasOutline();
}

QString PdfTabViewModel::OutlineFilter() const
{
    return m_outline->Filter();
}

void PdfTabViewModel::SetOutlineFilter(const QString &value)
{
    m_outline->SetFilter(value);
}

bool PdfTabViewModel::HasNoOutlineMatches() const
{
    return m_outline->HasNoMatches();
}

QCoro::Task<> PdfTabViewModel::LoadOutlineAsync()
{
    return m_outline->LoadAsync();
}

QString PdfTabViewModel::SearchSummary() const
{
    return m_search->SearchSummary();
}

bool PdfTabViewModel::HasSearchResults() const
{
    return m_search->HasSearchResults();
}

bool PdfTabViewModel::IsSearching() const
{
    return m_search->IsSearching();
}

int PdfTabViewModel::CurrentHit() const
{
    return m_search->CurrentHit();
}

bool PdfTabViewModel::SearchTruncated() const
{
    return m_search->SearchTruncated();
}

QString PdfTabViewModel::LastQuery() const
{
    return m_search->LastQuery();
}

QString PdfTabViewModel::SelectedText() const
{
    return m_selection->SelectedText();
}

bool PdfTabViewModel::HasTextSelection() const
{
    return m_selection->HasTextSelection();
}

void PdfTabViewModel::beginSelection(PdfPageViewModel *page, double x, double y, int clicks)
{
    if (page == nullptr || &page->Owner() != this) {
        return;
    }
    // The lambda captures nothing and takes its values as parameters, because a coroutine copies
    // its parameters into its own frame. Captures would live in the temporary lambda, which is
    // gone once this statement ends, while the task may still be waiting.
    quorin::ui::StartAndReport(
        [](QPointer<PdfTabViewModel> self, PdfPageViewModel *page, double x, double y, int clicks) -> QCoro::Task<> {
            (void)co_await self->m_selection->BeginSelectionAsync(page, x, y, clicks);
        }(this, page, x, y, clicks),
        QStringLiteral("starting a text selection"));
}

void PdfTabViewModel::extendSelection(PdfPageViewModel *page, double x, double y)
{
    // Applies the same test as beginSelection: a null page or a page of another tab is ignored.
    // Extending is a plain call, so no task is started.
    if (page != nullptr && &page->Owner() == this) {
        m_selection->ExtendSelection(page, x, y);
    }
}

void PdfTabViewModel::clearSelection()
{
    m_selection->ClearSelection();
}

// Takes index from 0, while GoToPage and SetCurrentPage count from 1. With index 4, an offset of
// 3200 for that page, top 150 and margin 40, page 5 becomes current and the scroll goes to 3310,
// which leaves 40 above the place.
void PdfTabViewModel::RevealPlace(int index, double top, double margin)
{
    // An empty document has a PageCount of 0, so every index is turned away here.
    if (index < 0 || index >= PageCount()) {
        return;
    }
    if (m_isSinglePage) {
        GoToPage(index + 1);
    }
    SetCurrentPage(index + 1);
    RequestScroll(OffsetOf(index) + top - margin);
}

} // namespace lumivelle::reader
