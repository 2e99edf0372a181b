#pragma once

#include <QString>

#include <cstdint>
#include <stop_token>
#include <vector>

namespace quorin::pdfengine {
class PdfDocument;
}

namespace quorin::pdfengine::conversion {

enum class PdfExportFormat : std::int32_t {
    WordText = 0, // Word document of the text
    WordPictures = 1, // Word document with one picture per page
    Excel = 2, // Excel workbook of the tables, else of the text lines
    Html = 3, // HTML document
    Markdown = 4, // Markdown text
    Text = 5, // plain text; also written for values outside this list
    Json = 6, // JSON description of the document's structure
    PowerPointPictures = 7, // PowerPoint presentation with one picture per page
};

struct PdfExportRequest {
    PdfExportFormat Format = PdfExportFormat::WordText;
    std::vector<int> Pages; // zero-based, in the order wanted, repeats kept; empty means every page
    QString Output; // full path of the file to write
    int Dpi = 150; // page pictures only; clamped to 72..300
};

struct PdfExportResult {
    int Pages = 0; // pages exported
    int Tables = 0; // tables on the exported pages (0 for the picture formats)
    int PagesWithoutText = 0; // exported pages without a text line (0 for the picture formats)

    [[nodiscard]] bool operator==(const PdfExportResult &other) const = default;
};

namespace PdfExport {

inline constexpr int MaxPages = 5000; // indexes past the first MaxPages valid ones are left out

// Writes the chosen pages of document into request.Output in the requested format and reports what it
// met. Page indexes outside the document are left out silently; none left is
// PdfException(PageNotFound) "Choose at least one page.", and an empty Output PdfException(WriteFailed)
// "No output file.". The output is written atomically: a failure or cancellation
// (OperationCanceledException, tested before each page) leaves the target as it was and no partial file.
[[nodiscard]] PdfExportResult Export(
    const PdfDocument &document, const PdfExportRequest &request, std::stop_token cancellation = {});

} // namespace PdfExport

} // namespace quorin::pdfengine::conversion
