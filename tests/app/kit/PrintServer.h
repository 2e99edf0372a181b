#pragma once

#include <QThreadPool>

namespace vellix::testing {

// The print system's client library reads CUPS_SERVER once per thread and keeps the answer, so a test
// that points it at a server of its own (or at none) must not reach the print system from a pool thread
// that an earlier test used: this ends every idle pool thread, and the next calls start fresh ones. Call
// it after changing CUPS_SERVER, and again when putting it back.
inline void ForgetPrintServer()
{
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace vellix::testing
