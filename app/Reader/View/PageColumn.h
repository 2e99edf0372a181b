#pragma once

#include <QHash>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <vector>

class QQmlComponent;

namespace lumivelle::reader {

class PdfPageViewModel;
class PdfTabViewModel;

// The page list of the reader's canvas: the tab's displayed pages one under the other where the tab's
// layout puts them, centred in the column's width. Only the pages that reach into the viewport, grown by
// cacheMargin above and below, have an item (made from delegate with its required property "page");
// the others are not built. Items that leave are kept hidden for reuse, a few at most. The tab hears
// which pages are live (so that only they render) as their items come and go.
//
// The column's implicit size is the tab's extent; the flickable around it reports the viewport. UI
// thread only.
class PageColumn : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(lumivelle::reader::PdfTabViewModel *tab READ Tab WRITE SetTab NOTIFY TabChanged)
    Q_PROPERTY(QQmlComponent *delegate READ Delegate WRITE SetDelegate NOTIFY DelegateChanged)
    Q_PROPERTY(double viewportTop READ ViewportTop WRITE SetViewportTop NOTIFY ViewportChanged)
    Q_PROPERTY(double viewportHeight READ ViewportHeight WRITE SetViewportHeight NOTIFY ViewportChanged)
    Q_PROPERTY(double cacheMargin READ CacheMargin WRITE SetCacheMargin NOTIFY ViewportChanged)
    Q_PROPERTY(int liveCount READ LiveCount NOTIFY LiveCountChanged)
    Q_MOC_INCLUDE("app/Reader/PdfPageViewModel.h")
    Q_MOC_INCLUDE("app/Reader/PdfTabViewModel.h")
    Q_MOC_INCLUDE(<QQmlComponent>)

public:
    // Hidden items kept for reuse.
    static constexpr int MaxSpare = 4;

    explicit PageColumn(QQuickItem *parent = nullptr);
    ~PageColumn() override;

    [[nodiscard]] PdfTabViewModel *Tab() const;
    void SetTab(PdfTabViewModel *tab);
    [[nodiscard]] QQmlComponent *Delegate() const;
    void SetDelegate(QQmlComponent *delegate);
    [[nodiscard]] double ViewportTop() const { return m_viewportTop; }
    void SetViewportTop(double value);
    [[nodiscard]] double ViewportHeight() const { return m_viewportHeight; }
    void SetViewportHeight(double value);
    [[nodiscard]] double CacheMargin() const { return m_cacheMargin; }
    void SetCacheMargin(double value);
    [[nodiscard]] int LiveCount() const { return static_cast<int>(m_live.size()); }

    // The item of a page while it is live, else null.
    Q_INVOKABLE QQuickItem *itemOf(lumivelle::reader::PdfPageViewModel *page) const;
    // The live page under a point of the column, or null (between pages, or outside the live range).
    Q_INVOKABLE lumivelle::reader::PdfPageViewModel *pageAt(double x, double y) const;

Q_SIGNALS:
    void TabChanged();
    void DelegateChanged();
    void ViewportChanged();
    void LiveCountChanged();

protected:
    void updatePolish() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    struct Slot {
        double Top;
        double Height;
    };

    [[nodiscard]] Slot SlotOf(const PdfPageViewModel &page) const;
    void Watch();
    void Sync();
    void UpdateImplicitSize();
    [[nodiscard]] QQuickItem *Acquire(PdfPageViewModel *page);
    void Release(PdfPageViewModel *page, QQuickItem *item);
    void ReleaseAll();
    void Place(PdfPageViewModel *page, QQuickItem *item) const;

    QPointer<PdfTabViewModel> m_tab;
    QPointer<QQmlComponent> m_delegate;
    std::vector<QMetaObject::Connection> m_tabConnections;
    double m_viewportTop = 0;
    double m_viewportHeight = 0;
    double m_cacheMargin = 600;
    QHash<PdfPageViewModel *, QQuickItem *> m_live; // the column owns these items
    std::vector<QQuickItem *> m_spare; // hidden, owned by the column
};

} // namespace lumivelle::reader
