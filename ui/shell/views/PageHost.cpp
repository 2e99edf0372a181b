#include "ui/shell/views/PageHost.h"

#include "ui/SafetyNet.h"
#include "ui/shell/ViewRegistry.h"

#include <QQmlEngine>

namespace quorin::ui::shell::views {

PageHost::PageHost(QQuickItem *parent)
    : QQuickItem(parent)
{ }

PageHost::~PageHost() = default;

void PageHost::SetPage(QObject *page)
{
    if (m_page == page) {
        return;
    }
    m_page = page;
    Q_EMIT PageChanged();
    Rebuild();
}

QObject *PageHost::Views() const
{
    return const_cast<ViewRegistry *>(m_views.data());
}

void PageHost::SetViews(QObject *views)
{
    const auto *registry = qobject_cast<const ViewRegistry *>(views);
    if (m_views == registry) {
        return;
    }
    m_views = registry;
    Q_EMIT ViewsChanged();
    Rebuild();
}

void PageHost::componentComplete()
{
    QQuickItem::componentComplete();
    Rebuild();
}

void PageHost::Rebuild()
{
    if (!isComponentComplete()) {
        return;
    }
    RetireView();
    QQmlEngine *engine = qmlEngine(this);
    if (m_page && m_views && engine != nullptr) {
        Guarded(QStringLiteral("showing a page"), [&] {
            std::unique_ptr<QObject> built(m_views->Build(*engine, m_page));
            if (auto *item = qobject_cast<QQuickItem *>(built.get())) {
                built.release();
                m_view.reset(item);
                item->setParentItem(this);
                FitView();
            }
        });
    }
    Q_EMIT ViewChanged();
}

void PageHost::RetireView()
{
    if (!m_view) {
        return;
    }
    // The page usually changes from inside the old view: a click on one of its buttons navigates. Deleting the
    // view now would destroy that button while its click handler still runs, which QML does not survive; the
    // view leaves the scene at once and is deleted once the event that changed the page has been handled.
    QQuickItem *old = m_view.release();
    old->setVisible(false);
    old->setParentItem(nullptr);
    old->deleteLater();
}

void PageHost::FitView()
{
    if (m_view) {
        m_view->setPosition(QPointF());
        m_view->setSize(size());
    }
}

void PageHost::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    FitView();
}

} // namespace quorin::ui::shell::views
