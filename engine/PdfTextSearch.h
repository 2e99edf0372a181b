#pragma once

#include <QString>

#include <vector>

namespace quorin::pdfengine::PdfTextSearch {

// One occurrence in a page's text: the index of its first character and how many characters it spans.
struct Span {
    int Start = 0;
    int Count = 0;

    [[nodiscard]] bool operator==(const Span &other) const = default;
};

// Finds every occurrence of query in a page's text (as PDFium extracts it: line breaks as "\r\n", a
// line-end hyphen it recognised marked as U+FFFE or U+0002 with the lines joined), the way a reader reads
// the page: a word split by a hyphen at a line end (marked, or "pat-\r\ntern") or by a soft hyphen is one
// word, a line break is a space, runs of white space are one space, and the ligatures U+FB00..U+FB06
// stand for their letters. Without matchCase, letters compare case-folded. Occurrences do not overlap
// and are returned in reading order; a span covers every character of the occurrence in the page text,
// hyphen and line break included, so that marking it covers every piece.
[[nodiscard]] std::vector<Span> FindAll(const QString &pageText, const QString &query, bool matchCase);

} // namespace quorin::pdfengine::PdfTextSearch
