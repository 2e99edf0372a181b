/*
 * Plays the receiving side of a print job: it turns page numbers into render requests, then checks
 * and counts the images handed back.
 */
#include "tests/app/kit/RenderedJob.h"

#include <QImage>

#include <gtest/gtest.h>

namespace vellix::testing {

QCoro::Task<> RenderJobPages(lumivelle::printing::PagesRenderer render, std::vector<int> pages,
    std::function<void(int)> sent, std::stop_token stop)
{
    std::vector<quorin::pdfengine::worker::PdfPageRender> asked;
    for (const int page : pages) {
        asked.push_back({page, 10, 13, 0});
    }
    int count = 0;
    // The captured references stay valid because this coroutine's frame lives until the co_await
    // below finishes.
    const auto take = [&count, &sent](std::size_t, QImage image, std::stop_token) -> QCoro::Task<> {
        EXPECT_EQ(image.size(), QSize(10, 13));
        sent(++count);
        co_return;
    };
    co_await render(std::move(asked), take, std::move(stop));
}

} // namespace vellix::testing
