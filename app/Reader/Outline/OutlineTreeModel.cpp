/*
 * Serves a forest of outline nodes to Qt's item views. Each index carries the address of its node,
 * which gives the children directly, while the way up comes from m_places, a table of parent and
 * row that Reset rebuilds with the forest.
 */
#include "app/Reader/Outline/OutlineTreeModel.h"

namespace lumivelle::reader {

OutlineTreeModel::OutlineTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
{ }

// The old count is taken before the roots are replaced. It covers roots only, so a change deeper
// down sends no CountChanged.
void OutlineTreeModel::Reset(std::vector<OutlineNode> roots)
{
    const int oldCount = Count();
    beginResetModel();
    m_roots = std::move(roots);
    m_places.clear();
    // The table is keyed by address, so it can be filled only once the nodes sit in m_roots, and
    // before endResetModel lets views ask for parents.
    Index(m_roots, nullptr);
    endResetModel();
    if (oldCount != Count()) {
        Q_EMIT CountChanged();
    }
}

void OutlineTreeModel::Index(const std::vector<OutlineNode> &nodes, const OutlineNode *parent)
{
    for (std::size_t row = 0; row < nodes.size(); ++row) {
        m_places.insert(&nodes[row], Place {parent, static_cast<int>(row)});
        Index(nodes[row].Children(), &nodes[row]);
    }
}

const std::vector<OutlineNode> &OutlineTreeModel::ChildrenOf(const QModelIndex &parent) const
{
    if (!parent.isValid()) {
        return m_roots;
    }
    return static_cast<const OutlineNode *>(parent.internalPointer())->Children();
}

QModelIndex OutlineTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const std::vector<OutlineNode> &children = ChildrenOf(parent);
    if (column != 0 || row < 0 || row >= static_cast<int>(children.size())) {
        return {};
    }
    return createIndex(row, column, &children[static_cast<std::size_t>(row)]);
}

// The node's entry names its parent, whose own entry gives the row: for the second child of the
// third root, this returns the index of row 2.
QModelIndex OutlineTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid()) {
        return {};
    }
    const Place place = m_places.value(static_cast<const OutlineNode *>(child.internalPointer()));
    if (place.Parent == nullptr) {
        return {};
    }
    return createIndex(m_places.value(place.Parent).Row, 0, place.Parent);
}

int OutlineTreeModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.isValid() && parent.column() != 0) {
        return 0;
    }
    return static_cast<int>(ChildrenOf(parent).size());
}

int OutlineTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant OutlineTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid()) {
        return {};
    }
    const auto &node = *static_cast<const OutlineNode *>(index.internalPointer());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return node.Title();
    case PageIndexRole:
        return node.PageIndex();
    case HasPageRole:
        return node.HasPage();
    case PageTextRole:
        return node.PageText();
    case ExpandedRole:
        return node.Expanded();
    case CountRole:
        return node.Count();
    case NodeRole:
        // The variant holds a copy of the node with its subtree, so it outlives the next Reset.
        return QVariant::fromValue(node);
    default:
        return {};
    }
}

QHash<int, QByteArray> OutlineTreeModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {TitleRole, "title"}, {PageIndexRole, "pageIndex"}, {HasPageRole, "hasPage"},
        {PageTextRole, "pageText"}, {ExpandedRole, "expanded"}, {CountRole, "count"}, {NodeRole, "node"}};
}

} // namespace lumivelle::reader
