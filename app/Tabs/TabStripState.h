#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace quorin::ui::shell {
class ObjectRefListModel;
}

namespace lumivelle::reader {

class PdfTabViewModel;

// What the document tab strip reads of the reader's tab list: the row of the selected tab, the tab of a
// row, and when the bulk close entries of a tab's menu can close anything (pinned tabs are never closed
// by them). It follows every insertion, removal and move of the list. UI thread only.
class TabStripState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        quorin::ui::shell::ObjectRefListModel *documents READ Documents WRITE SetDocuments NOTIFY DocumentsChanged)
    Q_PROPERTY(QObject *selected READ Selected WRITE SetSelected NOTIFY SelectedChanged)
    Q_PROPERTY(int selectedIndex READ SelectedIndex NOTIFY SelectedIndexChanged)
    Q_MOC_INCLUDE("ui/shell/ObjectRefListModel.h")

public:
    explicit TabStripState(QObject *parent = nullptr);

    [[nodiscard]] quorin::ui::shell::ObjectRefListModel *Documents() const;
    void SetDocuments(quorin::ui::shell::ObjectRefListModel *documents);
    [[nodiscard]] QObject *Selected() const { return m_selected; }
    void SetSelected(QObject *tab);
    // The selected tab's row, -1 when none is selected or it is not listed.
    [[nodiscard]] int SelectedIndex() const { return m_selectedIndex; }

    // Whether tab is in the list; false for null.
    Q_INVOKABLE bool isListed(QObject *tab) const;
    // The tab of a row, or null outside the list.
    Q_INVOKABLE QObject *at(int row) const;
    // Some other listed tab is not pinned.
    Q_INVOKABLE bool canCloseOthers(QObject *tab) const;
    // Some tab to the right of tab is not pinned; false when tab is not listed.
    Q_INVOKABLE bool canCloseToTheRight(QObject *tab) const;
    // Some listed tab is not pinned.
    Q_INVOKABLE bool canCloseAll() const;

Q_SIGNALS:
    void DocumentsChanged();
    void SelectedChanged();
    void SelectedIndexChanged();

private:
    [[nodiscard]] bool AnyUnpinned(int from, const QObject *except) const;
    void UpdateSelectedIndex();

    QPointer<quorin::ui::shell::ObjectRefListModel> m_documents;
    QPointer<QObject> m_selected;
    int m_selectedIndex = -1;
    QMetaObject::Connection m_rowsInserted;
    QMetaObject::Connection m_rowsRemoved;
    QMetaObject::Connection m_rowsMoved;
    QMetaObject::Connection m_reset;
};

} // namespace lumivelle::reader
