#include "engine/worker/PdfWorkerStarters.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfWorkerClient.h"
#include "platform/core/Errors.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerTestFiles.h"

#include <QFile>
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

// A fresh worker must be quick to start: the worker program loads none of the interface libraries, and
// none of those that only the requests beyond showing pages need (they come with its tools module).
TEST(PdfWorkerStartersTest, TheWorkerProgramLoadsOnlyWhatShowingPagesNeeds)
{
    const vellix::testing::ProgramResult needed
        = vellix::testing::RunProgram(QStringLiteral("ldd"), {vellix::testing::WorkerProgram()});
    ASSERT_EQ(needed.ExitCode, 0) << needed.Output.toStdString();
    for (const char *library : {"libQt6Quick", "libQt6Qml", "libQt6QuickControls2", "libQt6PrintSupport", "libQt6Gui",
             "libqpdf", "libcairo", "libharfbuzz", "libfontconfig", "libzip", "libpugixml"}) {
        EXPECT_FALSE(needed.Output.contains(QLatin1String(library))) << library;
    }
    EXPECT_TRUE(needed.Output.contains(QLatin1String("libQt6Core"))); // the listing is real

    const vellix::testing::ProgramResult tools = vellix::testing::RunProgram(
        QStringLiteral("ldd"), {vellix::testing::BinaryFolder() + QStringLiteral("/vellix-worker-tools.so")});
    ASSERT_EQ(tools.ExitCode, 0) << tools.Output.toStdString();
    EXPECT_TRUE(tools.Output.contains(QLatin1String("libqpdf"))) << tools.Output.toStdString();
}

// Without its tools module the worker program still shows pages, and answers a request that needs the
// module with an error that says so; the client then starts a new worker.
TEST(PdfWorkerStartersTest, AWorkerWithoutItsToolsModuleShowsPagesAndRefusesTheRest)
{
    QTemporaryDir dir;
    const QString manual = vellix::testing::WorkerRealPdf(dir, QStringLiteral("bzip2/manual.pdf"));
    const QString program = dir.filePath(QStringLiteral("vellix-worker"));
    ASSERT_TRUE(QFile::copy(vellix::testing::WorkerProgram(), program));
    ASSERT_TRUE(QFile::copy(vellix::testing::BinaryFolder() + QStringLiteral("/libpdfium.so"),
        dir.filePath(QStringLiteral("libpdfium.so"))));
    const auto client = PdfWorkerClient::Create(PdfWorkerStarters::Process(program));
    const auto document = AwaitInTest(client->OpenAsync(manual));
    EXPECT_EQ(AwaitInTest(document->RenderAsync(0, 10, 10, 0)).size(), 400);
    try {
        (void)AwaitInTest(document->GetMarksAsync(0));
        ADD_FAILURE() << "marks were read without the tools module";
    } catch (const quorin::core::Exception &error) {
        EXPECT_TRUE(error.Message().contains(QLatin1String("could not load its tools")))
            << error.Message().toStdString();
    }
    AwaitInTest(client->DisposeAsync());
}
