#pragma once

#include <QByteArray>

namespace vellix::testing {

// A document of the given number of pages; every page shows a line of text ("Page N") and its own
// copy of the same photographic-looking RGB picture of side x side pixels, stored unfiltered and
// drawn as a square of drawn points with its lower-left corner at (72, 600). Objects: 1 catalog,
// 2 pages, 3 font, then page, content and picture of page i at 4 + 3i, 5 + 3i and 6 + 3i.
[[nodiscard]] QByteArray PicturePdf(int pages, int side, double drawn = 100);

} // namespace vellix::testing
