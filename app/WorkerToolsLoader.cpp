#include "app/WorkerToolsLoader.h"

#include "platform/core/Errors.h"

#include <QCoreApplication>
#include <QFile>

#include <dlfcn.h>

namespace lumivelle::WorkerToolsLoader {

namespace {

using quorin::pdfengine::worker::PdfWorkerHost::FurtherRequests;

// The module's file name beside the program, and the one function it exports.
constexpr const char *ToolsModule = "/vellix-worker-tools.so";
constexpr const char *ToolsEntry = "VellixWorkerFurtherRequests";

FurtherRequests LoadTools()
{
    const QByteArray path = QFile::encodeName(QCoreApplication::applicationDirPath()) + ToolsModule;
    // Kept loaded for the life of the worker; its references to the engine bind to this program's copy,
    // so documents opened here are the ones it works on.
    void *module = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    void *entry = module == nullptr ? nullptr : ::dlsym(module, ToolsEntry);
    if (entry == nullptr) {
        throw quorin::core::InvalidOperationException(
            QStringLiteral("The PDF worker could not load its tools: %1").arg(QString::fromLocal8Bit(::dlerror())));
    }
    return reinterpret_cast<FurtherRequests (*)()>(entry)();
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
