/*
 * Holds a weak pointer to one outline model and answers index queries on it, keeping no copy of
 * the rows. Setting a different model emits ModelChanged; the walk for marked nodes then reads the
 * rows afresh on each call.
 */
#include "app/Navigation/BookmarkTreeState.h"

#include "app/Reader/Outline/OutlineTreeModel.h"

namespace lumivelle::reader {

BookmarkTreeState::BookmarkTreeState(QObject *parent)
    : QObject(parent)
{ }

OutlineTreeModel *BookmarkTreeState::Model() const
{
    return m_model;
}

void BookmarkTreeState::SetModel(OutlineTreeModel *model)
{
    if (m_model == model) {
        return;
    }
    m_model = model;
    Q_EMIT ModelChanged();
}

QList<QModelIndex> BookmarkTreeState::markedChildren() const
{
    QList<QModelIndex> found;
    if (m_model) {
        CollectMarked({}, found);
    }
    return found;
}

// Descends only through marked nodes that have children. With A and its first child A1 both
// marked, and A1a below A1, the result is A1, then A1a.
void BookmarkTreeState::CollectMarked(const QModelIndex &parent, QList<QModelIndex> &found) const
{
    for (int row = 0; row < m_model->rowCount(parent); ++row) {
        const QModelIndex index = m_model->index(row, 0, parent);
        if (m_model->rowCount(index) > 0 && index.data(OutlineTreeModel::ExpandedRole).toBool()) {
            found.append(m_model->index(0, 0, index));
            CollectMarked(index, found);
        }
    }
}

QVariant BookmarkTreeState::nodeAt(const QModelIndex &index) const
{
    return m_model && index.isValid() && index.model() == m_model ? index.data(OutlineTreeModel::NodeRole) : QVariant();
}

} // namespace lumivelle::reader
