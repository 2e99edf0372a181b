/*
 * Sits between the canvas and one attached tab. Size, scaling and scroll offsets go from the view
 * into the tab, and the tab's scroll requests come back out as a signal. The setters compare
 * before they store, so writing the same value again neither calls the tab nor emits. Attaching a
 * tab raises the restoring flag, and scroll reports are dropped until the view lowers it through
 * restored().
 */
#include "app/Reader/View/TabViewport.h"

#include "app/Reader/PdfTabViewModel.h"

#include <QTimer>

#include <cmath>

namespace lumivelle::reader {

TabViewport::TabViewport(QObject *parent)
    : QObject(parent)
{ }

PdfTabViewModel *TabViewport::Tab() const
{
    return m_tab;
}

void TabViewport::SetTab(PdfTabViewModel *tab)
{
    if (m_tab == tab) {
        return;
    }
    // Without this a previous tab that is still alive would go on scrolling the view.
    for (const auto &connection : m_connections) {
        disconnect(connection);
    }
    m_connections.clear();
    m_tab = tab;
    if (m_tab) {
        m_connections.push_back(connect(
            m_tab, &PdfTabViewModel::ScrollRequested, this, &TabViewport::scrollRequested, Qt::QueuedConnection));
        ApplyScaling();
        ReportViewport();
        // The new tab's layout may scroll the view before it settles: its own offset wins.
        SetRestoring(true);
        // Fires from the event loop, after SetTab has returned. The captured guard is compared
        // with m_tab, so a tab that was destroyed or replaced in the meantime sends no offset.
        QTimer::singleShot(0, this, [this, tab = QPointer(m_tab)] {
            if (tab && tab == m_tab) {
                Q_EMIT scrollRequested(tab->ScrollOffset());
            }
        });
    } else {
        SetRestoring(false);
    }
    Q_EMIT TabChanged();
}

void TabViewport::SetWidth(double value)
{
    if (m_width != value) {
        m_width = value;
        ReportViewport();
        Q_EMIT SizeChanged();
    }
}

void TabViewport::SetHeight(double value)
{
    if (m_height != value) {
        m_height = value;
        ReportViewport();
        Q_EMIT SizeChanged();
    }
}

void TabViewport::SetRenderScaling(double value)
{
    if (m_renderScaling != value) {
        m_renderScaling = value;
        ApplyScaling();
        Q_EMIT RenderScalingChanged();
    }
}

void TabViewport::scrolled(double offset, double contentHeight)
{
    if (!m_tab || m_restoring || contentHeight <= 1) {
        return;
    }
    m_tab->OnScrolled(offset);
}

void TabViewport::restored()
{
    SetRestoring(false);
}

void TabViewport::zoomAt(bool zoomIn, double y)
{
    if (m_tab) {
        m_tab->ZoomAt(zoomIn, y);
    }
}

void TabViewport::turnPage(int delta)
{
    if (m_tab) {
        m_tab->GoToPage(m_tab->CurrentPage() + delta);
    }
}

void TabViewport::ReportViewport()
{
    // Before the first layout the view has no size yet; the tab keeps fitting to the last one it knew.
    if (m_tab && m_width > 0) {
        m_tab->SetViewport(m_width, m_height);
    }
}

void TabViewport::ApplyScaling()
{
    // With the tolerance of 0.01, a tab at 1.25 ignores a report of 1.255 but takes 1.5.
    if (m_tab && m_renderScaling > 0 && std::abs(m_tab->RenderScaling() - m_renderScaling) > ScalingTolerance) {
        m_tab->SetRenderScaling(m_renderScaling);
    }
}

void TabViewport::SetRestoring(bool value)
{
    if (m_restoring != value) {
        m_restoring = value;
        Q_EMIT RestoringChanged();
    }
}

} // namespace lumivelle::reader
