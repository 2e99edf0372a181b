#pragma once

#include "engine/worker/PdfWorkerClient.h"
#include "engine/worker/PdfWorkerStarters.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerTestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/types.h>

#include <atomic>
#include <memory>

namespace vellix::testing {

// A test with a private folder and a client over a real worker process of this build, ended after the test.
class WorkerProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        quorin::pdfengine::worker::PdfWorkerStarter start = Starter();
        m_client = quorin::pdfengine::worker::PdfWorkerClient::Create([start, latest = m_latestWorker] {
            quorin::pdfengine::worker::PdfWorkerConnection connection = start();
            latest->store(connection.Lifetime->ProcessId());
            return connection;
        });
    }
    void TearDown() override { AwaitInTest(m_client->DisposeAsync()); }

    // How the worker starts: a process of this build, unless a test needs the worker inside its own
    // process (where a test seam of this process also reaches the worker's work).
    [[nodiscard]] virtual quorin::pdfengine::worker::PdfWorkerStarter Starter() const
    {
        return quorin::pdfengine::worker::PdfWorkerStarters::Process(WorkerProgram());
    }

    // The process id of the worker started last, 0 before the first.
    [[nodiscard]] pid_t LatestWorker() const { return static_cast<pid_t>(m_latestWorker->load()); }

    QTemporaryDir m_dir;
    std::shared_ptr<quorin::pdfengine::worker::PdfWorkerClient> m_client;
    std::shared_ptr<std::atomic<qint64>> m_latestWorker = std::make_shared<std::atomic<qint64>>(0);
};

} // namespace vellix::testing
