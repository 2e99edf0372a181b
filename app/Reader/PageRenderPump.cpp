#include "app/Reader/PageRenderPump.h"

#include "app/Reader/PageImageBudget.h"
#include "app/Reader/PageRendering.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "engine/PdfException.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfWorkerConnection.h"
#include "platform/core/Errors.h"
#include "platform/localization/Localizer.h"
#include "ui/SafetyNet.h"
#include "ui/hosting/FirstScreen.h"

#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

namespace lumivelle::reader {

using quorin::pdfengine::PdfException;
using quorin::pdfengine::worker::PdfWorkerException;

namespace {

void Remove(std::vector<PdfPageViewModel *> &pending, const PdfPageViewModel *page)
{
    std::erase(pending, page);
}

void Add(std::vector<PdfPageViewModel *> &pending, PdfPageViewModel *page)
{
    if (std::find(pending.begin(), pending.end(), page) == pending.end()) {
        pending.push_back(page);
    }
}

} // namespace

PageRenderPump::PageRenderPump(PdfTabViewModel &tab)
    : QObject(&tab)
    , m_tab(tab)
{ }

void PageRenderPump::PageRealized(PdfPageViewModel *page)
{
    page->SetIsRealized(true);
    PageImageBudget::Shared().Seen(*page);
    if (m_tab.IsShown() && NeedsRender(*page)) {
        Add(m_pending, page);
        Start();
    }
}

void PageRenderPump::PageUnrealized(PdfPageViewModel *page)
{
    // Seen until now: the budget keeps it before pages that left the screen earlier.
    PageImageBudget::Shared().Seen(*page);
    page->SetIsRealized(false);
    Remove(m_pending, page);
}

void PageRenderPump::ThumbnailRealized(PdfPageViewModel *page)
{
    page->SetIsThumbnailRealized(true);
    if (!page->HasThumbnail()) {
        Add(m_pendingThumbs, page);
        Start();
    }
}

void PageRenderPump::ThumbnailUnrealized(PdfPageViewModel *page)
{
    page->SetIsThumbnailRealized(false);
    Remove(m_pendingThumbs, page);
    // A thumbnail scrolled out of the list goes: scrolled end to end, a long document would otherwise
    // keep one for every page, and several such tabs hundreds of megabytes. It is rendered again, small
    // and quickly, when its page comes back into the list.
    page->ReleaseThumbnail();
}

void PageRenderPump::RequeueVisible()
{
    if (!m_tab.IsShown()) {
        return; // rendered when shown again
    }
    for (PdfPageViewModel *page : m_tab.Pages()) {
        if (page->IsRealized() && NeedsRender(*page)) {
            Add(m_pending, page);
        }
    }
    Start();
}

void PageRenderPump::Hide()
{
    m_pending.clear();
    PageImageBudget::Shared().ReleaseGroup(&m_tab);
}

void PageRenderPump::RequeueThumbnails()
{
    for (PdfPageViewModel *page : m_tab.Pages()) {
        page->RaiseThumbnailSize();
        page->ReleaseThumbnail();
        if (page->IsThumbnailRealized()) {
            Add(m_pendingThumbs, page);
        }
    }
    Start();
}

QSize PageRenderPump::TargetPixels(const PdfPageViewModel &page) const
{
    const double scaling = m_tab.RenderScaling();
    return PageRendering::Capped(
        {PageRendering::DevicePixels(page.Width(), scaling), PageRendering::DevicePixels(page.Height(), scaling)});
}

bool PageRenderPump::NeedsRender(const PdfPageViewModel &page) const
{
    // The width wanted before the cap: a capped image stays narrower, so such a page renders again
    // whenever it is queued, which keeps it as sharp as the cap allows after every zoom.
    const int target = PageRendering::DevicePixels(page.Width(), m_tab.RenderScaling());
    return PageRendering::NeedsRender(page.ImagePixelWidth(), page.ImageTurns(), target, m_tab.Rotation());
}

void PageRenderPump::Start()
{
    if (m_rendering || m_tab.IsDisposed()) {
        return;
    }
    quorin::ui::StartAndReport(PumpAsync(), QStringLiteral("Rendering the pages of %1").arg(m_tab.FileName()));
}

PdfPageViewModel *PageRenderPump::TakeNearest(std::vector<PdfPageViewModel *> &pending, bool thumbnails)
{
    const int current = m_tab.CurrentPage() - 1;
    auto best = pending.end();
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        const bool live = thumbnails ? (*it)->IsThumbnailRealized() : (*it)->IsRealized();
        if (live
            && (best == pending.end() || std::abs((*it)->Index() - current) < std::abs((*best)->Index() - current))) {
            best = it;
        }
    }
    if (best == pending.end()) {
        pending.clear(); // what is left is no longer on screen
        return nullptr;
    }
    PdfPageViewModel *page = *best;
    pending.erase(best);
    return page;
}

QCoro::Task<> PageRenderPump::PumpAsync()
{
    if (m_rendering || m_tab.IsDisposed()) {
        co_return;
    }
    m_rendering = true;
    QPointer<PageRenderPump> self(this);
    const auto stopped = qScopeGuard([self] {
        if (self) {
            self->m_rendering = false;
        }
    });
    // The current page is read again for every pick, so scrolling during a render moves the next pick
    // to the new neighbourhood.
    while (self && !m_tab.IsDisposed()) {
        if (PdfPageViewModel *page = TakeNearest(m_pending, false)) {
            if (NeedsRender(*page)) {
                co_await RenderPageAsync(page);
            }
        } else if (!m_pendingThumbs.empty() && !quorin::ui::hosting::FirstScreen::IsShown()) {
            // At start-up the thumbnails wait until the first page is on screen: the worker serves one
            // request at a time, and every thumbnail before the page would hold the page back.
            WaitForFirstScreen();
            break;
        } else if (PdfPageViewModel *thumb = TakeNearest(m_pendingThumbs, true)) {
            if (!thumb->HasThumbnail()) {
                co_await RenderThumbnailAsync(thumb);
            }
        } else {
            break;
        }
    }
}

void PageRenderPump::WaitForFirstScreen()
{
    if (std::exchange(m_waitingForFirstScreen, true)) {
        return;
    }
    quorin::ui::hosting::FirstScreen::AfterShown(QStringLiteral("rendering thumbnails"), [self = QPointer(this)] {
        if (self) {
            self->m_waitingForFirstScreen = false;
            self->Start();
        }
    });
}

QCoro::Task<> PageRenderPump::RenderPageAsync(PdfPageViewModel *page)
{
    QPointer<PageRenderPump> self(this);
    const QSize pixels = TargetPixels(*page);
    const int turns = m_tab.Rotation();
    QImage image = co_await RenderBitmapAsync(page, pixels, turns);
    if (!self || image.isNull() || m_tab.IsDisposed() || !m_tab.IsShown()) {
        co_return;
    }
    const qint64 bytes = image.sizeInBytes();
    page->SetImage(std::move(image), turns);
    PageImageBudget::Shared().Charge(*page, &m_tab, bytes);
}

QCoro::Task<> PageRenderPump::RenderThumbnailAsync(PdfPageViewModel *page)
{
    QPointer<PageRenderPump> self(this);
    const double scaling = m_tab.RenderScaling();
    const QSize pixels(PageRendering::DevicePixels(PdfPageViewModel::ThumbnailWidth, scaling),
        PageRendering::DevicePixels(page->ThumbnailHeight(), scaling));
    QImage image = co_await RenderBitmapAsync(page, pixels, m_tab.Rotation());
    if (!self || image.isNull() || m_tab.IsDisposed() || !page->IsThumbnailRealized()) {
        co_return;
    }
    page->SetThumbnail(std::move(image));
}

QCoro::Task<QImage> PageRenderPump::RenderBitmapAsync(PdfPageViewModel *page, QSize pixels, int turns)
{
    QPointer<PageRenderPump> self(this);
    const int number = page->Number();
    // Held here as well, so that the document outlives the request even when the tab goes first.
    const auto document = m_tab.SharedDocument();
    QString failure;
    try {
        co_return co_await document->RenderImageAsync(page->Index(), pixels.width(), pixels.height(), turns);
    } catch (const PdfException &error) {
        failure = error.Message();
    } catch (const PdfWorkerException &error) {
        failure = error.Message();
    } catch (const quorin::core::ObjectDisposedException &) {
        co_return QImage(); // the document was closed under the render: nothing to tell
    }
    if (self && !m_tab.IsDisposed()) {
        m_tab.ReportFailure(
            quorin::localization::Localizer::Current().Format(QStringLiteral("pdf.error.render"), {number}), failure);
    }
    co_return QImage();
}

} // namespace lumivelle::reader
