/*
 * Drives printing from a reader's commands to the notice the user sees, with no real printer,
 * worker process or dialog. A test opens a tab and executes a command; the controller then calls
 * back into the fixture, first Present for the dialog and then Run for the job. Both leave their
 * traces in the fixture's counters, which the tests compare with the controller's state, status
 * text and notices. The m_onPage hook lets a test look at the job, or cancel it, while it is still
 * running.
 */
#include "app/Printing/PrintingController.h"
#include "app/Printing/PrintDialogViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Tabs/TabsController.h"
#include "platform/core/Errors.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/app/kit/FakePrinterBackend.h"
#include "tests/app/kit/RenderedJob.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellViewModel.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>

using lumivelle::ReaderPageViewModel;
using lumivelle::printing::PagesRenderer;
using lumivelle::printing::PrintDialogViewModel;
using lumivelle::printing::PrintingController;
using lumivelle::printing::PrintProgress;
using lumivelle::printing::PrintRequest;
using lumivelle::reader::PdfTabViewModel;
using lumivelle::reader::ReaderPrintServices;
using quorin::pdfengine::PdfPageSize;
using quorin::ui::shell::NotificationSeverity;
using vellix::testing::AppTestContext;
using vellix::testing::AwaitInTest;
using vellix::testing::FakeDocument;
using vellix::testing::FakePdfWorkerClient;
using vellix::testing::FakePrinterBackend;
using vellix::testing::ScriptedDialogService;

namespace {

// A copy of what a notification shows, so that a test can compare it without holding on to the
// shell's item.
struct Notice {
    NotificationSeverity Severity;
    QString Title;
    QString Message;
};

// A reader over the fake worker that prints through a scripted print system ("Home" the default) and a
// user who chooses Print in the dialog. The job renders each page through the tab and reports it, like the
// printing path; OnPage runs after each page while the job is still running.
class PrintingControllerTest : public ::testing::Test
{
protected:
    PrintingControllerTest()
    {
        m_app.Context->SetDialogs(m_dialogService);
        m_backend->Add(QStringLiteral("Home"));
        m_backend->SetDefault(QStringLiteral("Home"));
        // Delivers what construction has queued, so that a test starts from a settled reader.
        QCoreApplication::processEvents();
    }

    PdfTabViewModel *Open(const QString &name, bool canPrint = true)
    {
        FakeDocument script = FakeDocument::WithPages(4);
        // The permission has to be set before AddDocument, which takes the script over by move.
        script.Info.CanPrint = canPrint;
        const QString path = m_app.PlainFile(name);
        m_client->AddDocument(path, std::move(script));
        PdfTabViewModel *tab = AwaitInTest(m_reader.TabsFeature()->OpenPathAsync(path, std::nullopt, true));
        // Taken after the open has finished, so that a notice raised by opening a tab is not
        // counted as one of printing. A second Open moves the mark again.
        m_earlierNotices = m_app.Shell->Notifications()->Items().size();
        return tab;
    }

    // The notices since the last tab opened.
    [[nodiscard]] std::vector<Notice> Notices() const
    {
        std::vector<Notice> notices;
        const auto items = m_app.Shell->Notifications()->Items();
        // Relies on new notices being appended: the mark is a position in the list, not an
        // identity.
        for (auto i = m_earlierNotices; i < items.size(); ++i) {
            notices.push_back({items[i]->Severity(), items[i]->Title(), items[i]->Message()});
        }
        return notices;
    }

    QCoro::Task<> Present(PrintDialogViewModel *dialog)
    {
        ++m_dialogsShown;
        dialog->load();
        // EXPECT rather than ASSERT, because a failed ASSERT runs a plain return, which a
        // coroutine does not allow. Print is executed after the dialog has settled, when its
        // printers and choices are there.
        EXPECT_TRUE(vellix::testing::RunUntil([&] { return dialog->IsSettled(); }));
        dialog->PrintCommand()->Execute();
        co_return;
    }

    QCoro::Task<> Run(PrintRequest request, QString name, std::vector<PdfPageSize>, PagesRenderer render,
        PrintProgress progress, std::stop_token stop)
    {
        // Recorded before the first page renders, so a job that is cancelled later still counts as
        // started.
        m_jobs.push_back(name);
        co_await vellix::testing::RenderJobPages(
            std::move(render), request.Pages,
            [this, progress](int sent) {
                // The controller hears of the page first, so the hook sees the state after that
                // report. The hook is optional, and calling an empty std::function would throw.
                progress(sent);
                if (m_onPage) {
                    m_onPage(sent);
                }
            },
            stop);
    }

    [[nodiscard]] ReaderPrintServices Services()
    {
        // The lambdas hand over to member coroutines, whose arguments are taken by value and live
        // in the coroutine's own frame. A coroutine lambda would instead depend on the lambda
        // object, with its captured this, staying alive across each suspension.
        return {m_backend, [this](PrintDialogViewModel *dialog) { return Present(dialog); },
            [this](PrintRequest request, QString name, std::vector<PdfPageSize> sizes, PagesRenderer render,
                PrintProgress progress, std::stop_token stop) {
                return Run(std::move(request), std::move(name), std::move(sizes), std::move(render),
                    std::move(progress), stop);
            }};
    }

    [[nodiscard]] PrintingController *Printing() const { return m_reader.Printing(); }
    // Takes the reader as an argument so that the reader of a secondary window can be asked as
    // well. The cast gives null if the command is of another type.
    [[nodiscard]] static quorin::ui::AsyncRelayCommand *PrintCommand(const ReaderPageViewModel &reader)
    {
        return qobject_cast<quorin::ui::AsyncRelayCommand *>(reader.Printing()->Command("printCommand"));
    }
    [[nodiscard]] quorin::ui::AsyncRelayCommand *PrintTabCommand() const
    {
        return qobject_cast<quorin::ui::AsyncRelayCommand *>(Printing()->Command("printTabCommand"));
    }
    [[nodiscard]] quorin::ui::RelayCommand *CancelPrintCommand() const
    {
        return qobject_cast<quorin::ui::RelayCommand *>(Printing()->Command("cancelPrintCommand"));
    }

    AppTestContext m_app;
    std::shared_ptr<FakePdfWorkerClient> m_client = FakePdfWorkerClient::Create();
    std::shared_ptr<ScriptedDialogService> m_dialogService = std::make_shared<ScriptedDialogService>();
    std::shared_ptr<FakePrinterBackend> m_backend = std::make_shared<FakePrinterBackend>();
    int m_dialogsShown = 0;
    // The names of the jobs started, in order.
    std::vector<QString> m_jobs;
    std::function<void(int)> m_onPage;
    qsizetype m_earlierNotices = 0;
    // Declared last on purpose: Services() copies m_backend while this member is being built, so
    // the members above must exist by then. Destruction runs in reverse, so the reader goes before
    // the fields its callbacks use.
    ReaderPageViewModel m_reader {*m_app.Context, m_client, Services(), false};
};

} // namespace

TEST_F(PrintingControllerTest, PrintingRunsTheJobAndDisablesThePrintCommandUntilItEnds)
{
    PdfTabViewModel *tab = Open(QStringLiteral("Minutes.pdf"));
    std::vector<bool> printing;
    QObject::connect(
        Printing(), &PrintingController::IsPrintingChanged, [&] { printing.push_back(Printing()->IsPrinting()); });
    QStringList statuses;
    QObject::connect(
        Printing(), &PrintingController::PrintStatusChanged, [&] { statuses.append(Printing()->PrintStatus()); });
    // The tab strip's entry starts the job, so the print command is idle and only its rule disables it.
    bool printingWhileRunning = false;
    // Both flags start at the opposite of what is expected, so the test also fails if the hook
    // never runs.
    bool printEnabledWhileRunning = true;
    m_onPage = [&](int) {
        printingWhileRunning = Printing()->property("isPrinting").toBool();
        printEnabledWhileRunning = PrintCommand(m_reader)->CanExecute();
    };
    int printEnablingChanges = 0;
    QObject::connect(
        PrintCommand(m_reader), &quorin::ui::AsyncRelayCommand::CanExecuteChanged, [&] { ++printEnablingChanges; });

    AwaitInTest(PrintTabCommand()->ExecuteAsync(QVariant::fromValue<QObject *>(tab)));

    EXPECT_EQ(m_dialogsShown, 1);
    EXPECT_EQ(m_jobs, std::vector<QString>({tab->Title()}));
    // One change to true and one back to false, with no flicker between pages.
    EXPECT_EQ(printing, std::vector<bool>({true, false}));
    EXPECT_TRUE(printingWhileRunning);
    EXPECT_FALSE(printEnabledWhileRunning);
    // At least one change when the job disables the command and one when its end enables it;
    // further signals do no harm.
    EXPECT_GE(printEnablingChanges, 2);
    // The status appears before any page is sent, hence page 0, and is cleared at the end.
    EXPECT_EQ(statuses.first(), QStringLiteral("Printing page 0 of 4…"));
    EXPECT_EQ(statuses.last(), QString());
    EXPECT_TRUE(PrintCommand(m_reader)->CanExecute());
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(Notices()[0].Severity, NotificationSeverity::Success);
    EXPECT_EQ(Notices()[0].Title, QStringLiteral("Sent 4 pages to the printer"));
}

TEST_F(PrintingControllerTest, PrintingATabFromTheStripSelectsItFirstAndNoTabPrintsNothing)
{
    PdfTabViewModel *first = Open(QStringLiteral("First.pdf"));
    PdfTabViewModel *second = Open(QStringLiteral("Second.pdf"));
    ASSERT_EQ(m_reader.SelectedDocument(), second);

    // A null tab must not fall back to the selected one, which would print Second.pdf here.
    AwaitInTest(PrintTabCommand()->ExecuteAsync(QVariant::fromValue<QObject *>(nullptr)));
    EXPECT_EQ(m_dialogsShown, 0);

    AwaitInTest(PrintTabCommand()->ExecuteAsync(QVariant::fromValue<QObject *>(first)));
    EXPECT_EQ(m_reader.SelectedDocument(), first);
    // A single entry also proves that the call without a tab started no job.
    EXPECT_EQ(m_jobs, std::vector<QString>({first->Title()}));
}

TEST_F(PrintingControllerTest, TheCancelCommandStopsTheRunningJob)
{
    PdfTabViewModel *tab = Open(QStringLiteral("Minutes.pdf"));
    // Cancels from inside the job, after the second of four pages, so there is still work left to
    // stop.
    m_onPage = [&](int page) {
        if (page == 2) {
            CancelPrintCommand()->Execute();
        }
    };

    AwaitInTest(PrintCommand(m_reader)->ExecuteAsync());

    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(Notices()[0].Severity, NotificationSeverity::Info);
    EXPECT_EQ(Notices()[0].Title, QStringLiteral("Printing cancelled"));
    EXPECT_EQ(Notices()[0].Message, tab->Title());
    EXPECT_FALSE(Printing()->IsPrinting());
    EXPECT_EQ(Printing()->PrintStatus(), QString());
    // Cancelling with no job running does nothing.
    CancelPrintCommand()->Execute();
    EXPECT_EQ(Notices().size(), 1u);
}

TEST_F(PrintingControllerTest, ATabWhoseOwnerForbidsPrintingGetsTheNoticeAndNoDialog)
{
    // The print command is still executed for such a tab: the refusal comes as a warning, not as a
    // command that silently does nothing.
    Open(QStringLiteral("Locked.pdf"), false);

    AwaitInTest(PrintCommand(m_reader)->ExecuteAsync());

    EXPECT_EQ(m_dialogsShown, 0);
    EXPECT_TRUE(m_jobs.empty());
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(Notices()[0].Severity, NotificationSeverity::Warning);
    EXPECT_EQ(Notices()[0].Title, QStringLiteral("Printing is not allowed"));
}

TEST_F(PrintingControllerTest, AReaderOfASecondaryWindowPrintsThroughTheSameServices)
{
    PdfTabViewModel *tab = Open(QStringLiteral("Minutes.pdf"));
    // Makes the other tab the selected one in the main reader, so a job named after Minutes.pdf
    // has to come from the secondary reader.
    Open(QStringLiteral("Other.pdf"));
    ReaderPageViewModel *secondary = nullptr;
    QObject::connect(
        &m_reader, &ReaderPageViewModel::NewWindowRequested, [&](ReaderPageViewModel *reader) { secondary = reader; });
    m_reader.CommandAs<quorin::ui::RelayCommand>("tabs.openInNewWindowCommand")
        ->Execute(QVariant::fromValue<QObject *>(tab));
    // Checked without running the event loop, so the command has to emit the signal before Execute
    // returns.
    ASSERT_NE(secondary, nullptr);

    AwaitInTest(PrintCommand(*secondary)->ExecuteAsync());

    // The job lands in this fixture's list, which shows that the secondary reader was given the
    // same callbacks.
    EXPECT_EQ(m_jobs, std::vector<QString>({tab->Title()}));
}

// The application's dialog needs the QML engine of the main window the dialog service is bound to; a
// dialog service without one is a wiring fault, reported as such rather than a dialog that never shows.
TEST_F(PrintingControllerTest, TheApplicationsDialogNeedsTheMainWindowsEngine)
{
    // The application's own services instead of the fixture's, over a context whose dialog service
    // is the scripted one, with no main window engine behind it.
    const ReaderPrintServices services = ReaderPrintServices::Application(*m_app.Context);
    PrintDialogViewModel model(
        m_backend, QStringLiteral("a.pdf"), std::vector<PdfPageSize>(1, PdfPageSize {612, 792}), 1, {});

    // The failure has to come out of the awaited task, where the caller of Present can catch it.
    EXPECT_THROW(AwaitInTest(services.Present(&model)), quorin::core::InvalidOperationException);
    EXPECT_NE(services.Backend, nullptr);
}
