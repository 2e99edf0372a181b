#pragma once

#include <QString>

#include <vector>

namespace quorin::pdfengine {
struct PdfPageLayout;
struct PdfTextBlock;
} // namespace quorin::pdfengine

// The text writers of the content export and the heading rule they share with the Word writer.
namespace quorin::pdfengine::conversion::PdfExport {

// 1 when the heading's font is at least 1.6 times its page's body size, else 2 (also when either is
// not a number).
[[nodiscard]] int HeadingLevel(const PdfTextBlock &heading, const PdfPageLayout &page);

// Each page's lines joined with LF, pages joined with an empty line, one LF at the end.
[[nodiscard]] QString PlainText(const std::vector<PdfPageLayout> &layouts);

// Headings, paragraphs and tables of every page, lines ending in CR LF; the text ends with one LF.
[[nodiscard]] QString Markdown(const std::vector<PdfPageLayout> &layouts);
// A text that starts with "#" gets a backslash in front so that it is not read as a heading; nothing
// else is escaped.
[[nodiscard]] QString MdEscape(const QString &text);

// An HTML document is, in this order, the opening with the title, one section per page and the closing;
// lines end in CR LF.
[[nodiscard]] QString HtmlOpening(const QString &title);
[[nodiscard]] QString HtmlSection(const PdfPageLayout &page);
[[nodiscard]] QString HtmlClosing();
// Text for HTML content and attribute values: markup characters, U+00A0..U+00FF and characters beyond
// the Basic Multilingual Plane as character references; a lone surrogate becomes U+FFFD.
[[nodiscard]] QString HtmlEncode(const QString &text);

} // namespace quorin::pdfengine::conversion::PdfExport
