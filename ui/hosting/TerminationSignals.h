#pragma once

#include <QObject>

#include <array>

class QSocketNotifier;

namespace quorin::ui::hosting {

// Turns SIGTERM and SIGINT into the Qt signal Requested on the thread that created this object, so that
// the system's request to end runs the orderly shutdown instead of killing the process mid-write. The
// signal handler only writes one byte to a pipe (async-signal-safe); everything else happens in the event
// loop. One object at a time; destroying it restores the previous handlers.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

Q_SIGNALS:
    // Emitted once per received signal, in the event loop.
    void Requested(int signalNumber);

private:
    void Drain();

    std::array<int, 2> m_pipe {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace quorin::ui::hosting
