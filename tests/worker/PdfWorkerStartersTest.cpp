#include "engine/worker/PdfWorkerStarters.h"
#include "engine/export/PdfExport.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfToolCatalog.h"
#include "engine/worker/PdfWorkerClient.h"
#include "platform/core/Errors.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerProcessTest.h"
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
// its worker role, which stands in where the worker program is missing; both take the requests beyond
// showing pages from the tools module.
TEST(PdfWorkerStartersTest, BothProgramsServeAsTheWorker)
{
    QTemporaryDir dir;
    const QString manual = vellix::testing::WorkerRealPdf(dir, QStringLiteral("bzip2/manual.pdf"));
    for (const QString &program :
        {vellix::testing::WorkerProgram(), vellix::testing::BinaryFolder() + QStringLiteral("/vellix")}) {
        SCOPED_TRACE(program.toStdString());
        const auto client = PdfWorkerClient::Create(PdfWorkerStarters::Process(program));
        const auto document = AwaitInTest(client->OpenAsync(manual));
        EXPECT_EQ(document->PageCount(), 38);
        EXPECT_TRUE(AwaitInTest(document->GetMarksAsync(0)).empty());
        AwaitInTest(client->DisposeAsync());
    }
}

// The desktop program links the engine's reading and rendering; the requests beyond showing pages, with
// qpdf, Cairo and the libraries they bring, come with the tools module in its worker role, printing (Qt
// Print Support, with Qt Widgets) with the printing module, and libcurl (with its TLS stack) is bound
// when the first web request is made.
TEST(PdfWorkerStartersTest, TheDesktopProgramLinksNeitherTheWorkerToolsNorPrinting)
{
    const vellix::testing::ProgramResult needed = vellix::testing::RunProgram(
        QStringLiteral("ldd"), {vellix::testing::BinaryFolder() + QStringLiteral("/vellix")});
    ASSERT_EQ(needed.ExitCode, 0) << needed.Output.toStdString();
    for (const char *library : {"libqpdf", "libcairo", "libpixman", "libharfbuzz-subset", "libcurl", "libgnutls",
             "libQt6PrintSupport", "libQt6Widgets"}) {
        EXPECT_FALSE(needed.Output.contains(QLatin1String(library))) << library;
    }
    EXPECT_TRUE(needed.Output.contains(QLatin1String("libQt6Quick"))); // the listing is real
}

// A fresh worker must be quick to start: the worker program loads none of the interface libraries, and
// none of those that only the requests beyond showing pages need (they come with its tools module), nor
// the cryptography library, which only an encrypted document needs (bound when one is opened).
TEST(PdfWorkerStartersTest, TheWorkerProgramLoadsOnlyWhatShowingPagesNeeds)
{
    const vellix::testing::ProgramResult needed
        = vellix::testing::RunProgram(QStringLiteral("ldd"), {vellix::testing::WorkerProgram()});
    ASSERT_EQ(needed.ExitCode, 0) << needed.Output.toStdString();
    for (const char *library : {"libQt6Quick", "libQt6Qml", "libQt6QuickControls2", "libQt6PrintSupport", "libQt6Gui",
             "libqpdf", "libcairo", "libharfbuzz", "libfontconfig", "libzip", "libpugixml", "libcrypto", "libssl"}) {
        EXPECT_FALSE(needed.Output.contains(QLatin1String(library))) << library;
    }
    EXPECT_TRUE(needed.Output.contains(QLatin1String("libQt6Core"))); // the listing is real

    const vellix::testing::ProgramResult tools = vellix::testing::RunProgram(
        QStringLiteral("ldd"), {vellix::testing::BinaryFolder() + QStringLiteral("/vellix-worker-tools.so")});
    ASSERT_EQ(tools.ExitCode, 0) << tools.Output.toStdString();
    EXPECT_TRUE(tools.Output.contains(QLatin1String("libqpdf"))) << tools.Output.toStdString();
}

namespace {

class PdfWorkerStartersProcessTest : public vellix::testing::WorkerProcessTest
{
};

} // namespace

// The cryptography library is bound when the worker's own reader first decrypts a document (a form's
// field tree is read with it before the page is drawn), not at the worker's start.
TEST_F(PdfWorkerStartersProcessTest, TheWorkerLoadsTheCryptographyLibraryWhenItFirstDecrypts)
{
    const QString manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
    const auto plain = AwaitInTest(m_client->OpenAsync(manual));
    EXPECT_EQ(AwaitInTest(plain->RenderAsync(0, 10, 10, 0)).size(), 400);
    EXPECT_FALSE(vellix::testing::MapsLibrary(LatestWorker(), QStringLiteral("/libcrypto.so")));

    const QString form = vellix::testing::WriteTestFile(m_dir, QStringLiteral("form.pdf"),
        vellix::testing::BuildPdf({"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R] >>",
            "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [20 20 180 40] /P 3 0 R >>"}));
    const auto document
        = AwaitInTest(m_client->OpenAsync(vellix::testing::WorkerEncryptedCopy(m_dir, form), QStringLiteral("secret")));
    EXPECT_TRUE(document->Info().IsEncrypted);
    EXPECT_TRUE(document->Info().HasForm);
    EXPECT_EQ(AwaitInTest(document->RenderAsync(0, 10, 10, 0)).size(), 400);
    EXPECT_TRUE(vellix::testing::MapsLibrary(LatestWorker(), QStringLiteral("/libcrypto.so")));
}

// An export written from page layouts is served by the small export module: the worker maps neither the
// tools module nor the libraries behind it, nor the render slot the client shared, which only a drawn page
// needs, and an HTML export not even the zip library, which a Word package then binds. A page-picture
// export loads the tools module in the same worker, and a drawn page maps the slot.
TEST_F(PdfWorkerStartersProcessTest, ATextExportLoadsOnlyTheExportModuleAndARenderMapsTheSlot)
{
    using namespace quorin::pdfengine::conversion;
    const QString manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
    const auto document = AwaitInTest(m_client->OpenAsync(manual));
    const auto exportPages = [&](PdfExportFormat format, const QString &name) {
        const QString path = m_dir.filePath(name);
        const PdfExportResult result
            = AwaitInTest(document->RunToolAsync<PdfToolCatalog::Export>(PdfExportRequest {format, {0, 1}, path, 72}));
        EXPECT_EQ(result.Pages, 2) << name.toStdString();
        QFile output(path);
        EXPECT_TRUE(output.open(QIODevice::ReadOnly) && output.size() > 0) << name.toStdString();
        return output.read(2);
    };
    const auto maps
        = [this](const char *library) { return vellix::testing::MapsLibrary(LatestWorker(), QLatin1String(library)); };

    EXPECT_TRUE(exportPages(PdfExportFormat::Html, QStringLiteral("manual.html")) == "<!");
    const pid_t worker = LatestWorker();
    EXPECT_TRUE(maps("/vellix-worker-export.so"));
    for (const char *library :
        {"/vellix-worker-tools.so", "/libQt6Gui", "/libqpdf", "/libcairo", "/libzip", "/libcrypto", "vellix-render"}) {
        EXPECT_FALSE(maps(library)) << library;
    }

    EXPECT_TRUE(exportPages(PdfExportFormat::WordText, QStringLiteral("manual.docx")) == "PK"); // a zip package
    EXPECT_TRUE(exportPages(PdfExportFormat::Excel, QStringLiteral("manual.xlsx")) == "PK");
    EXPECT_TRUE(maps("/libzip"));
    EXPECT_FALSE(maps("/vellix-worker-tools.so"));

    EXPECT_TRUE(exportPages(PdfExportFormat::WordPictures, QStringLiteral("pictures.docx")) == "PK");
    EXPECT_EQ(LatestWorker(), worker);
    EXPECT_TRUE(maps("/vellix-worker-tools.so"));
    EXPECT_FALSE(maps("vellix-render"));

    EXPECT_EQ(AwaitInTest(document->RenderAsync(0, 10, 10, 0)).size(), 400);
    EXPECT_TRUE(maps("vellix-render"));
}

// Without its modules the worker program still shows pages, and answers a request that needs a module
// with an error that names it; the client then starts a new worker.
TEST(PdfWorkerStartersTest, AWorkerWithoutItsModulesShowsPagesAndRefusesTheRest)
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
    const auto refusal = [](const auto &request) {
        try {
            request();
        } catch (const quorin::core::Exception &error) {
            return error.Message();
        }
        return QStringLiteral("no error");
    };
    const QString marks = refusal([&] { (void)AwaitInTest(document->GetMarksAsync(0)); });
    EXPECT_TRUE(marks.contains(QLatin1String("could not load its tools: The worker's tools module")))
        << marks.toStdString();

    const auto reopened = AwaitInTest(client->OpenAsync(manual));
    const QString exported = refusal([&] {
        (void)AwaitInTest(reopened->RunToolAsync<PdfToolCatalog::Export>(
            quorin::pdfengine::conversion::PdfExportRequest {quorin::pdfengine::conversion::PdfExportFormat::Html, {0},
                dir.filePath(QStringLiteral("manual.html")), 72}));
    });
    EXPECT_TRUE(exported.contains(QLatin1String("The worker's export module vellix-worker-export.so")))
        << exported.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("manual.html"))));
    AwaitInTest(client->DisposeAsync());
}
