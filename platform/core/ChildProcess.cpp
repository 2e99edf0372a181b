/*
 * Runs a child program over two pipes and makes sure it is reaped. The constructor opens the
 * pipes, spawns the child and keeps one end of each; the caller talks through those until Stop or
 * the destructor closes them and collects the child. Kill only sends the signal and leaves the
 * reaping to Stop, with the mutex and the reaped flag shared between them.
 */
#include "platform/core/ChildProcess.h"

#include "platform/core/Errors.h"

#include <QFile>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <vector>

extern char **environ;

namespace quorin::core {

namespace {

constexpr int PipeBytes = 1 << 20; // large pipes let a page's pixels pass in few system calls

// Owns both ends until they are handed on. An end set to -1 is skipped, so a constructor that
// throws halfway leaks no descriptor.
struct Pipe {
    int Read = -1;
    int Write = -1;
    ~Pipe()
    {
        for (const int fd : {Read, Write}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
};

void OpenPipe(Pipe &pipe)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        ThrowForErrno(errno, QStringLiteral("Could not create a pipe:"));
    }
    pipe.Read = fds[0];
    pipe.Write = fds[1];
    ::fcntl(pipe.Write, F_SETPIPE_SZ,
        PipeBytes); // best effort: the system may cap the size
}

// posix_spawn file actions and attributes, released whatever happens.
struct SpawnSetup {
    posix_spawn_file_actions_t Actions;
    SpawnSetup() { posix_spawn_file_actions_init(&Actions); }
    ~SpawnSetup() { posix_spawn_file_actions_destroy(&Actions); }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;
};

} // namespace

ChildProcess::ChildProcess(const QString &executable, const QStringList &arguments)
{
    Pipe input;
    Pipe output;
    OpenPipe(input);
    OpenPipe(output);

    SpawnSetup setup;
    // The pipe ends are close-on-exec, but a descriptor made by dup2 is not, so the child keeps
    // just the copies on its standard streams.
    posix_spawn_file_actions_adddup2(&setup.Actions, input.Read, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&setup.Actions, output.Write, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&setup.Actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    const QByteArray program = QFile::encodeName(executable);
    std::vector<QByteArray> encoded{program};
    for (const QString &argument : arguments) {
        encoded.push_back(QFile::encodeName(argument));
    }
    std::vector<char *> argv;
    // The pointers lead into the buffers of encoded, which must stay alive and unchanged until
    // posix_spawn returns.
    for (QByteArray &argument : encoded) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    const int error = ::posix_spawn(&m_pid, program.constData(), &setup.Actions, nullptr, argv.data(), environ);
    // posix_spawn returns its error number directly, so errno is not consulted.
    if (error != 0) {
        ThrowForErrno(error, QStringLiteral("Could not start %1:").arg(executable));
    }
    // These two ends now belong to the object. The child's ends close with the Pipe objects on
    // return; if this process kept the output's write end, reading would never reach end of file.
    m_toChild = std::exchange(input.Write, -1);
    m_fromChild = std::exchange(output.Read, -1);
}

ChildProcess::~ChildProcess()
{
    Stop(std::chrono::milliseconds(0));
}

void ChildProcess::CloseToChild() noexcept
{
    if (m_toChild >= 0) {
        ::close(m_toChild);
        m_toChild = -1;
    }
}

void ChildProcess::Kill() noexcept
{
    const std::lock_guard lock(m_mutex);
    // Once the child is reaped the system may give its pid to another process, so no signal may be
    // sent after that.
    if (!m_reaped && m_pid > 0) {
        ::kill(m_pid, SIGKILL);
    }
}

void ChildProcess::Stop(std::chrono::milliseconds grace)
{
    CloseToChild();
    const auto deadline = std::chrono::steady_clock::now() + grace;
    const std::lock_guard lock(m_mutex);
    while (!m_reaped && m_pid > 0) {
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        // waitpid gives 0 while the child still runs. An error other than EINTR means there is
        // nothing left to wait for and ends the loop too. With a grace of 0 this check still comes
        // first, so a child that has already ended is reaped without a kill.
        if (done == m_pid || (done < 0 && errno != EINTR)) {
            m_reaped = true;
        } else if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
            m_reaped = true;
        } else {
            const timespec pause{0, 5'000'000}; // poll every 5 ms while the child winds down
            ::nanosleep(&pause, nullptr);
        }
    }
    // Closed only after the child is gone, so its last writes do not hit a broken pipe.
    if (m_fromChild >= 0) {
        ::close(m_fromChild);
        m_fromChild = -1;
    }
}

} // namespace quorin::core
