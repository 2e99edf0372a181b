/*
 * Carries SIGTERM and SIGINT from the signal handler into the Qt event loop through a pipe. The
 * handler writes the signal number as one byte, the notifier wakes the loop, and Drain emits
 * Requested with that number. The write end and the saved actions are process-wide, so only one
 * object may exist at a time.
 */
#include "ui/hosting/TerminationSignals.h"

#include "platform/core/Errors.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace quorin::ui::hosting {

namespace {

constexpr std::array handledSignals {SIGTERM, SIGINT};

// The write end of the active object's pipe; read by the signal handler, hence a lock-free atomic.
std::atomic<int> writeEnd {-1};
std::array<struct sigaction, handledSignals.size()> previousActions {};

void OnSignal(int signalNumber)
{
    // The write may change errno, which the interrupted code may be about to check.
    const int savedErrno = errno;
    const int fd = writeEnd.load();
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        // A full pipe already holds enough requests; the byte may be dropped.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    // Non-blocking at both ends: a full pipe cannot stall the handler, and the read loop in Drain
    // ends once the pipe is empty.
    if (::pipe2(m_pipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        core::ThrowForErrno(errno, QStringLiteral("the shutdown signal pipe"));
    }
    writeEnd = m_pipe[1];
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::Drain);
    struct sigaction action = {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < handledSignals.size(); ++i) {
        ::sigaction(handledSignals[i], &action, &previousActions[i]);
    }
}

TerminationSignals::~TerminationSignals()
{
    // The old actions come back before the pipe closes, so a late signal cannot write to a closed
    // descriptor.
    for (std::size_t i = 0; i < handledSignals.size(); ++i) {
        ::sigaction(handledSignals[i], &previousActions[i], nullptr);
    }
    writeEnd = -1;
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void TerminationSignals::Drain()
{
    unsigned char byte = 0;
    while (::read(m_pipe[0], &byte, 1) == 1) {
        Q_EMIT Requested(byte);
    }
}

} // namespace quorin::ui::hosting
