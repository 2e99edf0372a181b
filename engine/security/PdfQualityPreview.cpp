/*
 * Shows the effect of a compression by cutting the same window out of renders of two documents.
 * Create picks the largest picture on the searched pages of the original, PlaceWindow turns its
 * bounds into a render size and a window position, and Crop cuts that window from each render and
 * encodes it as PNG. Size and position come from the original alone and serve both documents, so
 * the two pictures line up.
 */
#include "engine/security/PdfQualityPreview.h"

#include "engine/PdfDocument.h"
#include "engine/PdfRect.h"
#include "engine/content/PdfContentObject.h"
#include "engine/imaging/ImageCodec.h"
#include "platform/core/Errors.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quorin::pdfengine {

namespace {

// Page stays -1 when nothing was found. As Area starts at 0 and only a larger one replaces it, a
// picture without area is never chosen.
struct BestPicture {
    int Page = -1;
    PdfRect Bounds;
    double Area = 0;
};

BestPicture FindLargestPicture(const PdfDocument &document, std::stop_token stop)
{
    BestPicture best;
    const int pages = std::min(document.PageCount(), PdfQualityPreview::MaxPagesSearched);
    for (int page = 0; page < pages; ++page) {
        if (stop.stop_requested()) {
            throw core::OperationCanceledException();
        }
        for (const PdfContentObject &object : document.GetContentObjects(page)) {
            if (object.Kind != QStringLiteral("image")) {
                continue;
            }
            const PdfRect bounds {
                .Left = object.Left, .Bottom = object.Bottom, .Right = object.Right, .Top = object.Top};
            // Strictly larger: the first of equally large pictures wins.
            if (const double area = bounds.Width() * bounds.Height(); area > best.Area) {
                best = {.Page = page, .Bounds = bounds, .Area = area};
            }
        }
    }
    return best;
}

// Where the preview window lies in a render of the page, and the render's size.
struct Window {
    int RenderWidth = 0;
    int RenderHeight = 0;
    int X = 0;
    int Y = 0;
};

Window PlaceWindow(const PdfPageGeometry &geometry, const PdfRect &picture, int width, int height)
{
    // An odd number of turns swaps the page's width and height on display.
    const bool sideways = geometry.Turns % 2 != 0;
    const double displayWidth = sideways ? geometry.Height : geometry.Width;
    const double displayHeight = sideways ? geometry.Width : geometry.Height;
    const PdfPoint a = geometry.ToDisplay(picture.Left, picture.Bottom);
    const PdfPoint b = geometry.ToDisplay(picture.Right, picture.Top);
    const double centreX = (std::min(a.X, b.X) + std::max(a.X, b.X)) / 2;
    const double centreY = (std::min(a.Y, b.Y) + std::max(a.Y, b.Y)) / 2;

    Window window {.RenderWidth = static_cast<int>(std::ceil(displayWidth * PdfQualityPreview::Zoom)),
        .RenderHeight = static_cast<int>(std::ceil(displayHeight * PdfQualityPreview::Zoom))};
    double scale = PdfQualityPreview::Zoom;
    // The product is taken as double because two large int sides could overflow. A page of 2000 x
    // 2000 points would render at 6000 x 6000, or 36 million pixels; the scale drops to about
    // 2.425 and the render to 4849 x 4849, about 23.5 million. The factor 0.99 leaves a margin
    // below the limit.
    if (static_cast<double>(window.RenderWidth) * window.RenderHeight > PdfQualityPreview::MaxPixels) {
        scale = std::sqrt(PdfQualityPreview::MaxPixels / (displayWidth * displayHeight)) * 0.99;
        window.RenderWidth = static_cast<int>(displayWidth * scale);
        window.RenderHeight = static_cast<int>(displayHeight * scale);
    }
    // Pixel rows run top-down while display y runs bottom-up.
    const double x = std::clamp(centreX * scale - width / 2.0, 0.0, std::max(window.RenderWidth - width, 0) * 1.0);
    const double y = std::clamp(
        (displayHeight - centreY) * scale - height / 2.0, 0.0, std::max(window.RenderHeight - height, 0) * 1.0);
    window.X = static_cast<int>(x);
    window.Y = static_cast<int>(y);
    return window;
}

} // namespace

PdfQualityPreview PdfQualityPreview::Create(
    const PdfDocument &original, const PdfDocument &compressed, int width, int height, std::stop_token stop)
{
    const BestPicture best = FindLargestPicture(original, stop);
    // The compressed document must have the page too, because the same page index is rendered in
    // both.
    if (best.Page < 0 || best.Area < MinPictureArea || best.Page >= compressed.PageCount()) {
        return {};
    }
    const Window window = PlaceWindow(original.GetPageGeometry(best.Page), best.Bounds, width, height);
    const auto cut = [&](const PdfDocument &document) {
        return Crop(document.RenderBgra(best.Page, window.RenderWidth, window.RenderHeight), window.RenderWidth,
            window.RenderHeight, window.X, window.Y, width, height);
    };
    PdfQualityPreview preview;
    preview.HasPicture = true;
    preview.Page = best.Page;
    preview.Before = cut(original);
    preview.After = cut(compressed);
    return preview;
}

QByteArray PdfQualityPreview::Crop(const QByteArray &bgra, int w, int h, int x, int y, int width, int height)
{
    const int outWidth = std::min(w - x, width);
    const int outHeight = std::min(h - y, height);
    // All bounds are checked before the raw copy below. The byte count is computed as qsizetype,
    // since width x height x 4 can exceed an int.
    if (x < 0 || y < 0 || outWidth <= 0 || outHeight <= 0 || bgra.size() < static_cast<qsizetype>(w) * h * 4) {
        throw core::ArgumentOutOfRangeException(
            QStringLiteral("bgra"), QStringLiteral("The window lies outside the image."));
    }
    // Opaque 32-bit pixels are BGRA bytes in memory on the little-endian machines the app runs on.
    QImage image(outWidth, outHeight, QImage::Format_RGB32);
    for (int row = 0; row < outHeight; ++row) {
        // Source rows are w pixels long and the window's rows are shorter, so each is copied on
        // its own. For w = 1785, x = 100 and y = 200 the first row starts at (200 * 1785 + 100) *
        // 4 = 1428400.
        const qsizetype offset = ((static_cast<qsizetype>(y) + row) * w + x) * 4;
        std::memcpy(image.scanLine(row), bgra.constData() + offset, static_cast<std::size_t>(outWidth) * 4);
    }
    return imaging::ImageCodec::EncodePng(image);
}

} // namespace quorin::pdfengine
