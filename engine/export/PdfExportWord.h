#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <stop_token>
#include <vector>

class QIODevice;

namespace quorin::pdfengine {
class PdfDocument;
struct PdfPageLayout;
struct PdfTable;
} // namespace quorin::pdfengine

// The Word packages of the content export.
namespace quorin::pdfengine::conversion::PdfExport {

// One picture a page at dpi, each page a section of its own size without margins. Throws
// OperationCanceledException before a page when cancellation is requested.
void WordPictures(const PdfDocument &document, const std::vector<int> &pages, int dpi, QIODevice &output,
    std::stop_token cancellation = {});

// The start of the document part as UTF-8: the XML declaration and the opening document and body elements.
// The body follows as UTF-8.
[[nodiscard]] QByteArray DocumentOpening();
// Closes a document part begun with DocumentOpening and writes the package around it; images are PNG files
// numbered from 1.
void WriteDocx(QIODevice &output, QByteArray document, std::vector<QByteArray> images);

// A Word document of the text is DocumentOpening, each page's headings, paragraphs and tables from
// PageText (every page after the first starting on a new page), and TextSection of the first page: the
// whole document takes its page size.
[[nodiscard]] QString PageText(const PdfPageLayout &page, bool firstPage);
// The section properties that close a Word text body: the first page's size, with margins.
[[nodiscard]] QString TextSection(const PdfPageLayout &first);
// The page size element of a section, in twentieths of a point.
[[nodiscard]] QString PageSize(double width, double height);
[[nodiscard]] QString Paragraph(const QString &text, const std::optional<QString> &style, bool pageBreakBefore);
[[nodiscard]] QString Run(const QString &text, bool rightToLeft);
[[nodiscard]] QString Table(const PdfTable &table);

} // namespace quorin::pdfengine::conversion::PdfExport
