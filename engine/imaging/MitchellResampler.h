#pragma once

#include <QImage>
#include <QSize>

namespace quorin::pdfengine::imaging {

// Resizes pictures with the Mitchell-Netravali cubic filter (B = C = 1/3), which keeps edges crisp
// without visible ringing. When shrinking, the filter is widened by the reduction factor so that every
// source pixel contributes and fine patterns do not alias.
namespace MitchellResampler {

// The picture at the new size, in 32-bit ARGB (B, G, R, A in memory); each channel is filtered on its
// own, so an opaque picture stays opaque. A null picture or an empty size gives a null picture.
[[nodiscard]] QImage Resize(const QImage &source, QSize size);

// The filter's weight at distance x (in source pixels at scale 1): non-zero for |x| < 2.
[[nodiscard]] double Kernel(double x) noexcept;

} // namespace MitchellResampler

} // namespace quorin::pdfengine::imaging
