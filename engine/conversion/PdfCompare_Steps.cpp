#include "engine/conversion/PdfCompare_p.h"

#include "engine/conversion/PdfCompare.h"
#include "platform/core/Formatting.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quorin::pdfengine::conversion::PdfCompareSteps {

namespace {

// The middles of the two lists after the common prefix and suffix: a[Start, Start + N) against
// b[Start, Start + M).
struct Middles {
    int Start = 0;
    int N = 0;
    int M = 0;
};

Middles CutCommonEnds(const std::vector<QString> &a, const std::vector<QString> &b)
{
    const int sizeA = static_cast<int>(a.size());
    const int sizeB = static_cast<int>(b.size());
    int start = 0;
    while (start < sizeA && start < sizeB && a[start] == b[start]) {
        ++start;
    }
    int endA = sizeA;
    int endB = sizeB;
    while (endA > start && endB > start && a[endA - 1] == b[endB - 1]) {
        --endA;
        --endB;
    }
    return {start, endA - start, endB - start};
}

// The indexes of one middle whose texts the other middle does not hold at all.
std::vector<int> Missing(const std::vector<QString> &from, int start, int count, const std::vector<QString> &other,
    int otherStart, int otherCount)
{
    QSet<QString> present;
    present.reserve(otherCount);
    for (int i = otherStart; i < otherStart + otherCount; ++i) {
        present.insert(other[i]);
    }
    std::vector<int> missing;
    for (int i = start; i < start + count; ++i) {
        if (!present.contains(from[i])) {
            missing.push_back(i);
        }
    }
    return missing;
}

// The exact diff of the middles. A common subsequence is never longer than the shorter middle, which
// the cell limit keeps at 5,000 words, so the table holds 16-bit lengths.
WordDiff ExactDiff(const std::vector<QString> &a, const std::vector<QString> &b, const Middles &mid)
{
    const auto n = static_cast<size_t>(mid.N);
    const auto m = static_cast<size_t>(mid.M);
    const size_t stride = m + 1;
    std::vector<std::uint16_t> lengths((n + 1) * stride, 0);
    const auto at = [&](size_t j, size_t c) -> std::uint16_t & { return lengths[j * stride + c]; };
    const auto same = [&](size_t j, size_t c) {
        return a[static_cast<size_t>(mid.Start) + j] == b[static_cast<size_t>(mid.Start) + c];
    };
    for (size_t j = n; j-- > 0;) {
        for (size_t c = m; c-- > 0;) {
            at(j, c)
                = same(j, c) ? static_cast<std::uint16_t>(at(j + 1, c + 1) + 1) : std::max(at(j + 1, c), at(j, c + 1));
        }
    }
    WordDiff diff;
    size_t j = 0;
    size_t c = 0;
    while (j < n && c < m) {
        if (same(j, c)) {
            ++j;
            ++c;
        } else if (at(j + 1, c) < at(j, c + 1)) {
            diff.Added.push_back(mid.Start + static_cast<int>(c++));
        } else {
            diff.Removed.push_back(mid.Start + static_cast<int>(j++)); // a tie removes first
        }
    }
    for (; j < n; ++j) {
        diff.Removed.push_back(mid.Start + static_cast<int>(j));
    }
    for (; c < m; ++c) {
        diff.Added.push_back(mid.Start + static_cast<int>(c));
    }
    return diff;
}

} // namespace

WordDiff Diff(const std::vector<QString> &a, const std::vector<QString> &b)
{
    const Middles mid = CutCommonEnds(a, b);
    if (qint64(mid.N) * mid.M > PdfCompare::MaxDiffCells) {
        return {Missing(a, mid.Start, mid.N, b, mid.Start, mid.M), Missing(b, mid.Start, mid.M, a, mid.Start, mid.N)};
    }
    return ExactDiff(a, b, mid);
}

std::vector<CellRect> MergeCells(const std::vector<bool> &marked, int columns, int rows)
{
    std::vector<CellRect> rects;
    for (int y = 0; y < rows; ++y) {
        int x = 0;
        while (x < columns) {
            if (!marked[static_cast<size_t>(y) * columns + x]) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < columns && marked[static_cast<size_t>(y) * columns + x]) {
                ++x;
            }
            const int end = x;
            const auto joins = std::find_if(rects.begin(), rects.end(),
                [&](const CellRect &r) { return r.Y1 == y && r.X0 <= end && start <= r.X1; });
            if (joins == rects.end()) {
                rects.push_back({start, y, end, y + 1});
            } else {
                // Its last row is now this one, so a later run of the same row cannot join it as well.
                joins->X0 = std::min(joins->X0, start);
                joins->X1 = std::max(joins->X1, end);
                joins->Y1 = y + 1;
            }
        }
    }
    return rects;
}

PdfBox Box(const PdfRect &rect)
{
    const auto round = [](double value) { return std::fabs(value) >= 1e16 ? value : core::RoundHalfToEven(value, 2); };
    return {round(rect.Left), round(rect.Bottom), round(rect.Right), round(rect.Top)};
}

bool Covers(const PdfBox &p, const PdfBox &q)
{
    return p[0] <= q[2] && q[0] <= p[2] && p[1] <= q[3] && q[1] <= p[3];
}

} // namespace quorin::pdfengine::conversion::PdfCompareSteps
