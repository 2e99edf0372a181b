#include "engine/worker/IRemotePdfDocument.h"

#include "engine/worker/PageImage.h"

namespace quorin::pdfengine::worker {

QCoro::Task<QImage> IRemotePdfDocument::RenderImageAsync(
    int page, int width, int height, int quarterTurns, std::stop_token stop)
{
    QByteArray pixels = co_await RenderAsync(page, width, height, quarterTurns, std::move(stop));
    co_return PageImage::FromBgra(std::move(pixels), width, height);
}

} // namespace quorin::pdfengine::worker
