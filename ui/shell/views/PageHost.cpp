#include "ui/shell/views/PageHost.h"

#include "ui/SafetyNet.h"
#include "ui/shell/ViewRegistry.h"

#include <QQmlEngine>

namespace quorin::ui::shell::views {

PageHost::PageHost(QQuickItem *parent)
    : QQuickItem(parent)
{
}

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
    m_view.reset();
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
