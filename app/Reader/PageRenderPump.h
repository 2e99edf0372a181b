#pragma once

#include <QImage>
#include <QObject>
#include <QSize>

#include <QCoro/QCoroTask>

#include <vector>

namespace lumivelle::reader {

class PdfPageViewModel;
class PdfTabViewModel;

// Turns the pages a tab's view shows into images through the document worker. The view reports which
// page and thumbnail containers are live; the pump renders those only, one request at a time, the page
// nearest the current page first and pages before thumbnails (at start-up, thumbnails only once the first
// page is on screen), and skips a page whose image is close
// enough to the wanted size. Each page image it keeps is charged to the shared page image budget, which
// drops images of pages off screen, least recently seen first, across every tab. While the tab is hidden
// the pump renders no pages and keeps no page images; thumbnails stay.
//
// A child of its tab, on the UI thread. A render in flight when the tab is disposed or destroyed is
// dropped on arrival.
class PageRenderPump : public QObject
{
    Q_OBJECT

public:
    explicit PageRenderPump(PdfTabViewModel &tab);

    void PageRealized(PdfPageViewModel *page);
    void PageUnrealized(PdfPageViewModel *page);
    void ThumbnailRealized(PdfPageViewModel *page);
    // The page's thumbnail left the list: its picture is released.
    void ThumbnailUnrealized(PdfPageViewModel *page);
    // After a zoom change or rotation, or when the tab is shown again: the live pages whose image no
    // longer fits (or is gone) are rendered again. Nothing while the tab is hidden.
    void RequeueVisible();
    // The tab was hidden: page renders stop and every page image goes; the thumbnails in the list stay. Showing the tab
    // again calls RequeueVisible.
    void Hide();
    // After a rotation: every thumbnail is dropped, and the live ones are rendered again.
    void RequeueThumbnails();

    // The pixel size a page is rendered at for the tab's zoom and scaling, capped.
    [[nodiscard]] QSize TargetPixels(const PdfPageViewModel &page) const;
    [[nodiscard]] bool NeedsRender(const PdfPageViewModel &page) const;

private:
    void Start();
    // Starts the pump again once the start's first screen is shown.
    void WaitForFirstScreen();
    [[nodiscard]] PdfPageViewModel *TakeNearest(std::vector<PdfPageViewModel *> &pending, bool thumbnails);
    [[nodiscard]] QCoro::Task<> PumpAsync();
    [[nodiscard]] QCoro::Task<> RenderPageAsync(PdfPageViewModel *page);
    [[nodiscard]] QCoro::Task<> RenderThumbnailAsync(PdfPageViewModel *page);
    // The page's image, or a null image after a failure that was reported.
    [[nodiscard]] QCoro::Task<QImage> RenderBitmapAsync(PdfPageViewModel *page, QSize pixels, int turns);

    PdfTabViewModel &m_tab;
    std::vector<PdfPageViewModel *> m_pending; // pages of the tab, each at most once
    std::vector<PdfPageViewModel *> m_pendingThumbs; // likewise
    bool m_rendering = false;
    bool m_waitingForFirstScreen = false;
};

} // namespace lumivelle::reader
