#pragma once

#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace lumivelle::reader {

class OutlineTreeModel;

// What the bookmark tree reads of a tab's outline beyond its rows: the nodes a filter opened (so that
// the tree opens them once per new outline, not whenever a row is re-created) and the bookmark of a
// row, which the reader's open-bookmark command takes. UI thread only.
class BookmarkTreeState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(lumivelle::reader::OutlineTreeModel *model READ Model WRITE SetModel NOTIFY ModelChanged)
    Q_MOC_INCLUDE("app/Reader/Outline/OutlineTreeModel.h")

public:
    explicit BookmarkTreeState(QObject *parent = nullptr);

    [[nodiscard]] OutlineTreeModel *Model() const;
    void SetModel(OutlineTreeModel *model);

    // The first child of every node marked as expanded, parents before their children: expanding down
    // to each opens exactly the marked nodes.
    Q_INVOKABLE QList<QModelIndex> markedChildren() const;
    // The bookmark (an OutlineNode) of a row's index; nothing for an invalid index.
    Q_INVOKABLE QVariant nodeAt(const QModelIndex &index) const;

Q_SIGNALS:
    void ModelChanged();

private:
    void CollectMarked(const QModelIndex &parent, QList<QModelIndex> &found) const;

    QPointer<OutlineTreeModel> m_model;
};

} // namespace lumivelle::reader
