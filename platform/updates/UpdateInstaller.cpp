/*
 * Installs a downloaded update in two stages. Prepare does the work that happens while the program
 * still runs: it hands a package to the system's package tool through pkexec, or swaps the
 * AppImage file. CompleteAfterExit then starts the Windows setup program, or on other channels the
 * relaunch program it is given, which RelaunchPath can name. A privileged run goes from
 * PackageCommand through CheckDigest to RunPrivileged, where a PrivilegedChild owns the two pipes,
 * which must be read to their end before the process is reaped. The functions keep no state
 * between calls.
 */
#include "platform/updates/UpdateInstaller.h"

#include "platform/core/Errors.h"
#include "platform/core/filesystem/FileHasher.h"
#include "platform/updates/UpdateException.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

extern char **environ;

namespace quorin::core::updates::UpdateInstaller {

namespace {

constexpr int PollMilliseconds = 100; // how soon a stop request ends the wait

// A started pkexec with its output and error pipes; whoever holds it reads them to the end and reaps it.
// The pipes it still holds are closed when it goes.
struct PrivilegedChild {
    pid_t Pid = -1;
    std::array<int, 2> Pipes {-1, -1}; // standard output, standard error
    QByteArray ErrorText;

    PrivilegedChild(pid_t pid, std::array<int, 2> pipes)
        : Pid(pid)
        , Pipes(pipes)
    { }
    // Leaves -1 in the source's pipes so that only one object closes them; the process id is
    // merely copied, so just the new holder may reap.
    PrivilegedChild(PrivilegedChild &&other) noexcept
        : Pid(other.Pid)
        , Pipes(std::exchange(other.Pipes, {-1, -1}))
        , ErrorText(std::move(other.ErrorText))
    { }
    PrivilegedChild(const PrivilegedChild &) = delete;
    PrivilegedChild &operator=(const PrivilegedChild &) = delete;
    PrivilegedChild &operator=(PrivilegedChild &&) = delete;
    ~PrivilegedChild()
    {
        for (const int fd : Pipes) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }

    // Reads what is ready, waiting at most timeout; true once both pipes are at their end.
    bool Drain(int timeout)
    {
        std::vector<pollfd> open;
        for (const int fd : Pipes) {
            if (fd >= 0) {
                open.push_back({fd, POLLIN, 0});
            }
        }
        if (open.empty()) {
            return true;
        }
        if (::poll(open.data(), nfds_t(open.size()), timeout) <= 0) {
            return false;
        }
        for (const pollfd &ready : open) {
            // Any event counts, not just POLLIN: a hang-up without data must also reach Read,
            // which is where the end of the pipe is noticed.
            if (ready.revents != 0) {
                Read(ready.fd);
            }
        }
        return Pipes[0] < 0 && Pipes[1] < 0;
    }

    void Read(int fd)
    {
        char buffer[4096];
        // One read per ready pipe, since a second could block once the waiting bytes are taken.
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0) {
            // Standard output is read and dropped; left unread, a full pipe would stall the child.
            if (fd == Pipes[1]) {
                ErrorText.append(buffer, count);
            }
            return;
        }
        if (count < 0 && errno == EINTR) {
            return;
        }
        // At the end of the stream or on another error the pipe is closed and marked -1, which
        // keeps Drain from polling it again.
        for (int &pipe : Pipes) {
            if (pipe == fd) {
                ::close(pipe);
                pipe = -1;
            }
        }
    }

    // Gives the exit code, or 128 plus the signal number: a child killed by signal 9 yields 137,
    // so a signal cannot be mistaken for 126 or 127.
    int Reap() const
    {
        int status = 0;
        while (::waitpid(Pid, &status, 0) < 0 && errno == EINTR) { }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

PrivilegedChild StartPkexec(const QStringList &command)
{
    std::array<int, 2> output {-1, -1};
    std::array<int, 2> error {-1, -1};
    // Close-on-exec keeps these ends out of unrelated child processes, where an open write end
    // would delay the end of the stream; the copies made by dup2 below do stay open in pkexec.
    if (::pipe2(output.data(), O_CLOEXEC) != 0 || ::pipe2(error.data(), O_CLOEXEC) != 0) {
        for (const int fd : {output[0], output[1], error[0], error[1]}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
        throw UpdateException(UpdateFailure::InstallFailed, QStringLiteral("pkexec did not start."));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, error[1], STDERR_FILENO);
    std::vector<QByteArray> encoded {QByteArrayLiteral("pkexec")};
    for (const QString &argument : command) {
        encoded.push_back(QFile::encodeName(argument));
    }
    // These pointers lead into encoded, which must stay unchanged until the spawn has returned. No
    // shell is involved, so a path with spaces remains one argument.
    std::vector<char *> argv;
    for (QByteArray &argument : encoded) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int started = ::posix_spawnp(&pid, "pkexec", &actions, nullptr, argv.data(), environ);
    // The parent gives up its write ends, or Drain would never see the pipes end.
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    ::close(error[1]);
    if (started != 0) {
        ::close(output[0]);
        ::close(error[0]);
        throw UpdateException(UpdateFailure::InstallFailed, QStringLiteral("pkexec is not installed."),
            std::make_exception_ptr(IOException(QString::fromLocal8Bit(std::strerror(started)))));
    }
    return PrivilegedChild(pid, {output[0], error[0]});
}

void CheckDigest(const QString &file, const QString &expectedSha256)
{
    if (filesystem::FileHasher::Sha256File(file).compare(expectedSha256, Qt::CaseInsensitive) != 0) {
        QFile::remove(file); // the user is told the damaged file was deleted
        throw UpdateException(
            UpdateFailure::BadDownload, QStringLiteral("The download does not match the update feed's checksum."));
    }
}

// Ends each failed step of ReplaceAppImage. The reason comes in as finished text, so removing the
// temporary file cannot overwrite the errno it was made from.
void ThrowNotWritable(const QString &appImagePath, const QString &reason, const QString &temporary)
{
    QFile::remove(temporary);
    throw UpdateException(UpdateFailure::NotWritable,
        QStringLiteral("Could not replace %1: %2").arg(appImagePath, reason),
        std::make_exception_ptr(IOException(reason)));
}

void StartDetached(const QString &program, const QStringList &arguments)
{
    if (!QProcess::startDetached(program, arguments)) {
        throw IOException(QStringLiteral("Could not start %1.").arg(program));
    }
}

} // namespace

QStringList SetupArguments()
{
    return {QStringLiteral("/SILENT"), QStringLiteral("/SUPPRESSMSGBOXES"), QStringLiteral("/NORESTART"),
        QStringLiteral("/CLOSEAPPLICATIONS"), QStringLiteral("/RELAUNCH=1")};
}

// For a deb at /tmp/a.deb with apt-get present the result is apt-get install -y --allow-downgrades
// /tmp/a.deb. The path needs a slash, since apt-get would take a bare name for a package in its
// repositories. Probing goes through exists, so the choice depends on nothing but the arguments.
QStringList PackageCommand(InstallChannel channel, const QString &file, const FileExists &exists)
{
    if (channel == InstallChannel::LinuxDeb) {
        if (exists(QStringLiteral("/usr/bin/apt-get"))) {
            return {QStringLiteral("apt-get"), QStringLiteral("install"), QStringLiteral("-y"),
                QStringLiteral("--allow-downgrades"), file};
        }
        return {QStringLiteral("dpkg"), QStringLiteral("-i"), file};
    }
    if (channel == InstallChannel::LinuxRpm) {
        if (exists(QStringLiteral("/usr/bin/dnf"))) {
            return {QStringLiteral("dnf"), QStringLiteral("install"), QStringLiteral("-y"), file};
        }
        if (exists(QStringLiteral("/usr/bin/zypper"))) {
            return {QStringLiteral("zypper"), QStringLiteral("--non-interactive"), QStringLiteral("install"),
                QStringLiteral("--allow-unsigned-rpm"), file};
        }
        return {QStringLiteral("rpm"), QStringLiteral("-U"), file};
    }
    return {};
}

void Prepare(InstallChannel channel, const QString &file, const QString &expectedSha256, std::stop_token stop)
{
    switch (channel) {
    case InstallChannel::LinuxDeb:
    case InstallChannel::LinuxRpm: {
        const QStringList command
            = PackageCommand(channel, file, [](const QString &path) { return QFileInfo::exists(path); });
        // The file waited in a folder of this user's since it was verified; the privileged tool must get
        // exactly the verified bytes.
        CheckDigest(file, expectedSha256);
        RunPrivileged(command, std::move(stop));
        return;
    }
    case InstallChannel::LinuxAppImage: {
        const std::optional<QString> appImage = InstallChannels::AppImagePath();
        if (!appImage) {
            throw UpdateException(UpdateFailure::InstallFailed, QStringLiteral("Not running as an AppImage."));
        }
        ReplaceAppImage(file, *appImage);
        return;
    }
    case InstallChannel::None:
    case InstallChannel::WindowsInstaller:
        return;
    }
}

void RunPrivileged(const QStringList &command, std::stop_token stop)
{
    PrivilegedChild child = StartPkexec(command);
    // The stop request is looked at only when a round of Drain ends without both pipes finished,
    // so a child that has finished is still judged by its exit status.
    while (!child.Drain(PollMilliseconds)) {
        if (stop.stop_requested()) {
            // The prompt or the installation goes on; a thread of its own reads the rest and reaps it.
            std::thread([child = std::move(child)]() mutable {
                // A timeout of -1 sleeps until output arrives, so this thread does not spin.
                while (!child.Drain(-1)) { }
                (void)child.Reap();
            }).detach();
            throw OperationCanceledException();
        }
    }
    const int status = child.Reap();
    if (status == 0) {
        return;
    }
    if (status == 126 || status == 127) {
        throw UpdateException(
            UpdateFailure::InstallCancelled, QStringLiteral("The administrator password prompt was cancelled."));
    }
    const QString program = command.isEmpty() ? QStringLiteral("pkexec") : command.first();
    // apt-get ending with 100 and no error text gives "apt-get exited with code 100."; the outer
    // trim removes the space left before the empty third part.
    const QString message = QStringLiteral("%1 exited with code %2. %3")
                                .arg(program)
                                .arg(status)
                                .arg(QString::fromLocal8Bit(child.ErrorText).trimmed())
                                .trimmed();
    throw UpdateException(UpdateFailure::InstallFailed, message);
}

// The copy sits in the same directory so that the final rename stays within one file system and
// replaces the old image in one step; the running program keeps its open old file.
void ReplaceAppImage(const QString &newFile, const QString &appImagePath)
{
    const QString temporary = appImagePath + QStringLiteral(".update");
    // QFile::copy refuses an existing target, so a leftover from an interrupted run has to go
    // first.
    QFile::remove(temporary);
    QFile source(newFile);
    if (!source.copy(temporary)) {
        ThrowNotWritable(appImagePath, source.errorString(), temporary);
    }
    // The copy must start like the old one did: an image without its execute bit would not run again.
    const QFileDevice::Permissions mode = QFile::permissions(appImagePath) | QFileDevice::ExeOwner
        | QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!QFile::setPermissions(temporary, mode)) {
        ThrowNotWritable(appImagePath, QStringLiteral("its permissions could not be set."), temporary);
    }
    // QFile::rename would refuse the existing target; the system call replaces it.
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(appImagePath).constData()) != 0) {
        ThrowNotWritable(appImagePath, QString::fromLocal8Bit(std::strerror(errno)), temporary);
    }
}

std::optional<QString> RelaunchPath(InstallChannel channel, const QString &productCommand)
{
    switch (channel) {
    case InstallChannel::LinuxDeb:
    case InstallChannel::LinuxRpm:
        return QDir(QStringLiteral("/usr/bin")).filePath(productCommand);
    case InstallChannel::LinuxAppImage:
        return InstallChannels::AppImagePath();
    case InstallChannel::None:
    case InstallChannel::WindowsInstaller:
        break;
    }
    return std::nullopt;
}

void CompleteAfterExit(InstallChannel channel, const QString &file, const std::optional<QString> &relaunch)
{
    if (channel == InstallChannel::WindowsInstaller) {
        StartDetached(file, SetupArguments());
        return;
    }
    // A missing relaunch program is passed over without an error; only a failed start throws.
    if (relaunch && QFileInfo(*relaunch).isFile()) {
        StartDetached(*relaunch, {});
    }
}

} // namespace quorin::core::updates::UpdateInstaller
