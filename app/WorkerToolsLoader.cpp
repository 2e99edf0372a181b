#include "app/WorkerToolsLoader.h"

#include "engine/worker/PdfToolCatalog.h"
#include "engine/worker/PdfWorkerProtocol.h"
#include "platform/core/Errors.h"
#include "platform/core/SharedLibrary.h"

#include <optional>

namespace lumivelle::WorkerToolsLoader {

namespace {

using quorin::pdfengine::PdfDocument;
using quorin::pdfengine::worker::WireReader;
using quorin::pdfengine::worker::PdfWorkerHost::Action;
using quorin::pdfengine::worker::PdfWorkerHost::DocumentLookup;
using quorin::pdfengine::worker::PdfWorkerHost::FurtherRequests;
using quorin::pdfengine::worker::PdfWorkerHost::ToolRunner;
using LayoutExport = std::optional<QString> (*)(const PdfDocument *document, const QString &argumentsJson);

// A module beside the program: what its errors call it, and its file name.
struct Module {
    QString Name;
    QString FileName;
};

const Module toolsModule {QStringLiteral("The worker's tools module"), QStringLiteral("vellix-worker-tools.so")};
const Module exportModule {QStringLiteral("The worker's export module"), QStringLiteral("vellix-worker-export.so")};

// What module answers through its entry function symbol. The module is kept loaded for the life of the
// worker; its references to the engine bind to this program's copy, so documents opened here are the ones
// it works on.
template<typename Answer>
Answer Load(const Module &module, const char *symbol)
{
    try {
        const quorin::core::SharedLibrary library
            = quorin::core::SharedLibrary::OpenBesideProgram(module.Name, module.FileName);
        Answer (*entry)() = nullptr;
        library.Resolve(symbol, entry);
        return entry();
    } catch (const quorin::core::Exception &failure) {
        throw quorin::core::InvalidOperationException(
            QStringLiteral("The PDF worker could not load its tools: %1").arg(failure.Message()));
    }
}

// A failed load is tried again with the next request that needs the module.
FurtherRequests Further()
{
    static const FurtherRequests further = Load<FurtherRequests>(toolsModule, "VellixWorkerFurtherRequests");
    return further;
}

ToolRunner Tools()
{
    static const ToolRunner tools = Load<ToolRunner>(toolsModule, "VellixWorkerTools");
    return tools;
}

LayoutExport ExportFromLayouts()
{
    static const LayoutExport exportFromLayouts = Load<LayoutExport>(exportModule, "VellixWorkerExportFromLayouts");
    return exportFromLayouts;
}

// An export to a format written from page layouts takes the small export module; every other tool, and
// an export the module leaves alone, the tools module.
QString RunTool(const PdfDocument *document, const QString &name, const QString &argumentsJson)
{
    if (name == QLatin1String(quorin::pdfengine::worker::PdfToolCatalog::Export::Name)) {
        if (std::optional<QString> answer = ExportFromLayouts()(document, argumentsJson)) {
            return *std::move(answer);
        }
    }
    return Tools()(document, name, argumentsJson);
}

} // namespace

Action ReadWithTools(quint8 opcode, WireReader &reader, const DocumentLookup &document)
{
    if (opcode == quorin::pdfengine::worker::PdfWorkerProtocol::OpTool) {
        return quorin::pdfengine::worker::PdfWorkerHost::ReadToolRequest(reader, document, &RunTool);
    }
    return Further()(opcode, reader, document);
}

} // namespace lumivelle::WorkerToolsLoader
