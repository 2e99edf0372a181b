#pragma once

#include "engine/conversion/PdfComparison.h"

#include <stop_token>

namespace quorin::pdfengine {
class PdfDocument;
}

namespace quorin::pdfengine::conversion {

// Compares two open documents page by page: the words removed and added on each page (a word diff
// of the page layouts), the areas whose look changed under no changed word (a pixel comparison at
// low resolution), and pages whose size changed. A page turned from its counterpart is named as turned
// and otherwise compared as it lies: its words in the reading order of the page's own space, its size
// in that space, and its look with the first page turned the same way (edges allowed to shift by two
// pixels, as drawing in another orientation shifts them).
namespace PdfCompare {

inline constexpr int MaxPagePositions = 5000;
inline constexpr int MaxWords = 6000; // words of a page taken into the diff
inline constexpr double Dpi = 50; // of the pixel comparison: one pixel is 1.44 pt
inline constexpr double SizeTolerance = 1; // points, in width and in height
inline constexpr int PixelThreshold = 96; // summed blue, green and red difference a pixel may have
inline constexpr int CellSize = 8; // pixels per side of a marked cell
// Above this product of the two differing middles, the word diff compares sets of words instead of
// building its table (about 50 MB at the limit).
inline constexpr qint64 MaxDiffCells = 25000000;

// a is the first document, b the second; neither is changed. Engine failures (layout, size,
// rendering) pass through and no partial result is kept. OperationCanceledException when stop is
// requested before a page position.
[[nodiscard]] PdfComparison Compare(const PdfDocument &a, const PdfDocument &b, std::stop_token stop = {});

} // namespace PdfCompare

} // namespace quorin::pdfengine::conversion
