#pragma once

#include "engine/export/PdfExport.h"

#include <functional>

class QIODevice;

// What every format of the content export shares, and the formats written from page layouts (all but the
// page pictures). Kept apart from the picture formats so that a program can serve these without linking
// the rendering and image libraries the pictures need.
namespace quorin::pdfengine::conversion::PdfExport {

// The valid indexes of requested (every page when it is empty), in the given order with repeats, at most
// MaxPages of them; PdfException(PageNotFound) "Choose at least one page." when none is left.
[[nodiscard]] std::vector<int> SelectPages(const PdfDocument &document, const std::vector<int> &requested);

// Writes the output through the atomic write, so the target changes only once the output is complete;
// a failure or cancellation leaves the target as it was and no temporary file behind. An empty path is
// PdfException(WriteFailed) "No output file.".
void Write(const QString &path, const std::function<void(QIODevice &output)> &write);

// Whether format is written from the pages' layouts: every value but the two picture formats.
[[nodiscard]] bool WritesLayouts(PdfExportFormat format);

// Export for a format that WritesLayouts, as Export does it.
[[nodiscard]] PdfExportResult ExportLayouts(
    const PdfDocument &document, const PdfExportRequest &request, std::stop_token cancellation);

} // namespace quorin::pdfengine::conversion::PdfExport
