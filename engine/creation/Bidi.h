#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// The Unicode bidirectional algorithm, through ICU. Keeps no state: calls on different threads do not
// interfere.
namespace quorin::pdfengine::creation::Bidi {

// The resolved embedding level of every UTF-16 unit of one paragraph whose base direction is given (odd
// levels run right to left). Text without any right-to-left character in a left-to-right paragraph is all
// level 0 without consulting ICU.
[[nodiscard]] std::vector<std::uint8_t> Levels(const QString &paragraph, bool rightToLeft);

// The visual order of items of one line given their levels: entry i is the logical index of the item shown
// at position i from the left.
[[nodiscard]] std::vector<int> VisualOrder(const std::vector<std::uint8_t> &levels);

} // namespace quorin::pdfengine::creation::Bidi
