// The document worker as a program of its own. It links the engine's document reading and rendering and
// nothing of the desktop program's interface (no Qt Quick, QML or OpenGL), so a fresh worker is ready for
// its first page in a fraction of the desktop program's start-up. Every other request (marks, fields,
// composing, protecting, page images, tools) is served by the worker's tools module beside it, loaded
// when the first such request arrives: those bring Qt Gui, qpdf, Cairo, HarfBuzz and ICU, which a worker
// that only shows pages never loads. The desktop program starts it from its own folder.
#include "engine/worker/PdfWorkerHost.h"
#include "platform/core/Errors.h"

#include <QCoreApplication>
#include <QFile>

#include <dlfcn.h>

#include <csignal>

namespace {

using quorin::pdfengine::worker::WireReader;
using quorin::pdfengine::worker::PdfWorkerHost::Action;
using quorin::pdfengine::worker::PdfWorkerHost::DocumentLookup;
using quorin::pdfengine::worker::PdfWorkerHost::FurtherRequests;

// The module's file name beside this program, and the one function it exports.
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

Action ReadWithTools(quint8 opcode, WireReader &reader, const DocumentLookup &document)
{
    static const FurtherRequests tools = LoadTools(); // a failed load is tried again with the next request
    return tools(opcode, reader, document);
}

} // namespace

int main(int argc, char **argv)
{
    // A write to a client that has gone must fail with an error, not end the worker.
    std::signal(SIGPIPE, SIG_IGN);
    return quorin::pdfengine::worker::PdfWorkerHost::RunOnStandardStreams(argc, argv, &ReadWithTools);
}
