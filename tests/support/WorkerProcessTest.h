#pragma once

#include "engine/worker/PdfWorkerClient.h"
#include "engine/worker/PdfWorkerStarters.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerTestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace vellix::testing {

// A test with a private folder and a client over a real worker process of this build, ended after the test.
class WorkerProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_client = quorin::pdfengine::worker::PdfWorkerClient::Create(
            quorin::pdfengine::worker::PdfWorkerStarters::Process(WorkerProgram()));
    }
    void TearDown() override { AwaitInTest(m_client->DisposeAsync()); }

    QTemporaryDir m_dir;
    std::shared_ptr<quorin::pdfengine::worker::PdfWorkerClient> m_client;
};

} // namespace vellix::testing
