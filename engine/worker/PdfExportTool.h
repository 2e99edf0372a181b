#pragma once

#include <QString>

#include <optional>

namespace quorin::pdfengine {
class PdfDocument;
}

// The tool "export" for the formats written from page layouts, on its own: it needs the engine's layout
// analysis, the text and Office writers and libzip, and none of the libraries behind the other tools and
// the page-picture formats (Qt Gui, qpdf, Cairo, HarfBuzz), so a worker can serve the common exports
// without loading them. Stateless.
namespace quorin::pdfengine::worker::PdfExportTool {

// The result's JSON of the export that argumentsJson asks for, when there is a document and the arguments
// read as an export request of a layout format; nothing otherwise (page pictures, arguments that do not
// read), which PdfTools::Run serves or refuses as it does for every tool. Failures of the export itself
// are PdfTools::Run's.
[[nodiscard]] std::optional<QString> RunFromLayouts(const PdfDocument *document, const QString &argumentsJson);

} // namespace quorin::pdfengine::worker::PdfExportTool
