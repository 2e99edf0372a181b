#pragma once

// The steps of a comparison that the folder's files and their tests share.

#include "engine/PdfRect.h"
#include "engine/conversion/PdfComparison.h"

#include <QString>

#include <vector>

namespace quorin::pdfengine::conversion::PdfCompareSteps {

// Indexes into the whole word lists (common prefix included), each list in ascending order.
struct WordDiff {
    std::vector<int> Removed;
    std::vector<int> Added;

    [[nodiscard]] bool operator==(const WordDiff &other) const = default;
};

// Compares the texts exactly. The common prefix and suffix are cut first; the middles get an exact
// longest-common-subsequence diff that reports a removal before an addition where both are as long,
// or, when their product passes MaxDiffCells, a set difference that sees no repetition or move.
[[nodiscard]] WordDiff Diff(const std::vector<QString> &a, const std::vector<QString> &b);

// A rectangle of grid cells; x1 and y1 are exclusive.
struct CellRect {
    int X0 = 0;
    int Y0 = 0;
    int X1 = 0;
    int Y1 = 0;

    [[nodiscard]] bool operator==(const CellRect &other) const = default;
};

// Groups the marked cells of a columns x rows grid (row-major, top row first) into rectangles in one
// pass from the top: each run of marked cells in a row grows the first rectangle that ended on the row
// above and overlaps or touches the run (corners included), or starts a new one. Rectangles that meet
// only further down stay apart, so the result may overlap.
[[nodiscard]] std::vector<CellRect> MergeCells(const std::vector<bool> &marked, int columns, int rows);

// A word's rectangle rounded to two decimals, ties to even; magnitudes of 1e16 or more stay as they are.
[[nodiscard]] PdfBox Box(const PdfRect &rect);

// Whether word box p and area q overlap, touching edges included.
[[nodiscard]] bool Covers(const PdfBox &p, const PdfBox &q);

} // namespace quorin::pdfengine::conversion::PdfCompareSteps
