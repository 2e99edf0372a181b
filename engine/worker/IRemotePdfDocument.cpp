/*
 * Default forms of the document requests, each built on simpler virtual ones: images on
 * RenderAsync, whole text on GetTextAsync, both search variants on SearchAsync.
 */
#include "engine/worker/IRemotePdfDocument.h"

#include "engine/worker/PageImage.h"

namespace quorin::pdfengine::worker {

QCoro::Task<QImage> IRemotePdfDocument::RenderImageAsync(
    int page, int width, int height, int quarterTurns, std::stop_token stop)
{
    QByteArray pixels = co_await RenderAsync(page, width, height, quarterTurns, std::move(stop));
    // Throws ArgumentException unless the pixels are exactly width x height x 4 bytes.
    co_return PageImage::FromBgra(std::move(pixels), width, height);
}

QCoro::Task<std::vector<QString>> IRemotePdfDocument::GetDocumentTextAsync(std::stop_token stop)
{
    std::vector<QString> pages;
    const int count = PageCount();
    pages.reserve(static_cast<std::size_t>(count));
    for (int page = 0; page < count; ++page) {
        // Each page gets its own copy of stop, as the token is needed again for the next one.
        pages.push_back(co_await GetTextAsync(page, stop));
    }
    co_return pages;
}

QCoro::Task<PdfSearchResult> IRemotePdfDocument::SearchProgressivelyAsync(
    QString query, bool matchCase, SearchProgress, std::stop_token stop)
{
    co_return co_await SearchAsync(std::move(query), matchCase, std::move(stop));
}

QCoro::Task<PdfSearchResult> IRemotePdfDocument::SearchPagesAsync(
    QString query, bool matchCase, PdfSearchPages pages, std::stop_token stop)
{
    PdfSearchResult found = co_await SearchAsync(std::move(query), matchCase, std::move(stop));
    // Filtered only after the whole document was searched. First 2 and Last 4 keep pages 2 to 4; a
    // negative Last keeps everything from First on.
    std::erase_if(found.Hits, [&pages](const PdfSearchHit &hit) {
        return hit.Page < pages.First || (pages.Last >= 0 && hit.Page > pages.Last);
    });
    co_return found;
}

QCoro::Task<> IRemotePdfDocument::DisposeAllAsync(std::vector<std::shared_ptr<IRemotePdfDocument>> documents)
{
    // The vector is taken by value, so the documents stay alive while each is awaited.
    for (const std::shared_ptr<IRemotePdfDocument> &document : documents) {
        co_await document->DisposeAsync();
    }
}

} // namespace quorin::pdfengine::worker
