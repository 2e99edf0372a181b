#pragma once

#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace vellix::testing {

// Runs the event loop until done() answers true or timeoutMs has passed; answers done() at the end. For
// outcomes that arrive through the event loop from several sources (a frame, a posted call, a pool hop)
// where no single signal marks the end. The check runs every few milliseconds inside the loop, so events
// keep flowing while the test waits.
inline bool RunUntil(const std::function<bool()> &done, int timeoutMs = 30000)
{
    if (done()) {
        return true;
    }
    QEventLoop loop;
    QTimer check;
    check.setInterval(5);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check.start();
    loop.exec();
    return done();
}

} // namespace vellix::testing
