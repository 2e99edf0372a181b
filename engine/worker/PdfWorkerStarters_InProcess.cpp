// The worker host on a thread of this process, kept apart from the process starter: a program that only
// starts worker processes then links none of the host and the engine work it serves.
#include "engine/worker/PdfWorkerStarters.h"

#include "engine/worker/PdfWorkerHost.h"
#include "engine/worker/WireFormat.h"
#include "platform/core/Errors.h"
#include "platform/core/diagnostics/FatalSignalHandler.h"

#include <fcntl.h>
#include <unistd.h>

#include <future>
#include <thread>

namespace quorin::pdfengine::worker::PdfWorkerStarters {

namespace {

constexpr std::chrono::seconds ThreadGrace(5);
// As large as the process worker's pipes: a page's pixels then pass in few system calls.
constexpr int PipeBytes = 1 << 20;

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1)
        : m_fd(fd)
    { }
    FileDescriptor(FileDescriptor &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    { }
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
    { }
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
        return PdfWorkerConnection {lifetime->ToWorker(), lifetime->FromWorker(), lifetime};
    };
}

} // namespace quorin::pdfengine::worker::PdfWorkerStarters
