#pragma once

#include "app/Reader/Outline/OutlineNode.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace lumivelle::reader {

// A forest of outline nodes as a tree model for the bookmark panel. Each row's roles are the node's
// properties (title, pageIndex, hasPage, pageText, expanded, count) and "node", the node itself, which
// the reader's open-bookmark command takes. The forest is replaced whole. UI thread only.
class OutlineTreeModel : public QAbstractItemModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a document tab")
    Q_PROPERTY(int count READ Count NOTIFY CountChanged)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        PageIndexRole,
        HasPageRole,
        PageTextRole,
        ExpandedRole,
        CountRole,
        NodeRole,
    };
    Q_ENUM(Role)

    explicit OutlineTreeModel(QObject *parent = nullptr);

    // The root nodes.
    [[nodiscard]] const std::vector<OutlineNode> &Roots() const { return m_roots; }
    [[nodiscard]] int Count() const { return static_cast<int>(m_roots.size()); }
    void Reset(std::vector<OutlineNode> roots);

    [[nodiscard]] QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    [[nodiscard]] QModelIndex parent(const QModelIndex &child) const override;
    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void CountChanged();

private:
    struct Place {
        const OutlineNode *Parent = nullptr; // null for a root
        int Row = 0;
    };

    [[nodiscard]] const std::vector<OutlineNode> &ChildrenOf(const QModelIndex &parent) const;
    void Index(const std::vector<OutlineNode> &nodes, const OutlineNode *parent);

    std::vector<OutlineNode> m_roots;
    // Where each node sits, for parent(); nodes never move while the forest is held.
    QHash<const OutlineNode *, Place> m_places;
};

} // namespace lumivelle::reader
