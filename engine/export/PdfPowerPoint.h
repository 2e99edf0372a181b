#pragma once

#include <cstdint>
#include <stop_token>
#include <vector>

class QIODevice;

namespace quorin::pdfengine {
class PdfDocument;
}

namespace quorin::pdfengine::conversion::PdfPowerPoint {

// The slide sizes PowerPoint opens: 1 to 56 inches a side.
inline constexpr std::int64_t MinSlideEmu = 914400;
inline constexpr std::int64_t MaxSlideEmu = 51206400;

struct SlideSize {
    std::int64_t Cx = 0;
    std::int64_t Cy = 0;

    [[nodiscard]] bool operator==(const SlideSize &other) const = default;
};

// The slide size of a first page of cx x cy EMU: the page's own size, scaled keeping its shape into the
// range PowerPoint opens; a page too narrow for that range at its length is widened to the least width.
[[nodiscard]] SlideSize FitSlide(std::int64_t cx, std::int64_t cy);

// Writes pages (at least one, zero-based, in slide order) as a presentation of one picture a slide,
// rendered at dpi and centred on slides of the first page's size. Throws OperationCanceledException
// before a page when cancellation is requested.
void Write(const PdfDocument &document, const std::vector<int> &pages, int dpi, QIODevice &output,
    std::stop_token cancellation = {});

} // namespace quorin::pdfengine::conversion::PdfPowerPoint
