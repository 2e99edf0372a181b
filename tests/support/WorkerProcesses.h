#pragma once

#include "engine/worker/PdfWorkerConnection.h"
#include "engine/worker/PdfWorkerStarters.h"
#include "tests/support/WorkerTestFiles.h"

#include <sys/types.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vellix::testing {

// Starts real worker processes of this build and remembers each one's process id, in start order. What
// runs inside a start (onStart) runs on the exchange thread of the client starting it.
class WorkerProcesses
{
public:
    [[nodiscard]] quorin::pdfengine::worker::PdfWorkerStarter Starter()
    {
        quorin::pdfengine::worker::PdfWorkerStarter start
            = quorin::pdfengine::worker::PdfWorkerStarters::Process(WorkerProgram());
        return [start, state = m_state] {
            quorin::pdfengine::worker::PdfWorkerConnection connection = start();
            std::function<void()> onStart;
            {
                const std::lock_guard lock(state->Mutex);
                state->Started.push_back(static_cast<pid_t>(connection.Lifetime->ProcessId()));
                onStart = state->OnStart;
            }
            if (onStart) {
                onStart();
            }
            return connection;
        };
    }
    [[nodiscard]] std::vector<pid_t> Started() const
    {
        const std::lock_guard lock(m_state->Mutex);
        return m_state->Started;
    }
    // The process id of the worker started last, 0 before the first.
    [[nodiscard]] pid_t Latest() const
    {
        const std::lock_guard lock(m_state->Mutex);
        return m_state->Started.empty() ? 0 : m_state->Started.back();
    }
    void OnStart(std::function<void()> action)
    {
        const std::lock_guard lock(m_state->Mutex);
        m_state->OnStart = std::move(action);
    }

private:
    struct State {
        std::mutex Mutex;
        std::vector<pid_t> Started;
        std::function<void()> OnStart;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace vellix::testing
