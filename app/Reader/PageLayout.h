#pragma once

#include "engine/PdfPageSize.h"

#include <QSizeF>

#include <vector>

namespace lumivelle::reader {

// The column of pages of a tab: every page one under the other in device-independent pixels (DIP),
// centred between side paddings. Tops are kept in one array so that the page at a scroll offset is a
// binary search.
class PageLayout
{
public:
    static constexpr double TopPadding = 18; // above the first page and, again, below the column
    static constexpr double PageGap = 14; // between two pages and after the last one
    static constexpr double SidePadding = 24;

    // One DIP is 1/96 inch, one point 1/72.
    static constexpr double DipPerPoint = 96.0 / 72.0;

    // Lays out pages of the given displayed sizes (points, the view's rotation applied) at a zoom. Each
    // page's DIP size is rounded to whole DIP, halves to even.
    void Build(const std::vector<quorin::pdfengine::PdfPageSize> &displayed, double zoom);

    [[nodiscard]] int Count() const { return static_cast<int>(m_sizes.size()); }
    [[nodiscard]] QSizeF PageSize(int index) const { return m_sizes.at(static_cast<std::size_t>(index)); }
    // The top of a page, the index clamped to the document; TopPadding without pages.
    [[nodiscard]] double OffsetOf(int index) const;
    // The last page whose top lies at or above offset (the first page above the first top); 0 without
    // pages.
    [[nodiscard]] int PageAt(double offset) const;
    [[nodiscard]] double ExtentWidth() const { return m_extentWidth; }
    [[nodiscard]] double ExtentHeight() const { return m_extentHeight; }

private:
    std::vector<QSizeF> m_sizes;
    std::vector<double> m_offsets; // the top of every page, then the end of the column
    double m_extentWidth = 0;
    double m_extentHeight = 0;
};

} // namespace lumivelle::reader
