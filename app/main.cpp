#include "app/Program.h"
#include "app/WorkerToolsLoader.h"
#include "engine/worker/PdfWorkerHost.h"
#include "engine/worker/PdfWorkerProtocol.h"

#include <csignal>
#include <cstring>

int main(int argc, char **argv)
{
    // A write to a dead child process (or, in the worker, to a client that has gone) must fail with an
    // error, not end this process.
    std::signal(SIGPIPE, SIG_IGN);
    // The program still serves as its own worker where the worker program beside it is missing; like that
    // program it takes the requests beyond showing pages from the tools module, so the desktop program
    // links none of their engine code and libraries.
    if (argc > 1 && std::strcmp(argv[argc - 1], quorin::pdfengine::worker::PdfWorkerProtocol::Argument) == 0) {
        return quorin::pdfengine::worker::PdfWorkerHost::RunOnStandardStreams(
            argc, argv, &lumivelle::WorkerToolsLoader::ReadWithTools);
    }
    return lumivelle::Program::RunDesktop(argc, argv);
}
