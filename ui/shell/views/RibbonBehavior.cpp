/*
 * Shrinks and widens ribbon groups in a feedback loop with the window's frames. SetIsAdaptive
 * attaches to the control's window, and each swapped frame queues an Update, which measures the
 * visible scroller and lets Fit change at most one group through Compact or SetClass. A change
 * asks for another frame, so the next pass measures the new layout. A pass that changes nothing
 * records its measurement and requests no frame, which ends the loop.
 */
#include "ui/shell/views/RibbonBehavior.h"

#include "platform/localization/Localizer.h"

#include <QMetaMethod>
#include <QQuickItem>
#include <QQuickWindow>

namespace quorin::ui::shell::views {

namespace {

const QString compactClass = QStringLiteral("compact");

// An item without a "classes" property yields an invalid variant, hence an empty string and an
// empty list, so any item can be asked.
QStringList Classes(const QObject *item)
{
    return item->property("classes").toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool HasClass(const QObject *item, const QString &name)
{
    return Classes(item).contains(name);
}

// Writes only when membership really changes, so items already in the wanted state send no
// needless change. Adding "compact" to "ribbon-group" gives "ribbon-group compact"; removing it
// drops every occurrence.
void SetClass(QObject *item, const QString &name, bool on)
{
    QStringList classes = Classes(item);
    if (classes.contains(name) == on) {
        return;
    }
    if (on) {
        classes.append(name);
    } else {
        classes.removeAll(name);
    }
    item->setProperty("classes", classes.join(QLatin1Char(' ')));
}

// Visual descendants in tree order, depth first; visit returns true to stop.
template<typename Visit>
bool Walk(QQuickItem *item, const Visit &visit)
{
    // The starting item itself is not visited, and hidden children are.
    for (QQuickItem *child : item->childItems()) {
        if (visit(child) || Walk(child, visit)) {
            return true;
        }
    }
    return false;
}

// Visibility in Qt Quick includes the ancestors, so a scroller on a hidden tab is passed over. The
// type is matched by class name, which also accepts types derived from it.
QQuickItem *VisibleScroller(QQuickItem *control)
{
    QQuickItem *found = nullptr;
    Walk(control, [&found](QQuickItem *item) {
        if (item->isVisible() && item->inherits("QQuickFlickable")) {
            found = item;
        }
        return found != nullptr;
    });
    return found;
}

// The result keeps tree order, which Fit relies on to tell the first group from the last.
QList<QQuickItem *> GroupsIn(QQuickItem *scroller)
{
    QList<QQuickItem *> groups;
    Walk(scroller, [&groups](QQuickItem *item) {
        if (HasClass(item, QStringLiteral("ribbon-group"))) {
            const bool hasSmall
                = Walk(item, [](QQuickItem *inner) { return HasClass(inner, QStringLiteral("ribbon-small")); });
            if (hasSmall) {
                groups.append(item);
            }
        }
        return false;
    });
    return groups;
}

} // namespace

RibbonBehavior::RibbonBehavior(QObject *parent)
    : QObject(parent)
    , m_control(qobject_cast<QQuickItem *>(parent))
{ }

RibbonBehavior::~RibbonBehavior() = default;

RibbonBehavior *RibbonBehavior::qmlAttachedProperties(QObject *object)
{
    return new RibbonBehavior(object);
}

// The old state goes first even when the value is unchanged, so setting true twice starts afresh
// and never doubles a connection. Without an item as parent the behaviour stays off.
void RibbonBehavior::SetIsAdaptive(bool value)
{
    if (m_state != nullptr) {
        disconnect(m_frames);
        disconnect(m_windowChanges);
        disconnect(m_cultureChanges);
        m_state.reset();
    }
    if (value && m_control != nullptr) {
        m_state = std::make_unique<State>();
        m_windowChanges = connect(m_control, &QQuickItem::windowChanged, this, &RibbonBehavior::Watch);
        m_cultureChanges = connect(&localization::Localizer::Current(), &localization::Localizer::CultureNameChanged,
            this, &RibbonBehavior::RequestFrame);
        Watch(m_control->window());
    }
    Q_EMIT IsAdaptiveChanged();
}

// Also runs with null when the control leaves its window; the old window's frames must be dropped
// before the new one is followed.
void RibbonBehavior::Watch(QQuickWindow *window)
{
    disconnect(m_frames);
    m_window = window;
    if (window == nullptr) {
        return;
    }
    // Frames may end on the render thread; the pass runs on the UI thread once the frame is out, when
    // every width of the layout pass that preceded it is final.
    m_frames = connect(window, &QQuickWindow::frameSwapped, this, &RibbonBehavior::Update, Qt::QueuedConnection);
    RequestFrame();
}

void RibbonBehavior::RequestFrame()
{
    if (m_window != nullptr) {
        m_window->update();
    }
}

void RibbonBehavior::Update()
{
    // An Update already queued when adapting was switched off still arrives, so the state may be
    // gone.
    if (m_state == nullptr || m_control == nullptr || !m_control->isVisible()
        || HasClass(m_control, QStringLiteral("collapsed"))) {
        return;
    }
    const QString culture = localization::Localizer::Current().CultureName();
    // Culture starts empty, so the first pass always takes this branch. It ends without measuring,
    // because the widths still belong to the layout before the reset.
    if (m_state->Culture != culture) {
        m_state->Culture = culture;
        m_state->FullWidth.clear();
        m_state->Settled.reset();
        Walk(m_control, [](QQuickItem *item) {
            SetClass(item, compactClass, false);
            return false;
        });
        RequestFrame();
        return;
    }
    QQuickItem *scroller = VisibleScroller(m_control);
    if (scroller == nullptr || scroller->width() <= 0) {
        return;
    }
    const Measure measure {scroller, scroller->width(), scroller->property("contentWidth").toDouble()};
    if (m_state->Settled == measure) {
        return;
    }
    const bool changed = Fit(GroupsIn(scroller), measure.Extent, measure.Width + 1); // a pixel of tolerance
    // After a change the measurement describes the old layout and must not count as settled.
    m_state->Settled = changed ? std::nullopt : std::optional(measure);
    if (changed) {
        RequestFrame();
    }
}

bool RibbonBehavior::Fit(const QList<QQuickItem *> &groups, double extent, double limit)
{
    if (extent > limit) {
        for (auto it = groups.crbegin(); it != groups.crend(); ++it) {
            if (Compact(*it)) {
                return true;
            }
        }
        return false;
    }
    for (QQuickItem *group : groups) {
        if (!HasClass(group, compactClass)) {
            continue;
        }
        const auto full = m_state->FullWidth.constFind(group);
        // With extent 700, limit 801 and a compact group 60 wide, a remembered width of 150 needs
        // 790 and expands; 170 would need 810 and stays compact.
        if (full != m_state->FullWidth.constEnd() && limit >= extent + (*full - group->width())) {
            SetClass(group, compactClass, false);
            return true;
        }
        // Only the first compact group is considered; trying later ones would break the reverse
        // order.
        return false;
    }
    return false;
}

void RibbonBehavior::SyncToolTip()
{
    QObject *button = sender();
    button->setProperty("toolTip", button->property("text"));
}

bool RibbonBehavior::Compact(QQuickItem *group)
{
    if (HasClass(group, compactClass)) {
        return false;
    }
    // The width must be read before the class is set, since the compact look changes it.
    m_state->FullWidth.insert(group, group->width());
    // The compact look hides the labels of small buttons: their tooltips name them instead, following
    // later changes of the label. A tooltip the view gave stays.
    static const QMetaMethod sync = staticMetaObject.method(staticMetaObject.indexOfSlot("SyncToolTip()"));
    Walk(group, [this](QQuickItem *item) {
        if (HasClass(item, QStringLiteral("ribbon-small")) && item->property("toolTip").toString().isEmpty()
            && !item->property("text").toString().isEmpty()) {
            item->setProperty("toolTip", item->property("text"));
            const QMetaMethod textChanged
                = item->metaObject()->property(item->metaObject()->indexOfProperty("text")).notifySignal();
            connect(item, textChanged, this, sync, Qt::UniqueConnection);
        }
        return false;
    });
    SetClass(group, compactClass, true);
    return true;
}

} // namespace quorin::ui::shell::views
