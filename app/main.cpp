#include "app/Program.h"
#include "engine/worker/PdfWorkerHost.h"
#include "engine/worker/PdfWorkerProtocol.h"
#include "engine/worker/WireFormat.h"

#include <QCoreApplication>

#include <unistd.h>

#include <csignal>
#include <cstring>

namespace {

// The worker role: serve PDF requests on the standard streams and nothing else (no window, no data
// folder, no database). The application object only tells the engine where the program lies.
int RunWorker(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    quorin::pdfengine::worker::FdSource input(STDIN_FILENO);
    quorin::pdfengine::worker::FdSink output(STDOUT_FILENO);
    return quorin::pdfengine::worker::PdfWorkerHost::Run(input, output);
}

} // namespace

int main(int argc, char **argv)
{
    // A write to a dead child process (or, in the worker, to a client that has gone) must fail with an
    // error, not end this process.
    std::signal(SIGPIPE, SIG_IGN);
    if (argc > 1 && std::strcmp(argv[argc - 1], quorin::pdfengine::worker::PdfWorkerProtocol::Argument) == 0) {
        return RunWorker(argc, argv);
    }
    return lumivelle::Program::RunDesktop(argc, argv);
}
