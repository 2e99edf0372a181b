#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

namespace quorin::pdfengine::creation::FontSubset {

// HarfBuzz's subset flags: keep every glyph at its id in the full font, and drop hinting.
constexpr unsigned NoHinting = 1;
constexpr unsigned RetainGids = 2;

// Reduces a font file (for a collection: the face at `collectionIndex`) to the given glyphs and characters,
// glyph 0 always included, keeping glyph ids so that ids found by shaping with the full font stay valid.
// Returns the single-face subset font, or nothing when HarfBuzz cannot read or subset the font; never throws
// for the font's content. Keeps no state: calls on different threads do not interfere.
[[nodiscard]] std::optional<QByteArray> Subset(const QByteArray &fontFile, int collectionIndex,
                                               const std::vector<std::uint32_t> &glyphs,
                                               const std::vector<char32_t> &codepoints);

} // namespace quorin::pdfengine::creation::FontSubset
