#include "engine/worker/PdfWorkerStarters.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfWorkerClient.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerTestFiles.h"

#include <QTemporaryDir>

#include <fcntl.h>

#include <gtest/gtest.h>

using namespace quorin::pdfengine::worker;
using vellix::testing::AwaitInTest;

// A rendered page is megabytes: small pipes would pass it in many 64 KiB system calls each way.
TEST(PdfWorkerStartersTest, InProcessPipesHoldAMebibyteLikeTheProcessWorkers)
{
    const PdfWorkerConnection connection = PdfWorkerStarters::InProcess()();
    EXPECT_GE(::fcntl(connection.ToWorker, F_GETPIPE_SZ), 1 << 20);
    EXPECT_GE(::fcntl(connection.FromWorker, F_GETPIPE_SZ), 1 << 20);
}

// The worker program beside the desktop program serves documents, and so does the desktop program in
// its worker role, which stands in where the worker program is missing.
TEST(PdfWorkerStartersTest, BothProgramsServeAsTheWorker)
{
    QTemporaryDir dir;
    const QString manual = vellix::testing::WorkerRealPdf(dir, QStringLiteral("bzip2/manual.pdf"));
    for (const QString &program :
        {vellix::testing::WorkerProgram(), vellix::testing::BinaryFolder() + QStringLiteral("/vellix")}) {
        SCOPED_TRACE(program.toStdString());
        const auto client = PdfWorkerClient::Create(PdfWorkerStarters::Process(program));
        EXPECT_EQ(AwaitInTest(client->OpenAsync(manual))->PageCount(), 38);
        AwaitInTest(client->DisposeAsync());
    }
}

// A fresh worker must be quick to start: the worker program loads none of the interface libraries.
TEST(PdfWorkerStartersTest, TheWorkerProgramLoadsNoInterfaceLibrary)
{
    const vellix::testing::ProgramResult needed
        = vellix::testing::RunProgram(QStringLiteral("ldd"), {vellix::testing::WorkerProgram()});
    ASSERT_EQ(needed.ExitCode, 0) << needed.Output.toStdString();
    for (const char *library : {"libQt6Quick", "libQt6Qml", "libQt6QuickControls2", "libQt6PrintSupport"}) {
        EXPECT_FALSE(needed.Output.contains(QLatin1String(library))) << library;
    }
    EXPECT_TRUE(needed.Output.contains(QLatin1String("libQt6Core"))); // the listing is real
}
