/*
 * Sends an export request to the writer for its format: layout formats go to ExportLayouts, the
 * two picture formats are handled here.
 */
#include "engine/export/PdfExport.h"

#include "engine/export/PdfExportLayouts.h"
#include "engine/export/PdfExportWord.h"
#include "engine/export/PdfPowerPoint.h"

#include <algorithm>

namespace quorin::pdfengine::conversion::PdfExport {

namespace {

constexpr int minDpi = 72;
constexpr int maxDpi = 300;

} // namespace

PdfExportResult Export(const PdfDocument &document, const PdfExportRequest &request, std::stop_token cancellation)
{
    if (WritesLayouts(request.Format)) {
        return ExportLayouts(document, request, cancellation);
    }
    // Pages are chosen before the output is opened, so a selection without valid pages fails
    // without touching the target.
    const std::vector<int> pages = SelectPages(document, request.Pages);
    PdfExportResult result;
    // The table and missing-text counts stay 0, since picture exports read no layouts.
    result.Pages = static_cast<int>(pages.size());
    const int dpi = std::clamp(request.Dpi, minDpi, maxDpi);
    Write(request.Output, [&](QIODevice &output) {
        if (request.Format == PdfExportFormat::PowerPointPictures) {
            PdfPowerPoint::Write(document, pages, dpi, output, cancellation);
        } else {
            // Only WordPictures is left here, as WritesLayouts took the other formats.
            WordPictures(document, pages, dpi, output, cancellation);
        }
    });
    return result;
}

} // namespace quorin::pdfengine::conversion::PdfExport
