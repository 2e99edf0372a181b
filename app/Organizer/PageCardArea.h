#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace lumivelle::organizer {

class OrganizerPage;
class OrganizerPageViewModel;

// The organizer's card area: it holds the page cards (any items below it; a card is an item whose
// classes name "pagecard" and whose page is an OrganizerPage) and turns pointer input on them into the
// organizer's selection and moves. It sees every press before the items inside it do.
//
// - A left press on a card selects it (toggled with Control or Meta, a range with Shift) unless it is
//   already selected, so that a multi-selection can be dragged; a plain press that does not become a
//   drag selects that card alone at release. A left press beside the cards clears the selection.
// - Once a pressed pointer has travelled DragThreshold DIP (|dx| + |dy|), the press is a drag: the
//   card at the drop position carries the drop marker, and the release moves the selected cards there.
// - Only a release ends a press or a drag. While the organizer is busy no drag starts and none drops.
//
// It also hands the window's render scaling to the organizer when it is shown in a window.
// UI thread only.
class PageCardArea : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *viewModel READ ViewModelObject WRITE SetViewModel NOTIFY ViewModelChanged)
    Q_PROPERTY(QQuickItem *focusTarget READ FocusTarget WRITE SetFocusTarget NOTIFY FocusTargetChanged)
    Q_PROPERTY(int dropIndex READ DropIndex NOTIFY DropIndexChanged)
    Q_PROPERTY(bool dragging READ IsDragging NOTIFY DraggingChanged)

public:
    // How far, in DIP measured as |dx| + |dy|, a pressed pointer travels before the press is a drag.
    static constexpr double DragThreshold = 6;

    explicit PageCardArea(QQuickItem *parent = nullptr);

    // The organizer; anything else (or nothing) makes the area inert.
    [[nodiscard]] QObject *ViewModelObject() const;
    void SetViewModel(QObject *value);
    // The item that takes the keyboard focus on every left press (the page's view, whose keys act then).
    [[nodiscard]] QQuickItem *FocusTarget() const { return m_focusTarget; }
    void SetFocusTarget(QQuickItem *value);
    // The position in the organizer's cards before which a drop would put the selection; -1 for none.
    [[nodiscard]] int DropIndex() const { return m_dropIndex; }
    [[nodiscard]] bool IsDragging() const { return m_dragging; }

    // The drop position for a pointer at scenePoint: before the card under it (after it over its right
    // half), the end of the list away from the cards, -1 without an organizer.
    [[nodiscard]] int DropIndexAt(QPointF scenePoint) const;

Q_SIGNALS:
    void ViewModelChanged();
    void FocusTargetChanged();
    void DropIndexChanged();
    void DraggingChanged();

protected:
    bool childMouseEventFilter(QQuickItem *item, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    struct Card {
        OrganizerPage *Page;
        QQuickItem *Item;
    };

    [[nodiscard]] std::optional<Card> CardAtPoint(QPointF scenePoint) const;
    void Press(QMouseEvent *event);
    void SetDropIndex(int index);
    void SetDragging(bool value);
    void HandOverRenderScaling();

    QPointer<OrganizerPageViewModel> m_viewModel;
    QPointer<QQuickItem> m_focusTarget;
    QPointer<OrganizerPage> m_pressed;
    QPointF m_pressPoint; // scene coordinates
    bool m_dragging = false;
    int m_dropIndex = -1;
};

} // namespace lumivelle::organizer
