#pragma once

#include <QByteArray>

#include <stop_token>

namespace quorin::pdfengine {

class PdfDocument;

// What a compression did to the pictures: the same window around the largest picture of the first
// pages, cut from renders of the uncompressed and the compressed document.
struct PdfQualityPreview {
    static constexpr double Zoom = 3.0; // pixels per point
    static constexpr int MaxPagesSearched = 60;
    static constexpr double MaxPixels = 24000000; // largest render, width x height
    static constexpr double MinPictureArea = 36.0 * 36.0; // square points

    bool HasPicture = false; // false: no picture qualified, the rest keeps its defaults
    int Page = 0;
    QByteArray Before; // PNG
    QByteArray After; // PNG

    // Throws OperationCanceledException when stop is requested between pages; render failures pass
    // through.
    [[nodiscard]] static PdfQualityPreview Create(const PdfDocument &original, const PdfDocument &compressed,
        int width = 300, int height = 210, std::stop_token stop = {});

    // PNG of the window at (x, y) of a top-down BGRA image of w x h pixels, at most width x height and
    // clipped at the image's right and bottom edges.
    [[nodiscard]] static QByteArray Crop(const QByteArray &bgra, int w, int h, int x, int y, int width, int height);
};

} // namespace quorin::pdfengine
