#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <chrono>
#include <mutex>

namespace quorin::core {

// A child program started without a shell, with its standard input and output
// on pipes to this process and its error output discarded. The pipe ends held
// here are close-on-exec, so other children never inherit them. The destructor
// closes both pipes and ends the child as Stop does.
class ChildProcess
{
public:
    // Starts executable with arguments (each passed as one argument). A failure
    // to start (a missing or non-executable program) throws the platform error of
    // core/Errors.h.
    ChildProcess(const QString &executable, const QStringList &arguments);
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;
    ~ChildProcess();

    // The write end of the child's standard input and the read end of its
    // standard output; -1 once closed. Both stay owned by this object.
    [[nodiscard]] int ToChild() const { return m_toChild; }
    [[nodiscard]] int FromChild() const { return m_fromChild; }
    [[nodiscard]] pid_t ProcessId() const { return m_pid; }

    // Closes the child's standard input so that it can end in order, waits up to
    // grace for it, then kills it and reaps it. Safe to call more than once.
    void Stop(std::chrono::milliseconds grace);
    // Kills the child at once (for a child that no longer answers); may be called
    // from any thread, also while another thread is blocked on the pipes. The
    // child is reaped by Stop.
    void Kill() noexcept;

private:
    void CloseToChild() noexcept;

    int m_toChild = -1;
    int m_fromChild = -1;
    pid_t m_pid = -1;
    mutable std::mutex m_mutex; // guards the pid between Kill on any thread and
                                // the reaping in Stop
    bool m_reaped = false;
};

} // namespace quorin::core
