#pragma once

#include "engine/worker/PdfWorkerConnection.h"

#include <QString>
#include <QStringList>

namespace quorin::pdfengine::worker::PdfWorkerStarters {

// Each call starts executable with arguments followed by the worker switch as a
// child process on pipes, its error output discarded. A program that cannot be
// started throws the platform error. Ending it: its input is closed, then it is
// killed when it has not exited within two seconds.
[[nodiscard]] PdfWorkerStarter Process(QString executable, QStringList arguments = {});

// Each call runs the worker host on a thread of this process over two pipes;
// for tests and tools. Ending it closes the pipes and waits up to five seconds
// for the thread. Such a worker cannot be killed: a hung one keeps its thread.
[[nodiscard]] PdfWorkerStarter InProcess();

// Writes to a pipe whose reader is gone must fail with an error rather than end
// the process; both starters make sure of it before the first worker starts.
void IgnoreBrokenPipes();

} // namespace quorin::pdfengine::worker::PdfWorkerStarters
