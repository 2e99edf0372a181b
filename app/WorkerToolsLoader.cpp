#include "app/WorkerToolsLoader.h"

#include "platform/core/Errors.h"
#include "platform/core/SharedLibrary.h"

namespace lumivelle::WorkerToolsLoader {

namespace {

using quorin::pdfengine::worker::PdfWorkerHost::FurtherRequests;

constexpr const char *ToolsEntry = "VellixWorkerFurtherRequests";

FurtherRequests LoadTools()
{
    // Kept loaded for the life of the worker; its references to the engine bind to this program's copy,
    // so documents opened here are the ones it works on.
    try {
        const quorin::core::SharedLibrary module = quorin::core::SharedLibrary::OpenBesideProgram(
            QStringLiteral("The worker's tools module"), QStringLiteral("vellix-worker-tools.so"));
        FurtherRequests (*entry)() = nullptr;
        module.Resolve(ToolsEntry, entry);
        return entry();
    } catch (const quorin::core::Exception &failure) {
        throw quorin::core::InvalidOperationException(
            QStringLiteral("The PDF worker could not load its tools: %1").arg(failure.Message()));
    }
}

} // namespace

quorin::pdfengine::worker::PdfWorkerHost::Action ReadWithTools(quint8 opcode,
    quorin::pdfengine::worker::WireReader &reader,
    const quorin::pdfengine::worker::PdfWorkerHost::DocumentLookup &document)
{
    static const FurtherRequests tools = LoadTools(); // a failed load is tried again with the next request
    return tools(opcode, reader, document);
}

} // namespace lumivelle::WorkerToolsLoader
