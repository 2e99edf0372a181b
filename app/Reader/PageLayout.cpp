/*
 * Turns page sizes into a column of page rectangles, stored by Build and read by OffsetOf and
 * PageAt until the next Build replaces them.
 */
#include "app/Reader/PageLayout.h"

#include "platform/core/Formatting.h"

#include <algorithm>

namespace lumivelle::reader {

using quorin::core::RoundHalfToEven;

void PageLayout::Build(const std::vector<quorin::pdfengine::PdfPageSize> &displayed, double zoom)
{
    m_sizes.clear();
    m_offsets.clear();
    m_sizes.reserve(displayed.size());
    m_offsets.reserve(displayed.size() + 1);
    double top = TopPadding;
    double widest = 0;
    for (const auto &size : displayed) {
        // At zoom 1 a page of 612 by 792 points becomes 816 by 1056 DIP; as first page its top is
        // 18 and the next top is 18 + 1056 + 14 = 1088.
        const QSizeF page(RoundHalfToEven(size.Width * 96 / 72 * zoom), RoundHalfToEven(size.Height * 96 / 72 * zoom));
        m_sizes.push_back(page);
        m_offsets.push_back(top);
        top += page.height() + PageGap;
        widest = std::max(widest, page.width());
    }
    m_offsets.push_back(top);
    m_extentHeight = top + TopPadding;
    m_extentWidth = widest + 2 * SidePadding;
}

double PageLayout::OffsetOf(int index) const
{
    if (m_sizes.empty()) {
        return TopPadding;
    }
    return m_offsets[static_cast<std::size_t>(std::clamp(index, 0, Count() - 1))];
}

int PageLayout::PageAt(double offset) const
{
    if (m_sizes.empty()) {
        return 0;
    }
    // Leaves out the closing entry, the end of the column: with it, an offset below the last page
    // would give Count(), which is no page.
    const auto pageTops = m_offsets.begin() + Count();
    const auto after = std::upper_bound(m_offsets.begin(), pageTops, offset);
    return std::max(0, static_cast<int>(after - m_offsets.begin()) - 1);
}

} // namespace lumivelle::reader
