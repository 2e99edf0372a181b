#include "app/Organizer/PageCardArea.h"

#include "app/Organizer/OrganizerPage.h"
#include "app/Organizer/OrganizerPageViewModel.h"
#include "ui/RelayCommand.h"
#include "ui/commands/FeatureController.h"

#include <QCursor>
#include <QMouseEvent>
#include <QQuickWindow>

#include <algorithm>

namespace lumivelle::organizer {

namespace {

constexpr Qt::KeyboardModifiers toggleKeys = Qt::ControlModifier | Qt::MetaModifier;

// The deepest visible, enabled item under scenePoint in the tree of item, the later (higher) sibling
// first; null when the point is on none of them. A clipping item hides whatever of its tree lies
// outside it.
QQuickItem *ItemAt(QQuickItem *item, QPointF scenePoint)
{
    const bool inside = item->contains(item->mapFromScene(scenePoint));
    if (item->clip() && !inside) {
        return nullptr;
    }
    QList<QQuickItem *> children = item->childItems();
    std::stable_sort(children.begin(), children.end(), [](QQuickItem *a, QQuickItem *b) { return a->z() < b->z(); });
    for (auto child = children.crbegin(); child != children.crend(); ++child) {
        if (!(*child)->isVisible() || !(*child)->isEnabled()) {
            continue;
        }
        if (QQuickItem *hit = ItemAt(*child, scenePoint)) {
            return hit;
        }
    }
    return inside ? item : nullptr;
}

// The page of a card item, or null for any other item.
OrganizerPage *PageOfCard(const QQuickItem *item)
{
    const QStringList classes = item->property("classes").toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!classes.contains(QLatin1String("pagecard"))) {
        return nullptr;
    }
    return qobject_cast<OrganizerPage *>(item->property("page").value<QObject *>());
}

// True when item lies in a scroll bar, whose presses are its own.
bool InScrollBar(const QQuickItem *item)
{
    for (; item != nullptr; item = item->parentItem()) {
        if (item->inherits("QQuickScrollBar")) {
            return true;
        }
    }
    return false;
}

} // namespace

PageCardArea::PageCardArea(QQuickItem *parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::AllButtons);
    setFiltersChildMouseEvents(true);
}

QObject *PageCardArea::ViewModelObject() const
{
    return m_viewModel;
}

void PageCardArea::SetViewModel(QObject *value)
{
    auto *organizer = qobject_cast<OrganizerPageViewModel *>(value);
    if (m_viewModel == organizer) {
        return;
    }
    // A press or drag in progress goes on with the new organizer.
    m_viewModel = organizer;
    Q_EMIT ViewModelChanged();
}

void PageCardArea::SetFocusTarget(QQuickItem *value)
{
    if (m_focusTarget == value) {
        return;
    }
    m_focusTarget = value;
    Q_EMIT FocusTargetChanged();
}

std::optional<PageCardArea::Card> PageCardArea::CardAtPoint(QPointF scenePoint) const
{
    auto *self = const_cast<PageCardArea *>(this); // the hit test reads the items only
    for (QQuickItem *item = ItemAt(self, scenePoint); item != nullptr && item != parentItem();
         item = item->parentItem()) {
        if (OrganizerPage *page = PageOfCard(item)) {
            return Card {page, item};
        }
    }
    return std::nullopt;
}

int PageCardArea::DropIndexAt(QPointF scenePoint) const
{
    if (!m_viewModel) {
        return -1;
    }
    const std::optional<Card> card = CardAtPoint(scenePoint);
    if (!card) {
        return m_viewModel->Pages().Count();
    }
    const int index = m_viewModel->Pages().IndexOf(card->Page);
    if (index < 0) {
        return m_viewModel->Pages().Count();
    }
    const double x = card->Item->mapFromScene(scenePoint).x();
    return x > card->Item->width() / 2 ? index + 1 : index;
}

void PageCardArea::SetDropIndex(int index)
{
    if (!m_viewModel || index == m_dropIndex) {
        return;
    }
    m_dropIndex = index;
    const OrganizerPageList &pages = m_viewModel->Pages();
    for (int k = 0; k < pages.Count(); ++k) {
        pages.At(k)->SetIsDropTarget(k == index);
    }
    Q_EMIT DropIndexChanged();
}

void PageCardArea::SetDragging(bool value)
{
    if (m_dragging == value) {
        return;
    }
    m_dragging = value;
    Q_EMIT DraggingChanged();
}

bool PageCardArea::childMouseEventFilter(QQuickItem *item, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress || !m_viewModel || InScrollBar(item)) {
        return false;
    }
    auto *press = static_cast<QMouseEvent *>(event);
    if (press->button() != Qt::LeftButton) {
        return false;
    }
    // The area takes the press from the items inside (a scrolling view would otherwise start flicking
    // on the drag) and so receives the pointer's moves and its release wherever the pointer goes.
    Press(press);
    grabMouse();
    return true;
}

void PageCardArea::mousePressEvent(QMouseEvent *event)
{
    if (!m_viewModel || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    Press(event);
}

void PageCardArea::Press(QMouseEvent *event)
{
    if (m_focusTarget) {
        m_focusTarget->forceActiveFocus(Qt::MouseFocusReason);
    }
    const std::optional<Card> card = CardAtPoint(event->scenePosition());
    if (!card) {
        qobject_cast<quorin::ui::RelayCommand *>(m_viewModel->Commands()->Command("selectNoneCommand"))->Execute();
        return;
    }
    const bool toggle = (event->modifiers() & toggleKeys) != 0;
    const bool range = event->modifiers().testFlag(Qt::ShiftModifier);
    // A plain press on a selected card keeps the selection, so that all of it can be dragged; the
    // release selects that card alone when the press did not become a drag.
    if (toggle || range || !card->Page->IsSelected()) {
        m_viewModel->Click(card->Page, toggle, range);
    }
    m_pressed = card->Page;
    m_pressPoint = event->scenePosition();
    SetDragging(false);
    setKeepMouseGrab(true);
}

void PageCardArea::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_viewModel || !m_pressed || !event->buttons().testFlag(Qt::LeftButton)) {
        return;
    }
    const QPointF point = event->scenePosition();
    if (!m_dragging) {
        const double travelled = std::abs(point.x() - m_pressPoint.x()) + std::abs(point.y() - m_pressPoint.y());
        // While the organizer works on its cards, they must stay where that work expects them.
        if (travelled < DragThreshold || m_viewModel->IsBusy()) {
            return;
        }
    }
    SetDragging(true);
    setCursor(Qt::DragMoveCursor);
    SetDropIndex(DropIndexAt(point));
}

void PageCardArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_viewModel) {
        if (m_dragging && m_dropIndex >= 0) {
            // The drop goes where the marker showed, not to a new look-up at the release point.
            const int target = m_dropIndex;
            SetDropIndex(-1);
            if (!m_viewModel->IsBusy()) {
                m_viewModel->MoveSelectedTo(target);
            }
        } else if (m_pressed && !m_dragging
            && (event->modifiers() & (toggleKeys | Qt::ShiftModifier)) == Qt::NoModifier) {
            m_viewModel->Click(m_pressed, false, false);
        }
    }
    m_pressed = nullptr;
    SetDragging(false);
    unsetCursor();
    setKeepMouseGrab(false);
}

void PageCardArea::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange && value.window != nullptr) {
        HandOverRenderScaling();
    }
}

void PageCardArea::HandOverRenderScaling()
{
    // Only when the view is shown: a window moved to another screen later keeps the thumbnails it has.
    if (m_viewModel) {
        m_viewModel->SetRenderScaling(window()->effectiveDevicePixelRatio());
    }
}

} // namespace lumivelle::organizer
