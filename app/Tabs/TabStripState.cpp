/*
 * Keeps one derived number, the selected tab's row, in step with a list and a selected object that
 * are set separately and in either order. Both setters and four signals of the list end in
 * UpdateSelectedIndex, which looks the row up afresh. The close queries store nothing and scan the
 * list on each call.
 */
#include "app/Tabs/TabStripState.h"

#include "app/Reader/PdfTabViewModel.h"
#include "ui/shell/ObjectRefListModel.h"

namespace lumivelle::reader {

using quorin::ui::shell::ObjectRefListModel;

TabStripState::TabStripState(QObject *parent)
    : QObject(parent)
{ }

ObjectRefListModel *TabStripState::Documents() const
{
    return m_documents;
}

void TabStripState::SetDocuments(ObjectRefListModel *documents)
{
    if (m_documents == documents) {
        return;
    }
    // On the first call the handles are empty and disconnect does nothing; later it cuts off the
    // earlier list, whose changes would otherwise still trigger lookups in the new one.
    for (const QMetaObject::Connection &connection : {m_rowsInserted, m_rowsRemoved, m_rowsMoved, m_reset}) {
        disconnect(connection);
    }
    m_documents = documents;
    if (m_documents) {
        const auto update = [this] { UpdateSelectedIndex(); };
        m_rowsInserted = connect(m_documents, &QAbstractItemModel::rowsInserted, this, update);
        m_rowsRemoved = connect(m_documents, &QAbstractItemModel::rowsRemoved, this, update);
        m_rowsMoved = connect(m_documents, &QAbstractItemModel::rowsMoved, this, update);
        m_reset = connect(m_documents, &QAbstractItemModel::modelReset, this, update);
    }
    Q_EMIT DocumentsChanged();
    UpdateSelectedIndex();
}

void TabStripState::SetSelected(QObject *tab)
{
    if (m_selected == tab) {
        return;
    }
    m_selected = tab;
    Q_EMIT SelectedChanged();
    UpdateSelectedIndex();
}

bool TabStripState::isListed(QObject *tab) const
{
    return m_documents && tab != nullptr && m_documents->Contains(tab);
}

QObject *TabStripState::at(int row) const
{
    return m_documents && row >= 0 && row < m_documents->Count() ? m_documents->ObjectAt(row) : nullptr;
}

bool TabStripState::canCloseOthers(QObject *tab) const
{
    return AnyUnpinned(0, tab);
}

bool TabStripState::canCloseToTheRight(QObject *tab) const
{
    // An unlisted tab gives -1, which must stop here: -1 + 1 would scan the whole strip from row
    // 0. For the last of three tabs the scan starts at 3 and finds nothing.
    const int row = m_documents && tab ? m_documents->IndexOf(tab) : -1;
    return row >= 0 && AnyUnpinned(row + 1, nullptr);
}

bool TabStripState::canCloseAll() const
{
    return AnyUnpinned(0, nullptr);
}

bool TabStripState::AnyUnpinned(int from, const QObject *except) const
{
    if (!m_documents) {
        return false;
    }
    for (int row = from; row < m_documents->Count(); ++row) {
        // Rows hold plain QObjects; one that is no PdfTabViewModel casts to null and is skipped.
        const auto *tab = qobject_cast<const PdfTabViewModel *>(m_documents->ObjectAt(row));
        if (tab != nullptr && tab != except && !tab->IsPinned()) {
            return true;
        }
    }
    return false;
}

void TabStripState::UpdateSelectedIndex()
{
    // Both members are QPointers, so an object destroyed meanwhile reads as null and gives -1.
    const int index = m_documents && m_selected ? m_documents->IndexOf(m_selected) : -1;
    if (m_selectedIndex == index) {
        return;
    }
    m_selectedIndex = index;
    Q_EMIT SelectedIndexChanged();
}

} // namespace lumivelle::reader
