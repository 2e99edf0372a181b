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

// A whole HTML document, one section per page, lines ending in CR LF.
[[nodiscard]] QString Html(const std::vector<PdfPageLayout> &layouts, const QString &title);
// The pieces of Html in their order, for a writer that builds the document page by page: the opening
// with the title, one section per page, the closing.
[[nodiscard]] QString HtmlOpening(const QString &title);
[[nodiscard]] QString HtmlSection(const PdfPageLayout &page);
[[nodiscard]] QString HtmlClosing();
// Text for HTML content and attribute values: markup characters, U+00A0..U+00FF and characters beyond
// the Basic Multilingual Plane as character references; a lone surrogate becomes U+FFFD.
[[nodiscard]] QString HtmlEncode(const QString &text);

} // namespace quorin::pdfengine::conversion::PdfExport
