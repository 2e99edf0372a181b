#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace lumivelle::reader {

class PdfTabViewModel;

// The reader canvas's link to the attached tab: it tells the tab the viewport's size, the window's
// render scaling and where the user scrolled, passes the tab's scroll requests on to the view, and turns
// zoom and paging input into the tab's operations.
//
// When a tab is attached its own scroll offset is restored: scrollRequested carries it, and scroll
// reports are held back until the view has settled there, so that the layout of the new tab is not taken
// for user scrolling. UI thread only; every scroll request reaches the view queued, after the pending
// layout.
class TabViewport : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(lumivelle::reader::PdfTabViewModel *tab READ Tab WRITE SetTab NOTIFY TabChanged)
    Q_PROPERTY(double width READ Width WRITE SetWidth NOTIFY SizeChanged)
    Q_PROPERTY(double height READ Height WRITE SetHeight NOTIFY SizeChanged)
    Q_PROPERTY(double renderScaling READ RenderScaling WRITE SetRenderScaling NOTIFY RenderScalingChanged)
    Q_PROPERTY(bool restoring READ IsRestoring NOTIFY RestoringChanged)
    Q_MOC_INCLUDE("app/Reader/PdfTabViewModel.h")

public:
    // Scaling changes up to this size are noise of the window system, not a new screen.
    static constexpr double ScalingTolerance = 0.01;

    explicit TabViewport(QObject *parent = nullptr);

    [[nodiscard]] PdfTabViewModel *Tab() const;
    void SetTab(PdfTabViewModel *tab);
    [[nodiscard]] double Width() const { return m_width; }
    void SetWidth(double value);
    [[nodiscard]] double Height() const { return m_height; }
    void SetHeight(double value);
    [[nodiscard]] double RenderScaling() const { return m_renderScaling; }
    void SetRenderScaling(double value);
    [[nodiscard]] bool IsRestoring() const { return m_restoring; }

    // The view's vertical offset changed; ignored while a tab's position is restored and while the
    // content is no taller than one DIP.
    Q_INVOKABLE void scrolled(double offset, double contentHeight);
    // The view has settled at the restored position: scroll reports count again.
    Q_INVOKABLE void restored();
    // One zoom step at the pointer, y DIP below the viewport's top.
    Q_INVOKABLE void zoomAt(bool zoomIn, double y);
    // Goes delta pages forward (or back), clamped to the document.
    Q_INVOKABLE void turnPage(int delta);

Q_SIGNALS:
    void TabChanged();
    void SizeChanged();
    void RenderScalingChanged();
    void RestoringChanged();
    // The view scrolls to this vertical offset.
    void scrollRequested(double offset);

private:
    void ReportViewport();
    void ApplyScaling();
    void SetRestoring(bool value);

    QPointer<PdfTabViewModel> m_tab;
    std::vector<QMetaObject::Connection> m_connections;
    double m_width = 0;
    double m_height = 0;
    double m_renderScaling = 1;
    bool m_restoring = false;
};

} // namespace lumivelle::reader
