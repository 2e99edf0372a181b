#pragma once

#include <QImage>

namespace quorin::pdfengine::imaging {

// Resizes pictures with the Mitchell-Netravali cubic filter (B = C = 1/3), separably: rows first,
// then columns. When shrinking, the filter is widened by the reduction factor so that every source
// pixel contributes (no aliasing). Colours are filtered premultiplied by alpha, so transparent pixels
// lend no colour to their neighbours. A tall picture is made in bands of rows at once, on Qt's global
// thread pool's threads; the result is the same bytes whichever bands make it.
namespace MitchellResampler {

// The image at width x height (each at least 1) as QImage::Format_ARGB32; a null image for a null
// source or a size below 1.
[[nodiscard]] QImage Resize(const QImage &source, int width, int height);

// The filter's weight at distance x (in filter units); zero from distance 2 on.
[[nodiscard]] double Kernel(double x);

} // namespace MitchellResampler

} // namespace quorin::pdfengine::imaging
