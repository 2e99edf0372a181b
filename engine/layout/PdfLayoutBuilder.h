#pragma once

#include "engine/layout/PdfPageLayout.h"

#include <vector>

namespace quorin::pdfengine {

// Turns the characters of one page into words, lines, tables and blocks (paragraphs, headings, tables)
// by geometric rules whose thresholds scale with the font size. Plain data in and out: no PDFium, no
// lock, no state between calls, and no failure for any input (degenerate input gives empty lists, a
// body size of 10 and zero boxes).
namespace PdfLayoutBuilder {

// Lines further apart vertically than this many of their heights' overlap shares are separate lines.
inline constexpr double SameLineOverlap = 0.4;
// A gap wider than this share of the line's median size separates two words.
inline constexpr double WordGap = 0.35;
// A heading is at least this many times the body size and at most MaxHeadingLength characters long.
inline constexpr double HeadingScale = 1.2;
inline constexpr int MaxHeadingLength = 140;
// A table is a run of at least this many aligned lines of two or more cells.
inline constexpr int MinTableRows = 3;
inline constexpr double DefaultSize = 10;

[[nodiscard]] PdfPageLayout Build(int page, double width, double height, const std::vector<PdfLayoutChar> &chars);

} // namespace PdfLayoutBuilder

} // namespace quorin::pdfengine
