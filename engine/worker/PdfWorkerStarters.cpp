/*
 * Builds a starter that launches a worker as a child process and hands back its two pipe ends with
 * a lifetime object. That object owns the process, so dropping its last reference stops the
 * worker.
 */
#include "engine/worker/PdfWorkerStarters.h"

#include "engine/worker/PdfWorkerProtocol.h"
#include "platform/core/ChildProcess.h"

#include <csignal>
#include <mutex>

namespace quorin::pdfengine::worker::PdfWorkerStarters {

namespace {

constexpr std::chrono::milliseconds ExitGrace(2000);

class ProcessLifetime : public IPdfWorkerLifetime
{
public:
    explicit ProcessLifetime(std::unique_ptr<core::ChildProcess> process)
        : m_process(std::move(process))
    {
    }
    // Stop may wait for the grace period, so releasing the last reference can block its thread.
    ~ProcessLifetime() override { m_process->Stop(ExitGrace); }
    void Kill() noexcept override { m_process->Kill(); }
    [[nodiscard]] qint64 ProcessId() const override { return m_process->ProcessId(); }

private:
    std::unique_ptr<core::ChildProcess> m_process;
};

} // namespace

void IgnoreBrokenPipes()
{
    static std::once_flag once;
    // The setting holds for the whole process; doing it once leaves a handler installed later in
    // place.
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

PdfWorkerStarter Process(QString executable, QStringList arguments)
{
    IgnoreBrokenPipes();
    arguments << QString::fromLatin1(PdfWorkerProtocol::Argument);
    return [executable = std::move(executable), arguments = std::move(arguments)] {
        auto process = std::make_unique<core::ChildProcess>(executable, arguments);
        // Both descriptors are fetched before the move below empties process.
        const int toWorker = process->ToChild();
        const int fromWorker = process->FromChild();
        return PdfWorkerConnection{toWorker, fromWorker, std::make_shared<ProcessLifetime>(std::move(process))};
    };
}

} // namespace quorin::pdfengine::worker::PdfWorkerStarters
