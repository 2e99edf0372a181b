#pragma once

#include <QString>

#include <vector>

namespace quorin::pdfengine {

// The page-range text users type in dialogs: pieces separated by ',' or ';', each a one-based page
// ("5") or an inclusive range ("1-3", "7-", "-3", "-"; '-' or the en dash '–'). White space is allowed
// around numbers and dashes, never inside a number.
namespace PdfPageRange {

// Fills indices with the zero-based pages, ascending and without repeats, and returns true when the
// whole text is valid for pageCount pages and names at least one page. On false, indices is empty:
// nothing is clipped, a single bad piece fails the whole text.
[[nodiscard]] bool TryParse(const QString &text, int pageCount, std::vector<int> &indices);

} // namespace PdfPageRange

} // namespace quorin::pdfengine
