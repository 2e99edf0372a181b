// The organizer's synchronous card operations: selection, rotate, delete, duplicate, blank pages,
// reverse, move, undo and redo, and the grouping of a split.
#include "app/Organizer/OrganizerPageViewModel.h"

#include "app/Reader/PageOperations/SplitChoice.h"
#include "ui/RelayCommand.h"
#include "ui/SafetyNet.h"

#include <algorithm>
#include <cmath>

namespace lumivelle::organizer {

// Selection.

void OrganizerPageViewModel::Click(OrganizerPage *page, bool toggle, bool range)
{
    // A card that has left the row can still be alive in an undo step, so membership is tested by
    // row and not by the pointer alone.
    if (page == nullptr || m_pages->IndexOf(page) < 0) {
        return;
    }
    // The anchor is a QPointer, which turns null when its card is destroyed. A card that merely
    // left the row gives -1 here, and a range click then falls through to the toggle or plain
    // click below.
    const int anchor = m_lastClicked ? m_pages->IndexOf(m_lastClicked) : -1;
    if (range && anchor >= 0) {
        const int at = m_pages->IndexOf(page);
        // The anchor may lie on either side of the clicked card: anchor row 5 and a click on row 2
        // select rows 2 to 5. The anchor stays where it is, so a second range click stretches from
        // the same card.
        const int first = std::min(anchor, at);
        const int last = std::max(anchor, at);
        for (int i = 0; i < m_pages->Count(); ++i) {
            m_pages->At(i)->SetIsSelected(i >= first && i <= last);
        }
        Refresh();
        return;
    }
    if (toggle) {
        page->SetIsSelected(!page->IsSelected());
    } else {
        for (const PagePointer &card : *m_pages) {
            card->SetIsSelected(card.get() == page);
        }
    }
    m_lastClicked = page;
    // Selection lives on the cards and changes no row, so the list announces nothing and Refresh
    // has to be called here.
    Refresh();
}

void OrganizerPageViewModel::click(QObject *page, bool toggle, bool range)
{
    Click(qobject_cast<OrganizerPage *>(page), toggle, range);
}

void OrganizerPageViewModel::SelectAll()
{
    for (const PagePointer &card : *m_pages) {
        card->SetIsSelected(true);
    }
    Refresh();
}

void OrganizerPageViewModel::SelectNone()
{
    for (const PagePointer &card : *m_pages) {
        card->SetIsSelected(false);
    }
    Refresh();
}

// Page operations.

void OrganizerPageViewModel::Rotate(int turns)
{
    if (m_isBusy || m_pages->IsEmpty()) {
        return;
    }
    Snapshot();
    for (const PagePointer &card : SelectedOrAll()) {
        // The remainder of a negative number is negative in C++, hence the added 4: turns 0
        // rotated by -1 gives -1, then 3, and 3 rotated by 1 gives 0.
        card->SetTurns(((card->Turns() + turns) % 4 + 4) % 4);
    }
    quorin::ui::StartAndReport(RenderThumbnailsAsync(), QStringLiteral("rendering organizer thumbnails"));
}

void OrganizerPageViewModel::Delete()
{
    if (m_isBusy || !HasSelection()) {
        return;
    }
    // Taken before the removal, the undo step shares ownership of the cards, which keeps the
    // removed ones alive for Undo.
    Snapshot();
    m_pages->RemoveIf([](const OrganizerPage &card) { return card.IsSelected(); });
}

void OrganizerPageViewModel::Duplicate()
{
    const std::vector<PagePointer> selected = Selected();
    if (m_isBusy || selected.empty()) {
        return;
    }
    Snapshot();
    std::vector<PagePointer> copies;
    for (const PagePointer &card : selected) {
        PagePointer copy = card->IsEdited() ? MakeEditedPage(card->Source(), card->Page(), card->Size(), *card)
                                            : MakePage(card->Source(), card->Page(), card->Size());
        copy->SetTurns(card->Turns());
        copy->SetIsSelected(true);
        copies.push_back(std::move(copy));
    }
    // Must be read while the originals are still selected; after the loop below it would be the
    // end of the row. With rows 1 and 3 selected the copies go in at 4, right after the last
    // original.
    const int index = InsertionIndex();
    for (const PagePointer &card : selected) {
        card->SetIsSelected(false);
    }
    m_pages->Insert(index, std::move(copies));
    quorin::ui::StartAndReport(RenderThumbnailsAsync(), QStringLiteral("rendering organizer thumbnails"));
}

void OrganizerPageViewModel::InsertBlank()
{
    if (m_isBusy) {
        return;
    }
    Snapshot();
    const int index = InsertionIndex();
    // The index is 0 only for an empty row, which has no card to take a size from. Otherwise the
    // blank page matches its left neighbour as displayed.
    const quorin::pdfengine::PdfPageSize size
        = index > 0 ? m_pages->At(index - 1)->DisplayedSize() : OrganizerPage::DefaultBlankSize;
    m_pages->Insert(index, {MakePage(nullptr, 0, size)});
}

void OrganizerPageViewModel::Reverse()
{
    if (m_isBusy || m_pages->Count() < 2) {
        return;
    }
    Snapshot();
    const std::vector<PagePointer> chosen = SelectedOrAll();
    std::vector<PagePointer> order = m_pages->Items();
    // The chosen cards swap among the places they hold; the others stay.
    auto reversed = chosen.rbegin();
    // Each place is compared before it is overwritten, and there are as many matches as chosen
    // cards, so the reverse iterator never passes its end. With A, B and D chosen, A B C D becomes
    // D B C A.
    for (PagePointer &card : order) {
        if (std::find(chosen.begin(), chosen.end(), card) != chosen.end()) {
            card = *reversed++;
        }
    }
    m_pages->Assign(std::move(order));
    Refresh();
}

void OrganizerPageViewModel::MoveSelectedTo(int target)
{
    if (m_isBusy || !HasSelection()) {
        return;
    }
    // The target is a gap in the row as it stands, selected cards included; the number of cards
    // means the end.
    const int t = std::clamp(target, 0, m_pages->Count());
    const auto &items = m_pages->Items();
    // Turns the gap into an index among the unselected cards. In A B C D with B selected and
    // target 3, A and C lie before the gap, so k is 2 and the result is A C B D.
    const int k = static_cast<int>(
        std::count_if(items.begin(), items.begin() + t, [](const PagePointer &card) { return !card->IsSelected(); }));
    Snapshot();
    std::vector<PagePointer> order;
    std::vector<PagePointer> moved;
    for (const PagePointer &card : items) {
        (card->IsSelected() ? moved : order).push_back(card);
    }
    order.insert(order.begin() + k, moved.begin(), moved.end());
    m_pages->Assign(std::move(order));
    Refresh();
}

// Aims at the gap before the left neighbour of the first selected card. Scattered selected cards
// are gathered into one block there. The busy check is left to MoveSelectedTo.
void OrganizerPageViewModel::MoveLeft()
{
    const auto &items = m_pages->Items();
    const auto first
        = std::find_if(items.begin(), items.end(), [](const PagePointer &card) { return card->IsSelected(); });
    if (first == items.end() || first == items.begin()) {
        return;
    }
    MoveSelectedTo(static_cast<int>(first - items.begin()) - 1);
}

void OrganizerPageViewModel::MoveRight()
{
    const auto &items = m_pages->Items();
    const auto last
        = std::find_if(items.rbegin(), items.rend(), [](const PagePointer &card) { return card->IsSelected(); });
    if (last == items.rend() || last == items.rbegin()) {
        return;
    }
    // The row of the last selected card plus 2 is the gap beyond its right neighbour; plus 1 would
    // be the gap right after the card itself. For row 1 of four cards this is 2 - 1 + 2 = 3.
    MoveSelectedTo(static_cast<int>(items.rend() - last) - 1 + 2);
}

// Undo and redo.

OrganizerPageViewModel::State OrganizerPageViewModel::CurrentState() const
{
    State state;
    state.reserve(m_pages->Items().size());
    for (const PagePointer &card : *m_pages) {
        // The turns are stored beside the pointer because the card is shared and a later rotation
        // changes it in place. Selection is not part of a state.
        state.emplace_back(card, card->Turns());
    }
    return state;
}

// Has to run before the change it records. Clearing redo drops steps that no longer follow from
// the current row.
void OrganizerPageViewModel::Snapshot()
{
    m_undo.push_back(CurrentState());
    m_redo.clear();
    RaiseCommands();
}

void OrganizerPageViewModel::Restore(const State &state)
{
    std::vector<PagePointer> cards;
    cards.reserve(state.size());
    for (const auto &[card, turns] : state) {
        // Changes the shared cards themselves; undoing a rotation differs from the current row
        // only in these values, not in the order.
        card->SetTurns(turns);
        cards.push_back(card);
    }
    m_pages->Assign(std::move(cards));
    Refresh();
    quorin::ui::StartAndReport(RenderThumbnailsAsync(), QStringLiteral("rendering organizer thumbnails"));
}

void OrganizerPageViewModel::Undo()
{
    if (!CanUndo()) {
        return;
    }
    // The current row is saved for Redo before Restore overwrites the turns on the shared cards.
    m_redo.push_back(CurrentState());
    State state = std::move(m_undo.back());
    m_undo.pop_back();
    Restore(state);
    RaiseCommands();
}

void OrganizerPageViewModel::Redo()
{
    if (!CanRedo()) {
        return;
    }
    // Mirrors Undo and does not go through Snapshot, which would clear the remaining redo steps.
    m_undo.push_back(CurrentState());
    State state = std::move(m_redo.back());
    m_redo.pop_back();
    Restore(state);
    RaiseCommands();
}

// Split groups.

std::vector<OrganizerPageViewModel::Group> OrganizerPageViewModel::SplitGroups() const
{
    std::vector<int> selected;
    for (int i = 0; i < m_pages->Count(); ++i) {
        if (m_pages->At(i)->IsSelected()) {
            selected.push_back(i);
        }
    }
    std::vector<Group> groups;
    // The split works on zero-based rows only, so its positions are valid just for the row as it
    // is during this call. The groups share the cards and do not copy them.
    for (const std::vector<int> &positions : m_split->Groups(m_pages->Count(), selected)) {
        Group &group = groups.emplace_back();
        for (const int position : positions) {
            group.push_back(m_pages->At(position));
        }
    }
    return groups;
}

} // namespace lumivelle::organizer
