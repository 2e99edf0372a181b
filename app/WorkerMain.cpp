// The document worker as a program of its own. It links the engine and nothing of the desktop program's
// interface (no Qt Quick, QML or OpenGL), so a fresh worker is ready for its first page in a fraction of
// the desktop program's start-up. The desktop program starts it from its own folder.
#include "engine/worker/PdfWorkerHost.h"

#include <csignal>

int main(int argc, char **argv)
{
    // A write to a client that has gone must fail with an error, not end the worker.
    std::signal(SIGPIPE, SIG_IGN);
    return quorin::pdfengine::worker::PdfWorkerHost::RunOnStandardStreams(argc, argv);
}
