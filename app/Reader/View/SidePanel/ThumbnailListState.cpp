/*
 * Turns clicks and pointer input on the thumbnails into a page selection, navigation and page
 * moves. A drag runs through leftPress(), move() and release(), with endDrag() clearing its state
 * at the end. Clicks, restored selections and changes of the tab's current page all end in
 * Select(), which stores the indices, reports them to the reader and, for user choices, may go to
 * the page. Indices here count from 0, while the tab's page numbers count from 1.
 */
#include "app/Reader/View/SidePanel/ThumbnailListState.h"

#include "app/Editing/EditingController.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "ui/SafetyNet.h"

#include <algorithm>
#include <cmath>

namespace lumivelle::reader {

ThumbnailListState::ThumbnailListState(QObject *parent)
    : QObject(parent)
{ }

PdfTabViewModel *ThumbnailListState::Tab() const
{
    return m_tab;
}

void ThumbnailListState::SetTab(PdfTabViewModel *tab)
{
    if (m_tab == tab) {
        return;
    }
    // Comes before m_tab changes, so that the drop marks are cleared on the old tab's pages.
    endDrag();
    disconnect(m_currentPage);
    m_tab = tab;
    if (m_tab) {
        m_currentPage = connect(m_tab, &PdfTabViewModel::CurrentPageChanged, this, [this] { SyncToCurrentPage(); });
    }
    Q_EMIT TabChanged();
    // Cleared before the sync below, which leaves a selection of several pages alone and would
    // otherwise keep the old tab's indices.
    m_selection.clear();
    m_anchor = -1;
    m_current = -1;
    Q_EMIT SelectionChanged();
    SyncToCurrentPage();
}

QObject *ThumbnailListState::Reader() const
{
    return m_reader;
}

void ThumbnailListState::SetReader(QObject *reader)
{
    if (m_reader == reader) {
        return;
    }
    disconnect(m_restore);
    m_reader = reader;
    // A reader of another type is stored but gets no connection, and ReportSelection() and
    // MovePages() then do nothing.
    if (auto *typed = qobject_cast<ReaderPageViewModel *>(reader)) {
        // Queued: the list re-creates its items for the changed pages first.
        m_restore = connect(
            typed->Editing(), &editing::EditingController::SelectionRestoreRequested, this,
            [this](const QList<int> &indices) { Restore(indices); }, Qt::QueuedConnection);
    }
    Q_EMIT ReaderChanged();
}

int ThumbnailListState::PageCount() const
{
    return m_tab ? m_tab->PageCount() : 0;
}

void ThumbnailListState::realize(QObject *page)
{
    // The page's own tab is told: when a change puts a new tab in the old one's place, the list may build
    // the new tab's items before this state hears of the new tab, and their thumbnails would never be
    // asked for.
    if (auto *typed = qobject_cast<PdfPageViewModel *>(page)) {
        typed->Owner().ThumbnailRealized(typed);
    }
}

void ThumbnailListState::unrealize(QObject *page)
{
    auto *typed = qobject_cast<PdfPageViewModel *>(page);
    if (m_tab && typed != nullptr && &typed->Owner() == m_tab) {
        m_tab->ThumbnailUnrealized(typed);
    }
}

void ThumbnailListState::click(int index, int modifiers)
{
    if (index < 0 || index >= PageCount()) {
        return;
    }
    const bool control = (modifiers & Qt::ControlModifier) != 0;
    const bool shift = (modifiers & Qt::ShiftModifier) != 0;
    if (shift) {
        // With the anchor at 2, a Shift click on 5 selects 2, 3, 4, 5 and one on 0 selects 2, 1,
        // 0. The anchor stays, so the next Shift click starts from 2 again. An anchor that is
        // unset or past the last page is replaced by the clicked page.
        const int from = m_anchor >= 0 && m_anchor < PageCount() ? m_anchor : index;
        QList<int> range = control ? m_selection : QList<int> {};
        const int step = index >= from ? 1 : -1;
        for (int i = from;; i += step) {
            if (!range.contains(i)) {
                range.append(i);
            }
            if (i == index) {
                break;
            }
        }
        Select(range, index, true);
        return;
    }
    m_anchor = index;
    if (control) {
        // Removing a page can leave a single one, which then counts as the user's choice: with 3
        // and 5 selected, Ctrl on 5 leaves 3 and goes to page 4.
        QList<int> toggled = m_selection;
        if (!toggled.removeOne(index)) {
            toggled.append(index);
        }
        Select(toggled, index, true);
        return;
    }
    SelectOnly(index, true);
}

void ThumbnailListState::selectAll()
{
    QList<int> all;
    for (int i = 0; i < PageCount(); ++i) {
        all.append(i);
    }
    Select(all, m_current, false);
}

void ThumbnailListState::leftPress(int index, int modifiers, QPointF point)
{
    if (index < 0 || index >= PageCount()) {
        return;
    }
    m_pressed = index;
    m_pressPoint = point;
    SetDragging(false);
    m_clickPending = (modifiers & (Qt::ControlModifier | Qt::ShiftModifier)) == 0 && m_selection.size() > 1
        && m_selection.contains(index);
    if (!m_clickPending) {
        click(index, modifiers);
    }
}

void ThumbnailListState::rightPress(int index)
{
    if (index >= 0 && index < PageCount() && !m_selection.contains(index)) {
        m_anchor = index;
        SelectOnly(index, true);
    }
}

double ThumbnailListState::move(QPointF point, int hoveredIndex, bool lowerHalf, double listHeight)
{
    if (m_pressed < 0 || !m_tab) {
        return 0;
    }
    if (!m_dragging) {
        // 3 across and 2 down make 5 and are still a click; 4 and 3 make 7 and start the drag.
        // Once started, it goes on even if the pointer returns.
        if (std::abs(point.x() - m_pressPoint.x()) + std::abs(point.y() - m_pressPoint.y()) < DragThreshold) {
            return 0;
        }
        SetDragging(true);
    }
    const bool overPage = hoveredIndex >= 0 && hoveredIndex < PageCount();
    // Of 10 pages, the upper half of index 3 gives 3 and its lower half 4; no hovered page gives
    // 10, the end.
    SetDropIndex(!overPage ? PageCount() : lowerHalf ? hoveredIndex + 1 : hoveredIndex);
    if (point.y() < ScrollZone) {
        return -ScrollStep;
    }
    return point.y() > listHeight - ScrollZone ? ScrollStep : 0;
}

void ThumbnailListState::release()
{
    // Copied first because endDrag() resets all four. A drag wins over a pending click, so the
    // moved selection is not reduced to the pressed page.
    const int pressed = m_pressed;
    const bool dragged = m_dragging;
    const int drop = m_dropIndex;
    const bool pending = m_clickPending;
    endDrag();
    if (dragged && drop >= 0) {
        MovePages(drop);
    } else if (pending) {
        m_anchor = pressed;
        SelectOnly(pressed, true);
    }
}

void ThumbnailListState::endDrag()
{
    SetDropIndex(-1);
    m_pressed = -1;
    m_clickPending = false;
    SetDragging(false);
}

void ThumbnailListState::SelectOnly(int index, bool navigate)
{
    Select({index}, index, navigate);
}

void ThumbnailListState::Select(QList<int> indices, int current, bool navigate)
{
    if (m_selection != indices || m_current != current) {
        m_selection = std::move(indices);
        m_current = current;
        Q_EMIT SelectionChanged();
    }
    // Reported even when nothing changed here, so the reader's target pages are brought back in
    // line with the selection.
    ReportSelection();
    // If GoToPage() changes the current page, the signal comes back through SyncToCurrentPage(),
    // which selects without navigating, so the two do not chase each other.
    if (navigate && m_tab && m_selection.size() == 1 && m_selection.front() + 1 != m_tab->CurrentPage()) {
        m_tab->GoToPage(m_selection.front() + 1);
    }
}

void ThumbnailListState::SyncToCurrentPage()
{
    if (!m_tab || m_selection.size() > 1 || PageCount() == 0) {
        return;
    }
    // With 10 pages, page 12 gives index 9 and page 0 gives index 0. The check for an empty tab
    // above matters, as std::clamp needs an upper bound not below the lower.
    const int index = std::clamp(m_tab->CurrentPage() - 1, 0, PageCount() - 1);
    m_anchor = index;
    SelectOnly(index, false);
    Q_EMIT scrollIntoView(index);
}

void ThumbnailListState::Restore(const QList<int> &indices)
{
    if (!m_tab) {
        return;
    }
    QList<int> kept;
    for (const int index : indices) {
        // With 10 pages, a request for 4, 4, 12 keeps just 4.
        if (index >= 0 && index < PageCount() && !kept.contains(index)) {
            kept.append(index);
        }
    }
    if (kept.isEmpty()) {
        m_selection.clear(); // so that the current page is selected even after a multiple selection
        SyncToCurrentPage();
        return;
    }
    m_anchor = kept.front();
    Select(kept, kept.front(), false);
    Q_EMIT scrollIntoView(kept.front());
}

void ThumbnailListState::ReportSelection() const
{
    if (auto *reader = qobject_cast<ReaderPageViewModel *>(m_reader)) {
        reader->Editing()->setSelectedPages(m_selection);
    }
}

// The coroutine takes the controller and drop index as parameters, not captures: parameters are
// copied into its frame, while captures would be gone with the temporary lambda after a
// suspension.
void ThumbnailListState::MovePages(int dropIndex) const
{
    auto *reader = qobject_cast<ReaderPageViewModel *>(m_reader);
    if (reader == nullptr) {
        return;
    }
    // The reader moves its target pages, which are this selection, and asks for the moved pages to be
    // selected afterwards.
    quorin::ui::StartAndReport(
        [](QPointer<editing::EditingController> owner, int drop) -> QCoro::Task<> {
            if (owner) {
                (void)co_await owner->MovePagesToAsync(drop);
            }
        }(reader->Editing(), dropIndex),
        QStringLiteral("moving pages"));
}

void ThumbnailListState::SetDropIndex(int index)
{
    if (m_dropIndex == index) {
        return;
    }
    m_dropIndex = index;
    Q_EMIT DropIndexChanged();
    if (!m_tab) {
        return;
    }
    const auto &pages = m_tab->Pages();
    const int count = static_cast<int>(pages.size());
    // Every page is written, which also clears the previous mark. Of 10 pages, index 3 marks page
    // 3 before, 10 marks page 9 after, and -1 matches none.
    for (int i = 0; i < count; ++i) {
        pages[i]->SetIsDropBefore(i == index);
        pages[i]->SetIsDropAfter(index == count && i == count - 1);
    }
}

void ThumbnailListState::SetDragging(bool value)
{
    if (m_dragging == value) {
        return;
    }
    m_dragging = value;
    Q_EMIT DraggingChanged();
}

} // namespace lumivelle::reader
