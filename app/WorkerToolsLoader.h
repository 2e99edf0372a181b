#pragma once

#include "engine/worker/PdfWorkerHost.h"

// The worker role's requests beyond opening, showing and reading documents (marks, fields, composing,
// protecting, page images, tools), served by the worker tools module beside the program
// (vellix-worker-tools.so), which is loaded when the first such request arrives. Those requests bring
// Qt Gui, qpdf, Cairo, HarfBuzz and OpenSSL, which a worker that only shows pages never loads. The module
// binds to the program's own engine code (one PDFium state, one set of open documents), so a program
// that uses it exports its symbols. An export to a format written from page layouts (Word text, Excel,
// HTML, Markdown, plain text, JSON) is served by the smaller export module (vellix-worker-export.so)
// instead, which needs only libzip besides the program's own libraries.
namespace lumivelle::WorkerToolsLoader {

// Serves one further request with the modules' code; InvalidOperationException saying that the worker
// could not load its tools when the module a request needs is missing or broken (tried again with the
// next request).
[[nodiscard]] quorin::pdfengine::worker::PdfWorkerHost::Action ReadWithTools(quint8 opcode,
    quorin::pdfengine::worker::WireReader &reader,
    const quorin::pdfengine::worker::PdfWorkerHost::DocumentLookup &document);

} // namespace lumivelle::WorkerToolsLoader
