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
// nearest the current page first and pages before thumbnails, and skips a page whose image is close
// enough to the wanted size. It keeps at most MaxCachedImages page images, dropping those of pages off
// screen least recently used first; images of pages on screen are never dropped.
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
    void ThumbnailUnrealized(PdfPageViewModel *page);
    // After a zoom change or rotation: the live pages whose image no longer fits are rendered again.
    void RequeueVisible();
    // After a rotation: every thumbnail is dropped, and the live ones are rendered again.
    void RequeueThumbnails();

    // The pixel size a page is rendered at for the tab's zoom and scaling, capped.
    [[nodiscard]] QSize TargetPixels(const PdfPageViewModel &page) const;
    [[nodiscard]] bool NeedsRender(const PdfPageViewModel &page) const;

private:
    void Start();
    void Stamp(PdfPageViewModel &page);
    [[nodiscard]] PdfPageViewModel *TakeNearest(std::vector<PdfPageViewModel *> &pending, bool thumbnails);
    [[nodiscard]] QCoro::Task<> PumpAsync();
    [[nodiscard]] QCoro::Task<> RenderPageAsync(PdfPageViewModel *page);
    [[nodiscard]] QCoro::Task<> RenderThumbnailAsync(PdfPageViewModel *page);
    // The page's image, or a null image after a failure that was reported.
    [[nodiscard]] QCoro::Task<QImage> RenderBitmapAsync(PdfPageViewModel *page, QSize pixels, int turns);
    void TrimCache();

    PdfTabViewModel &m_tab;
    std::vector<PdfPageViewModel *> m_pending; // pages of the tab, each at most once
    std::vector<PdfPageViewModel *> m_pendingThumbs; // likewise
    bool m_rendering = false;
    qint64 m_clock = 0;
};

} // namespace lumivelle::reader
