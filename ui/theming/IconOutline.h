#pragma once

#include <QPainterPath>
#include <QStringView>

namespace quorin::ui::theming::IconOutline {

// The outline that SVG path data describes, as the icon set writes it: absolute commands only (M, L, H,
// V, C, S, A, Z), numbers separated by commas or spaces. The fill follows SVG's default non-zero rule.
// Throws FormatException for any other command or a number that is missing or not a number.
[[nodiscard]] QPainterPath Parse(QStringView pathData);

} // namespace quorin::ui::theming::IconOutline
