/*
 * Serves an export request straight from page layouts and hands back an empty result for whatever
 * it does not take on.
 */
#include "engine/worker/PdfExportTool.h"

#include "engine/export/PdfExportLayouts.h"
#include "engine/worker/PdfToolJson.h"
#include "platform/core/Errors.h"

namespace quorin::pdfengine::worker::PdfExportTool {

std::optional<QString> RunFromLayouts(const PdfDocument *document, const QString &argumentsJson)
{
    if (document == nullptr) {
        return std::nullopt;
    }
    std::optional<conversion::PdfExportRequest> request;
    // Only the reading is guarded, so a FormatException raised by the export below still reaches
    // the caller.
    try {
        request = PdfToolJson::Read<conversion::PdfExportRequest>(argumentsJson);
    } catch (const core::FormatException &) {
        return std::nullopt;
    }
    if (!request || !conversion::PdfExport::WritesLayouts(request->Format)) {
        return std::nullopt;
    }
    return PdfToolJson::Write(conversion::PdfExport::ExportLayouts(*document, *request, {}));
}

} // namespace quorin::pdfengine::worker::PdfExportTool
