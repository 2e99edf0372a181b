/*
 * Keeps the row of cards as a list model and tells the view of each change as inserts, moves and
 * removals, or as a reset when there would be too many. Cards are shared pointers, so one that
 * leaves the row lives on while an undo step or another holder keeps it. Structural changes to the
 * items happen between the matching begin and end calls, and a finished change ends in one call to
 * Finish, which signals the count first if it differs.
 */
#include "app/Organizer/OrganizerPageList.h"

#include <QQmlEngine>

#include <algorithm>
#include <unordered_set>

namespace lumivelle::organizer {

namespace {

// More single changes than this and Assign resets the model instead: one reset costs the view less
// than hundreds of moves.
constexpr int maxSingleChanges = 48;

// Leaves the card's lifetime to the shared pointer alone. QML may otherwise claim a parentless
// object returned from an invokable method and collect it while the row still holds it.
PagePointer Own(OrganizerPage *card)
{
    // The view may still hold the card while the last undo step lets it go.
    QQmlEngine::setObjectOwnership(card, QQmlEngine::CppOwnership);
    return PagePointer(card, [](OrganizerPage *gone) { gone->deleteLater(); });
}

// The single changes (removal runs, moves, insertion runs) that turn from into to, or more than
// maxSingleChanges when that is already more.
int CountChanges(std::vector<OrganizerPage *> from, const std::vector<PagePointer> &to)
{
    std::unordered_set<const OrganizerPage *> wanted;
    for (const PagePointer &card : to) {
        wanted.insert(card.get());
    }
    int changes = 0;
    bool inRun = false;
    // Neighbouring cards that go count as one change: from A B C D E with only A and D wanted, B C
    // is one run and E another, which makes two.
    for (OrganizerPage *card : from) {
        const bool removed = !wanted.contains(card);
        changes += removed && !inRun ? 1 : 0;
        inRun = removed;
    }
    std::erase_if(from, [&wanted](const OrganizerPage *card) { return !wanted.contains(card); });
    // Plays the same steps as Assign on a copy, each move or inserted card adding one, and stops
    // once the limit is passed. Going from A B C to B C A costs two: B moves to the front, then C
    // behind it.
    for (size_t i = 0; i < to.size() && changes <= maxSingleChanges; ++i) {
        if (i < from.size() && from[i] == to[i].get()) {
            continue;
        }
        // Places before i are settled, so the search starts at i.
        const auto found = std::find(from.begin() + static_cast<std::ptrdiff_t>(i), from.end(), to[i].get());
        if (found != from.end()) {
            std::rotate(from.begin() + static_cast<std::ptrdiff_t>(i), found, found + 1);
        } else {
            from.insert(from.begin() + static_cast<std::ptrdiff_t>(i), to[i].get());
        }
        ++changes;
    }
    return changes;
}

} // namespace

PagePointer MakePage(SourcePointer source, int page, quorin::pdfengine::PdfPageSize size)
{
    return Own(new OrganizerPage(std::move(source), page, size));
}

PagePointer MakeEditedPage(
    SourcePointer source, int page, quorin::pdfengine::PdfPageSize size, const OrganizerPage &origin)
{
    return Own(new OrganizerPage(std::move(source), page, size, origin));
}

OrganizerPageList::OrganizerPageList(QObject *parent)
    : QAbstractListModel(parent)
{ }

OrganizerPageList::~OrganizerPageList() = default;

int OrganizerPageList::IndexOf(const OrganizerPage *card) const
{
    const auto found
        = std::find_if(m_items.begin(), m_items.end(), [card](const PagePointer &each) { return each.get() == card; });
    return found == m_items.end() ? -1 : static_cast<int>(found - m_items.begin());
}

void OrganizerPageList::Insert(int row, std::vector<PagePointer> cards)
{
    if (cards.empty()) {
        return;
    }
    const int before = Count();
    // A row outside the list lands at the nearest end: -3 becomes 0. The last row announced is
    // inclusive, so three cards at row 2 are rows 2 to 4.
    row = std::clamp(row, 0, before);
    beginInsertRows({}, row, row + static_cast<int>(cards.size()) - 1);
    m_items.insert(m_items.begin() + row, std::make_move_iterator(cards.begin()), std::make_move_iterator(cards.end()));
    endInsertRows();
    Finish(before);
}

void OrganizerPageList::RemoveIf(const std::function<bool(const OrganizerPage &)> &remove)
{
    // RemoveRuns sends no signals of its own beyond the model's, so that Assign can use it and
    // still finish once; here Finish is called only if something went.
    const int before = Count();
    RemoveRuns(remove);
    if (Count() != before) {
        Finish(before);
    }
}

void OrganizerPageList::RemoveRuns(const std::function<bool(const OrganizerPage &)> &remove)
{
    const int before = Count();
    // From the end, so that the rows of the runs still to remove stay where they are.
    for (int last = before - 1; last >= 0; --last) {
        if (!remove(*m_items[static_cast<size_t>(last)])) {
            continue;
        }
        int first = last;
        // For A b c D e with the small letters to remove, row 4 goes first, then rows 1 to 2
        // together. A card may be tested twice, so remove must give the same answer each time.
        while (first > 0 && remove(*m_items[static_cast<size_t>(first - 1)])) {
            --first;
        }
        beginRemoveRows({}, first, last);
        m_items.erase(m_items.begin() + first, m_items.begin() + last + 1);
        endRemoveRows();
        last = first;
    }
}

int OrganizerPageList::ReplaceCards(const std::vector<std::pair<const OrganizerPage *, PagePointer>> &replacements)
{
    int replaced = 0;
    for (const auto &[old, card] : replacements) {
        // The old pointer serves only as a key for the lookup, and the new card takes over its
        // row.
        const int row = IndexOf(old);
        if (row < 0) {
            continue;
        }
        m_items[static_cast<size_t>(row)] = card;
        const QModelIndex changed = index(row);
        Q_EMIT dataChanged(changed, changed, {PageRole});
        ++replaced;
    }
    if (replaced > 0) {
        // The count is passed as it stands, so Changed is sent without CountChanged.
        Finish(Count());
    }
    return replaced;
}

void OrganizerPageList::Assign(std::vector<PagePointer> cards)
{
    // The same cards in the same order send no signal at all.
    if (std::equal(m_items.begin(), m_items.end(), cards.begin(), cards.end())) {
        return;
    }
    const int before = Count();
    std::vector<OrganizerPage *> present;
    present.reserve(m_items.size());
    for (const PagePointer &card : m_items) {
        present.push_back(card.get());
    }
    // Exactly 48 changes are still made one by one; 49 reset the model.
    if (CountChanges(std::move(present), cards) > maxSingleChanges) {
        beginResetModel();
        m_items = std::move(cards);
        endResetModel();
        Finish(before);
        return;
    }
    std::unordered_set<const OrganizerPage *> wanted;
    for (const PagePointer &card : cards) {
        wanted.insert(card.get());
    }
    RemoveRuns([&wanted](const OrganizerPage &card) { return !wanted.contains(&card); });
    // Rows before i already match, and after the removal each card left is wanted, so a card found
    // by IndexOf lies below row and only ever moves up. This needs each card to appear once in
    // cards. When the loop ends, both lists are equal.
    for (size_t i = 0; i < cards.size(); ++i) {
        const int row = static_cast<int>(i);
        if (i < m_items.size() && m_items[i] == cards[i]) {
            continue;
        }
        const int from = IndexOf(cards[i].get());
        if (from >= 0) {
            beginMoveRows({}, from, from, {}, row);
            std::rotate(m_items.begin() + row, m_items.begin() + from, m_items.begin() + from + 1);
            endMoveRows();
        } else {
            beginInsertRows({}, row, row);
            m_items.insert(m_items.begin() + row, cards[i]);
            endInsertRows();
        }
    }
    Finish(before);
}

void OrganizerPageList::Clear()
{
    if (m_items.empty()) {
        return;
    }
    const int before = Count();
    beginResetModel();
    m_items.clear();
    endResetModel();
    Finish(before);
}

QObject *OrganizerPageList::get(int row) const
{
    // An invalid row gives null instead of an access past the items.
    return row >= 0 && row < Count() ? m_items[static_cast<size_t>(row)].get() : nullptr;
}

int OrganizerPageList::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, which is a card, has no rows beneath it.
    return parent.isValid() ? 0 : Count();
}

QVariant OrganizerPageList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= Count() || role != PageRole) {
        return {};
    }
    // Stored as a plain QObject pointer, so the view gets the card itself and follows its property
    // signals; dataChanged is needed only when a row gets another card.
    return QVariant::fromValue(static_cast<QObject *>(m_items[static_cast<size_t>(index.row())].get()));
}

QHash<int, QByteArray> OrganizerPageList::roleNames() const
{
    return {{PageRole, "page"}};
}

void OrganizerPageList::Finish(int countBefore)
{
    if (Count() != countBefore) {
        Q_EMIT CountChanged();
    }
    Q_EMIT Changed();
}

} // namespace lumivelle::organizer
