#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace lumivelle::reader {

class PdfPageViewModel;
class PdfTabViewModel;

// The view's handling of the page thumbnail list: which thumbnails are live (so that only they render),
// the selection (a plain click selects one page, Ctrl adds or removes one, Shift selects the range from
// the last clicked page), which it reports to the reader as the target of the page commands, and the
// drag that moves the selected pages to a drop point.
//
// One selected page chosen by the user becomes the current page; the current page is mirrored back
// into the selection (unless several pages are selected), and those changes of the view's own never
// navigate. A drag starts once the pointer has moved DragThreshold DIP (|dx| + |dy|) from a left press
// on a thumbnail; the drop index d (0..page count) means "before the page of index d", the page count
// meaning after the last. Near the list's top or bottom edge each move scrolls the list a step. UI
// thread only.
class ThumbnailListState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(lumivelle::reader::PdfTabViewModel *tab READ Tab WRITE SetTab NOTIFY TabChanged)
    Q_PROPERTY(QObject *reader READ Reader WRITE SetReader NOTIFY ReaderChanged)
    Q_PROPERTY(QList<int> selection READ Selection NOTIFY SelectionChanged)
    Q_PROPERTY(int current READ Current NOTIFY SelectionChanged)
    Q_PROPERTY(bool dragging READ IsDragging NOTIFY DraggingChanged)
    Q_PROPERTY(int dropIndex READ DropIndex NOTIFY DropIndexChanged)
    Q_MOC_INCLUDE("app/Reader/PdfTabViewModel.h")

public:
    static constexpr double DragThreshold = 6;
    // Within this distance of the list's top or bottom edge a move scrolls by ScrollStep.
    static constexpr double ScrollZone = 36;
    static constexpr double ScrollStep = 18;

    explicit ThumbnailListState(QObject *parent = nullptr);

    [[nodiscard]] PdfTabViewModel *Tab() const;
    void SetTab(PdfTabViewModel *tab);
    // The reader's view model: it hears the selection and moves the pages.
    [[nodiscard]] QObject *Reader() const;
    void SetReader(QObject *reader);
    // The selected page indices in the order they were selected.
    [[nodiscard]] const QList<int> &Selection() const { return m_selection; }
    // The page the last click chose, the keyboard's place; -1 before any.
    [[nodiscard]] int Current() const { return m_current; }
    [[nodiscard]] bool IsDragging() const { return m_dragging; }
    [[nodiscard]] int DropIndex() const { return m_dropIndex; }

    // A thumbnail's item was created or is going away.
    Q_INVOKABLE void realize(QObject *page);
    Q_INVOKABLE void unrealize(QObject *page);

    // A click on a page as the list's multiple selection takes it (also the keyboard's way, with
    // Shift to extend).
    Q_INVOKABLE void click(int index, int modifiers);
    // Selects every page.
    Q_INVOKABLE void selectAll();

    // Pointer input on the list, the point in the list's coordinates. A left press on a page arms a drag;
    // a plain press on a page of a multiple selection keeps the selection until the release, so that
    // the whole selection can be dragged. A right press selects an unselected page alone, so that the
    // menu acts on what it shows. A move gives the hovered page (-1 for none) and whether the pointer
    // is over its lower half, and returns by how much the list should scroll.
    Q_INVOKABLE void leftPress(int index, int modifiers, QPointF point);
    Q_INVOKABLE void rightPress(int index);
    Q_INVOKABLE double move(QPointF point, int hoveredIndex, bool lowerHalf, double listHeight);
    Q_INVOKABLE void release();
    // Ends a drag without dropping (the pointer was taken away).
    Q_INVOKABLE void endDrag();

Q_SIGNALS:
    void TabChanged();
    void ReaderChanged();
    void SelectionChanged();
    void DraggingChanged();
    void DropIndexChanged();
    // The view shows this page's thumbnail.
    void scrollIntoView(int index);

private:
    [[nodiscard]] int PageCount() const;
    // Replaces the selection; a user's single selection goes to its page unless navigate is false.
    void Select(QList<int> indices, int current, bool navigate);
    void SelectOnly(int index, bool navigate);
    void SyncToCurrentPage();
    // Selects what the reader asks for after a page operation; none selects the current page.
    void Restore(const QList<int> &indices);
    void ReportSelection() const;
    void MovePages(int dropIndex) const;
    void SetDropIndex(int index);
    void SetDragging(bool value);

    QPointer<PdfTabViewModel> m_tab;
    QPointer<QObject> m_reader;
    QMetaObject::Connection m_currentPage;
    QMetaObject::Connection m_restore;
    QList<int> m_selection;
    int m_anchor = -1; // the start of a Shift range: the page of the last click without Shift
    int m_current = -1;
    int m_pressed = -1; // the page of the last left press while a drag is armed
    QPointF m_pressPoint;
    bool m_dragging = false;
    bool m_clickPending = false;
    int m_dropIndex = -1;
};

} // namespace lumivelle::reader
