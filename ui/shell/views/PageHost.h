#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace quorin::ui::shell {
class ViewRegistry;
}

namespace quorin::ui::shell::views {

// Shows the view of one page: whenever the page changes, the registry builds its view anew (or a
// "no view" text) and the old view goes (hidden at once, deleted once the current event has been
// handled). The view fills the host.
class PageHost : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *page READ Page WRITE SetPage NOTIFY PageChanged)
    Q_PROPERTY(QObject *views READ Views WRITE SetViews NOTIFY ViewsChanged)
    Q_PROPERTY(QQuickItem *view READ View NOTIFY ViewChanged)

public:
    explicit PageHost(QQuickItem *parent = nullptr);
    ~PageHost() override;

    [[nodiscard]] QObject *Page() const { return m_page; }
    void SetPage(QObject *page);
    [[nodiscard]] QObject *Views() const;
    void SetViews(QObject *views);
    [[nodiscard]] QQuickItem *View() const { return m_view.get(); }

Q_SIGNALS:
    void PageChanged();
    void ViewsChanged();
    void ViewChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void componentComplete() override;

private:
    void Rebuild();
    void RetireView();
    void FitView();

    QPointer<QObject> m_page;
    QPointer<const ViewRegistry> m_views;
    std::unique_ptr<QQuickItem> m_view;
};

} // namespace quorin::ui::shell::views
