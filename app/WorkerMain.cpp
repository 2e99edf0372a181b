// The document worker as a program of its own. It links the engine's document reading and rendering and
// nothing of the desktop program's interface (no Qt Quick, QML or OpenGL), so a fresh worker is ready for
// its first page in a fraction of the desktop program's start-up. Every other request is served by a module
// beside it, loaded when the first request that needs it arrives: the export module for exports written
// from page layouts, the tools module for the rest. The desktop program starts it from its own folder.
#include "app/WorkerToolsLoader.h"
#include "engine/worker/PdfWorkerHost.h"

#include <csignal>

int main(int argc, char **argv)
{
    // A write to a client that has gone must fail with an error, not end the worker.
    std::signal(SIGPIPE, SIG_IGN);
    return quorin::pdfengine::worker::PdfWorkerHost::RunOnStandardStreams(
        argc, argv, &lumivelle::WorkerToolsLoader::ReadWithTools);
}
