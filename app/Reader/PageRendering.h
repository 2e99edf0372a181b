#pragma once

#include "engine/PdfPageSize.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace lumivelle::reader::PageRendering {

// No render may exceed this many pixels, the worker's own limit.
inline constexpr qint64 MaxPixels = 100'000'000;

// Device pixels for a length in DIP: rounded, halves to even, saturated to the 32-bit range, at least 1
// (a length that is not a number gives 1).
[[nodiscard]] int DevicePixels(double dip, double renderScaling);

// Scales a pixel size down, keeping its proportions, when it exceeds MaxPixels; each side stays at
// least 1.
[[nodiscard]] QSize Capped(QSize pixels);

// Whether a page image of imageWidth pixels made for imageTurns must be rendered again for targetWidth
// pixels and the view's rotation: an image within 8 % (at least 2 pixels) of the wanted width is kept
// through small zoom changes. imageTurns is -1 without an image.
[[nodiscard]] bool NeedsRender(int imageWidth, int imageTurns, int targetWidth, int rotation);

// The largest pixel size of a page (points, turned by quarterTurns) that fits into a box, capped.
[[nodiscard]] QSize FittedPixels(quorin::pdfengine::PdfPageSize size, int width, int height, int quarterTurns);

// The worker's pixels (width x height, BGRA premultiplied, packed, top row first) as an image that
// shares the buffer: no pixel is copied, and the image keeps the buffer alive. A buffer of the wrong
// length is an ArgumentException.
[[nodiscard]] QImage ToBitmap(QByteArray pixels, int width, int height);

} // namespace lumivelle::reader::PageRendering
