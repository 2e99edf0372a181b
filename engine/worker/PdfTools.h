#pragma once

#include <QString>

namespace quorin::pdfengine {
class PdfDocument;
}

// The worker's named tools: engine analyses without a request of their own (links, page layout,
// content objects, text-edit mode, inspection, compression preview) and file work run inside the
// worker (structure check, repair, comparison, extraction of pictures and attachments). Arguments and
// results are the JSON of PdfToolJson; names are matched exactly. Stateless.
namespace quorin::pdfengine::worker::PdfTools {

// Runs the tool name on document (null when the request names none; the tools that need no document
// ignore one) with its arguments and answers the result's JSON.
//
// Failures, each answered by the host with its code: InvalidDataException "Unknown tool <name>.",
// "The tool <name> needs a document." (tested before the arguments are read) and "Invalid tool
// arguments." (the text null, text that is not JSON or does not match the tool's arguments);
// ArgumentException for a missing file or folder argument; the engine's PdfException unchanged.
[[nodiscard]] QString Run(const PdfDocument *document, const QString &name, const QString &argumentsJson);

} // namespace quorin::pdfengine::worker::PdfTools
