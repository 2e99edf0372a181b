/*
 * Runs a reader print flow against a fake PDF worker and a scripted print system, and checks the
 * notices, status texts and job requests that come out. The fixture supplies the flow's callbacks:
 * one plays the user in the dialog, one collects notices and one runs the job. PrintAsync goes
 * through the dialog first, while RunAsync takes a finished request and starts at the job. Tests
 * steer a print by setting m_choose and m_run before it starts, then read what the callbacks
 * recorded. The last two tests swap in the real printing path and count the pages of the PDF it
 * writes.
 */
#include "app/Printing/ReaderPrintFlow.h"

#include "app/Printing/PrintDialogViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "engine/PdfException.h"
#include "platform/core/Errors.h"
#include "tests/app/Reader/ReaderTabs.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/app/kit/FakePrinterBackend.h"
#include "tests/app/kit/RenderedJob.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/QtPrinters.h"
#include "ui/RelayCommand.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using lumivelle::printing::PagesRenderer;
using lumivelle::printing::PrintDialogViewModel;
using lumivelle::printing::PrintProgress;
using lumivelle::printing::PrintRequest;
using lumivelle::reader::PdfTabViewModel;
using lumivelle::reader::ReaderPrintFlow;
using quorin::pdfengine::PdfPageSize;
using quorin::ui::shell::NotificationSeverity;
using vellix::testing::AwaitInTest;
using vellix::testing::FakeDocument;
using vellix::testing::FakePdfWorkerClient;
using vellix::testing::FakePrinterBackend;

namespace {

// One notification as the flow raised it. The member order matters, because the notice callback
// fills it by position.
struct Notice {
    NotificationSeverity Severity;
    QString Title;
    QString Message;
};

// The flow over a 20-page tab of the fake worker, a scripted print system ("Home" the default) and a
// user who chooses in the dialog what the test says. The job runner renders every page through the tab,
// reports progress and honours the stop token like the real printing path; a test may replace it.
class ReaderPrintFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_backend->Add(QStringLiteral("Office"));
        // "Home" is added second and then made the default, so a request for "Home" shows that the
        // default was taken and not simply the first printer.
        m_backend->Add(QStringLiteral("Home"));
        m_backend->SetDefault(QStringLiteral("Home"));
        FakeDocument script = FakeDocument::WithPages(20);
        script.Info.CanPrint = true;
        m_tab = vellix::testing::OpenFakeTab(*m_client, m_dir.filePath(QStringLiteral("Minutes.pdf")), script);
    }

    // Disposal is asynchronous, so it is awaited here while the worker client and the temporary
    // folder still exist.
    void TearDown() override { AwaitInTest(m_tab->DisposeAsync()); }

    // The callbacks capture the fixture and look up m_choose and m_run only when they are called,
    // so a test may set either after building the flow, as long as it does so before printing. The
    // flow must not outlive the fixture.
    [[nodiscard]] std::unique_ptr<ReaderPrintFlow> Flow()
    {
        return std::make_unique<ReaderPrintFlow>(
            m_client, m_backend,
            [this](PrintDialogViewModel *dialog) -> QCoro::Task<> {
                ++m_dialogs;
                dialog->load();
                // The choice is made on a settled dialog. The second wait, after the choice, lets
                // whatever it set off finish before Print is executed.
                EXPECT_TRUE(vellix::testing::RunUntil([&] { return dialog->IsSettled(); }));
                // An unset m_choose means the user cancels. A test that wants to print with the
                // dialog's defaults must set a function that does nothing.
                if (m_choose) {
                    m_choose(*dialog);
                    EXPECT_TRUE(vellix::testing::RunUntil([&] { return dialog->IsSettled(); }));
                    dialog->PrintCommand()->Execute();
                } else {
                    dialog->CancelCommand()->Execute();
                }
                // Makes the lambda a coroutine, which its Task return type needs as nothing in the
                // body awaits.
                co_return;
            },
            [this](NotificationSeverity severity, const QString &title, const QString &message) {
                m_notices.push_back({severity, title, message});
            },
            [this](PrintRequest request, QString name, std::vector<PdfPageSize> sizes, PagesRenderer render,
                PrintProgress progress,
                std::stop_token stop) { return m_run(std::move(request), name, sizes, render, progress, stop); });
    }

    // Renders the pages through the tab's workers and "sends" each as it comes, as the printing path does.
    QCoro::Task<> Run(PrintRequest request, QString name, std::vector<PdfPageSize> sizes, PagesRenderer render,
        PrintProgress progress, std::stop_token stop)
    {
        // Recorded before any page renders, so a job that later fails or is cancelled still leaves
        // its request behind. An empty m_requests therefore means that this runner was never
        // reached.
        m_requests.push_back(request);
        m_names.push_back(name);
        m_sizes = sizes;
        co_await vellix::testing::RenderJobPages(std::move(render), request.Pages, std::move(progress), stop);
    }

    void ChooseRange(const QString &range)
    {
        // The range is captured by value because the function runs later, when the dialog opens.
        // The text counts pages from 1, while the request counts from 0: "2-4" becomes {1, 2, 3}.
        m_choose = [range](PrintDialogViewModel &dialog) {
            dialog.SetPagesIndex(2);
            dialog.SetRangeText(range);
        };
    }

    QTemporaryDir m_dir;
    std::shared_ptr<FakePdfWorkerClient> m_client = FakePdfWorkerClient::Create();
    std::shared_ptr<FakePrinterBackend> m_backend = std::make_shared<FakePrinterBackend>();
    std::unique_ptr<PdfTabViewModel> m_tab;
    // What the user does in the dialog before pressing Print; left empty, the dialog is cancelled.
    std::function<void(PrintDialogViewModel &)> m_choose;
    // The job runner, by default Run. A replacement that doesn't call Run leaves m_requests,
    // m_names and m_sizes untouched.
    std::function<QCoro::Task<>(
        PrintRequest, QString, std::vector<PdfPageSize>, PagesRenderer, PrintProgress, std::stop_token)>
        m_run = [this](PrintRequest request, QString name, std::vector<PdfPageSize> sizes, PagesRenderer render,
                    PrintProgress progress, std::stop_token stop) {
            return Run(
                std::move(request), std::move(name), std::move(sizes), std::move(render), std::move(progress), stop);
        };
    // Counts dialog openings, which tells a print refused beforehand (0) from one cancelled in the
    // dialog (1).
    int m_dialogs = 0;
    std::vector<Notice> m_notices;
    std::vector<PrintRequest> m_requests;
    std::vector<QString> m_names;
    std::vector<PdfPageSize> m_sizes;
};

TEST_F(ReaderPrintFlowTest, ADocumentThatForbidsPrintingShowsTheWarningAndNoDialog)
{
    FakeDocument script = FakeDocument::WithPages(2);
    script.Info.CanPrint = false;
    const auto locked = vellix::testing::OpenFakeTab(*m_client, m_dir.filePath(QStringLiteral("Locked.pdf")), script);
    const auto flow = Flow();

    AwaitInTest(flow->PrintAsync(locked.get()));

    EXPECT_EQ(m_dialogs, 0);
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0].Severity, NotificationSeverity::Warning);
    EXPECT_EQ(m_notices[0].Title, QStringLiteral("Printing is not allowed"));
    EXPECT_EQ(m_notices[0].Message, QStringLiteral("The document's owner does not allow printing it."));
    // TearDown disposes only m_tab, so a tab opened by a test has to be disposed by that test.
    AwaitInTest(locked->DisposeAsync());
}

TEST_F(ReaderPrintFlowTest, CancellingTheDialogChangesNothing)
{
    // m_choose stays unset, so the dialog callback executes Cancel.
    const auto flow = Flow();
    AwaitInTest(flow->PrintAsync(m_tab.get()));

    EXPECT_EQ(m_dialogs, 1);
    EXPECT_TRUE(m_notices.empty());
    EXPECT_TRUE(m_requests.empty());
    EXPECT_FALSE(flow->IsPrinting());
}

TEST_F(ReaderPrintFlowTest, PrintsTheChosenPagesWithProgressAndReportsSuccess)
{
    ChooseRange(QStringLiteral("2-4"));
    const auto flow = Flow();
    QStringList statuses;
    // Reads the status inside the signal, so each intermediate text is kept and not just the final
    // one.
    QObject::connect(flow.get(), &ReaderPrintFlow::PrintStatusChanged, [&] { statuses.append(flow->PrintStatus()); });

    AwaitInTest(flow->PrintAsync(m_tab.get()));

    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].Printer, QStringLiteral("Home"));
    EXPECT_EQ(m_requests[0].Pages, std::vector<int>({1, 2, 3}));
    EXPECT_TRUE(m_requests[0].Settings.has_value());
    EXPECT_EQ(m_names[0], m_tab->Title());
    // The runner gets the sizes of all 20 pages, not just of the three chosen ones.
    EXPECT_EQ(m_sizes.size(), 20u);
    // Three pages give four progress texts, since the count starts at 0 before the first page is
    // done. The empty text at the end clears the status.
    EXPECT_EQ(statuses,
        QStringList(
            {"Printing page 0 of 3…", "Printing page 1 of 3…", "Printing page 2 of 3…", "Printing page 3 of 3…", ""}));
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0].Severity, NotificationSeverity::Success);
    EXPECT_EQ(m_notices[0].Title, QStringLiteral("Sent 3 pages to the printer"));
    EXPECT_EQ(m_notices[0].Message, m_tab->Title());
    EXPECT_FALSE(flow->IsPrinting());
    EXPECT_TRUE(flow->CanPrint());
}

TEST_F(ReaderPrintFlowTest, APrinterThatDisappearedAfterTheDialogFailsWithItsName)
{
    // The printer changes after the dialog has loaded but before Print is executed. The job runner
    // is never called, so the flow has to notice the loss between the dialog and the job.
    m_choose = [this](PrintDialogViewModel &) { m_backend->Change(QStringLiteral("Home"), {{}, std::nullopt}); };
    const auto flow = Flow();

    AwaitInTest(flow->PrintAsync(m_tab.get()));

    EXPECT_TRUE(m_requests.empty());
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0].Severity, NotificationSeverity::Error);
    EXPECT_EQ(m_notices[0].Title, QStringLiteral("Printing failed"));
    EXPECT_EQ(m_notices[0].Message, QStringLiteral("The printer \"Home\" cannot be reached."));
    EXPECT_FALSE(flow->IsPrinting());
}

TEST_F(ReaderPrintFlowTest, CancellingDuringTheJobStopsItAndThePrintCommandComesBack)
{
    // Set but doing nothing, so Print is executed with the dialog's defaults instead of Cancel.
    m_choose = [](PrintDialogViewModel &) {}; // all 20 pages
    const auto flow = Flow();
    bool busyWhileRunning = false;
    // Acts from inside the status signal, while the job is still under way. If the nested print
    // were not turned away, m_dialogs would reach 2.
    QObject::connect(flow.get(), &ReaderPrintFlow::PrintStatusChanged, [&] {
        if (flow->PrintStatus() == QStringLiteral("Printing page 3 of 20…")) {
            busyWhileRunning = flow->IsPrinting() && !flow->CanPrint();
            AwaitInTest(flow->PrintAsync(m_tab.get())); // a second print while one runs does nothing
            flow->CancelPrint();
        }
    });

    AwaitInTest(flow->PrintAsync(m_tab.get()));

    EXPECT_TRUE(busyWhileRunning);
    EXPECT_EQ(m_dialogs, 1);
    // Exactly one notice: the cancelled job must not also be reported as a failure or a success.
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0].Severity, NotificationSeverity::Info);
    EXPECT_EQ(m_notices[0].Title, QStringLiteral("Printing cancelled"));
    EXPECT_EQ(m_notices[0].Message, m_tab->Title());
    EXPECT_FALSE(flow->IsPrinting());
    EXPECT_EQ(flow->PrintStatus(), QString());
}

TEST_F(ReaderPrintFlowTest, APageThatCannotBeRenderedFailsTheJobWithItsMessage)
{
    ChooseRange(QStringLiteral("1-3"));
    const auto flow = Flow();
    m_run = [this](PrintRequest request, QString name, std::vector<PdfPageSize> sizes, PagesRenderer render,
                PrintProgress progress, std::stop_token stop) {
        // Armed only once the job starts, so that no earlier render can use up the failure.
        m_client->FailNext(vellix::testing::FakeCall::Render,
            quorin::pdfengine::PdfException(quorin::pdfengine::PdfError::InvalidFormat,
                QStringLiteral("The file is not a valid PDF or is damaged.")));
        return Run(std::move(request), std::move(name), std::move(sizes), std::move(render), std::move(progress), stop);
    };

    AwaitInTest(flow->PrintAsync(m_tab.get()));

    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0].Severity, NotificationSeverity::Error);
    EXPECT_EQ(m_notices[0].Title, QStringLiteral("Printing failed"));
    EXPECT_EQ(m_notices[0].Message, QStringLiteral("The file is not a valid PDF or is damaged."));
    EXPECT_FALSE(flow->IsPrinting());
}

// A tab closed while its pages render ends its job as cancelled, whatever the renders then report.
TEST_F(ReaderPrintFlowTest, ClosingTheTabDuringTheJobCancelsIt)
{
    // Uses a tab of its own, because the test destroys it midway and TearDown still needs m_tab.
    FakeDocument script = FakeDocument::WithPages(6);
    script.Info.CanPrint = true;
    auto closing = vellix::testing::OpenFakeTab(*m_client, m_dir.filePath(QStringLiteral("Closing.pdf")), script);
    // Copied now, since the tab is gone by the time the notice is checked.
    const QString title = closing->Title();
    const auto flow = Flow();
    m_client->HoldRenders();

    // The task is kept and not awaited yet, so the test can close the tab while the job hangs on
    // the held renders.
    QCoro::Task<bool> job = flow->RunAsync(closing.get(), {QStringLiteral("Home"), std::nullopt, {0, 1, 2, 3}, {}});
    // Closing before a render is held would not test a job caught in the middle of rendering.
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return m_client->HeldRenderCount() > 0; }));
    // The order matters: the tab is disposed and destroyed first, and only then are the renders
    // released, so their results arrive when the tab no longer exists.
    AwaitInTest(closing->DisposeAsync());
    closing.reset();
    m_client->ReleaseRenders();

    // A cancelled job yields false; the successful save in the last test yields true.
    EXPECT_FALSE(AwaitInTest(std::move(job)));
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0].Severity, NotificationSeverity::Info);
    EXPECT_EQ(m_notices[0].Title, QStringLiteral("Printing cancelled"));
    EXPECT_EQ(m_notices[0].Message, title);
    EXPECT_FALSE(flow->IsPrinting());
}

// The flow's job through the real printing path into a file, checked by poppler.
TEST_F(ReaderPrintFlowTest, TheJobRunsThroughThePrintingPath)
{
    ChooseRange(QStringLiteral("5, 7"));
    const QString file = m_dir.filePath(QStringLiteral("printed.pdf"));
    m_run = [file](PrintRequest request, QString name, std::vector<PdfPageSize> sizes, PagesRenderer render,
                PrintProgress progress, std::stop_token stop) {
        request.Printer.clear(); // the scripted printer is not a system queue: print to the file instead
        return lumivelle::printing::QtPrinting::PrintAsync(
            std::move(request), std::move(name), std::move(sizes), std::move(render), std::move(progress), stop, file);
    };
    const auto flow = Flow();

    AwaitInTest(flow->PrintAsync(m_tab.get()));

    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0].Title, QStringLiteral("Sent 2 pages to the printer"));
    const vellix::testing::ProgramResult info = vellix::testing::RunProgram(QStringLiteral("pdfinfo"), {file});
    // The line break after the number matters: without it "Pages: 20", the whole document, would
    // match as well.
    EXPECT_TRUE(info.Output.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))))
        << info.Output.toStdString();
}

// "Save as PDF" (the PDF printer, which has no queue) writes the printout into the chosen file through the
// real printing path, and the notice says the file was saved, naming it, instead of "sent to the printer".
TEST_F(ReaderPrintFlowTest, SavingAsPdfWritesTheFileAndSaysItWasSaved)
{
    // Gives the scripted print system an entry under the empty name, which the request below uses
    // as its printer.
    m_backend->Change(QString(), vellix::testing::FakePrinter {});
    const QString file = m_dir.filePath(QStringLiteral("Minutes (printed).pdf"));
    m_run = [](PrintRequest request, QString name, std::vector<PdfPageSize> sizes, PagesRenderer render,
                PrintProgress progress, std::stop_token stop) {
        // The target file travels inside the request here, whereas the previous test passes it as
        // an extra argument.
        return lumivelle::printing::QtPrinting::PrintAsync(
            std::move(request), std::move(name), std::move(sizes), std::move(render), std::move(progress), stop);
    };
    const auto flow = Flow();

    // Indexes 0, 2 and 4 are pages 1, 3 and 5, so the saved file must have three pages.
    EXPECT_TRUE(AwaitInTest(flow->RunAsync(m_tab.get(), {QString(), std::nullopt, {0, 2, 4}, {}, file})));

    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0].Severity, NotificationSeverity::Success);
    // The title carries the bare file name, the message the full path.
    EXPECT_EQ(m_notices[0].Title, QStringLiteral("Saved \"Minutes (printed).pdf\""));
    EXPECT_EQ(m_notices[0].Message, file);
    const vellix::testing::ProgramResult info = vellix::testing::RunProgram(QStringLiteral("pdfinfo"), {file});
    EXPECT_TRUE(info.Output.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))))
        << info.Output.toStdString();
}

} // namespace
