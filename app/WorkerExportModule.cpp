// The worker program's export module (vellix-worker-export.so beside it): the content export to the formats
// written from page layouts, with the engine's layout analysis and writers and nothing of the other tools'
// libraries. The worker loads it for the first such export; other tools, and the page-picture formats, go
// to the tools module.
#include "engine/worker/PdfExportTool.h"

extern "C" __attribute__((visibility("default"))) std::optional<QString> (*VellixWorkerExportFromLayouts())(
    const quorin::pdfengine::PdfDocument *document, const QString &argumentsJson)
{
    return &quorin::pdfengine::worker::PdfExportTool::RunFromLayouts;
}
