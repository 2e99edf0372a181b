#include "engine/worker/PdfWorkerStarters.h"

#include "engine/worker/PdfWorkerHost.h"
#include "engine/worker/PdfWorkerProtocol.h"
#include "engine/worker/WireFormat.h"
#include "platform/core/ChildProcess.h"
#include "platform/core/diagnostics/FatalSignalHandler.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <future>
#include <mutex>
#include <thread>

namespace quorin::pdfengine::worker::PdfWorkerStarters {

namespace {

constexpr std::chrono::milliseconds ExitGrace(2000);
constexpr std::chrono::seconds ThreadGrace(5);
// As large as the process worker's pipes: a page's pixels then pass in few system calls.
constexpr int PipeBytes = 1 << 20;

class ProcessLifetime : public IPdfWorkerLifetime
{
public:
    explicit ProcessLifetime(std::unique_ptr<core::ChildProcess> process)
        : m_process(std::move(process))
    {
    }
    ~ProcessLifetime() override { m_process->Stop(ExitGrace); }
    void Kill() noexcept override { m_process->Kill(); }
    [[nodiscard]] qint64 ProcessId() const override { return m_process->ProcessId(); }

private:
    std::unique_ptr<core::ChildProcess> m_process;
};

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    FileDescriptor(FileDescriptor &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    FileDescriptor &operator=(FileDescriptor &&) = delete;
    ~FileDescriptor() { Close(); }
    [[nodiscard]] int Get() const { return m_fd; }
    void Close() noexcept
    {
        if (m_fd >= 0) {
            ::close(std::exchange(m_fd, -1));
        }
    }

private:
    int m_fd;
};

std::pair<FileDescriptor, FileDescriptor> MakePipe()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        core::ThrowForErrno(errno, QStringLiteral("Could not create a pipe:"));
    }
    (void)::fcntl(fds[1], F_SETPIPE_SZ, PipeBytes); // best effort: the system may cap the size
    return {FileDescriptor(fds[0]), FileDescriptor(fds[1])};
}

class ThreadLifetime : public IPdfWorkerLifetime
{
public:
    ThreadLifetime(FileDescriptor toWorker, FileDescriptor fromWorker, std::thread host, std::future<void> done)
        : m_toWorker(std::move(toWorker))
        , m_fromWorker(std::move(fromWorker))
        , m_host(std::move(host))
        , m_done(std::move(done))
    {
    }
    ~ThreadLifetime() override
    {
        m_toWorker.Close();
        m_fromWorker.Close();
        if (m_done.wait_for(ThreadGrace) == std::future_status::ready) {
            m_host.join();
        } else {
            m_host.detach(); // a hung host keeps its own pipe ends and touches
                             // nothing of ours
        }
    }
    void Kill() noexcept override { }
    [[nodiscard]] int ToWorker() const { return m_toWorker.Get(); }
    [[nodiscard]] int FromWorker() const { return m_fromWorker.Get(); }

private:
    FileDescriptor m_toWorker;
    FileDescriptor m_fromWorker;
    std::thread m_host;
    std::future<void> m_done;
};

void ServeOnThread(FileDescriptor input, FileDescriptor output, std::promise<void> done)
{
    // A stack overflow on a hostile file is reported like one on any thread of the application.
    core::diagnostics::FatalSignalHandler::PrepareThread();
    try {
        FdSource source(input.Get());
        FdSink sink(output.Get());
        (void)PdfWorkerHost::Run(source, sink);
    } catch (...) {
        // A worker process would end here; the in-process one ends its thread, and
        // the client sees the end of its pipe, just as it would see a process end.
    }
    input.Close();
    output.Close();
    done.set_value();
}

} // namespace

void IgnoreBrokenPipes()
{
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

PdfWorkerStarter Process(QString executable, QStringList arguments)
{
    IgnoreBrokenPipes();
    arguments << QString::fromLatin1(PdfWorkerProtocol::Argument);
    return [executable = std::move(executable), arguments = std::move(arguments)] {
        auto process = std::make_unique<core::ChildProcess>(executable, arguments);
        const int toWorker = process->ToChild();
        const int fromWorker = process->FromChild();
        return PdfWorkerConnection{toWorker, fromWorker, std::make_shared<ProcessLifetime>(std::move(process))};
    };
}

PdfWorkerStarter InProcess()
{
    IgnoreBrokenPipes();
    return [] {
        auto [workerIn, clientOut] = MakePipe();
        auto [clientIn, workerOut] = MakePipe();
        std::promise<void> done;
        std::future<void> finished = done.get_future();
        std::thread host(ServeOnThread, std::move(workerIn), std::move(workerOut), std::move(done));
        auto lifetime = std::make_shared<ThreadLifetime>(
            std::move(clientOut), std::move(clientIn), std::move(host), std::move(finished));
        return PdfWorkerConnection{lifetime->ToWorker(), lifetime->FromWorker(), lifetime};
    };
}

} // namespace quorin::pdfengine::worker::PdfWorkerStarters
