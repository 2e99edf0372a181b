// The batch page's controller in the running application (real job queue, database and stores): the file
// list, the action rules and validation, the payload, starting jobs and asking for a workflow's passwords,
// steps and saved workflows, and watching a real folder, also across a restart.

#include "app/Batch/BatchController.h"
#include "app/Batch/BatchFile.h"
#include "app/Batch/BatchPageViewModel.h"
#include "app/Batch/PdfBatchJob.h"
#include "app/Batch/PdfBatchJson.h"
#include "app/Batch/PdfBatchSecrets.h"
#include "app/Batch/WorkflowStep.h"
#include "app/Batch/WorkflowStore.h"
#include "app/Ocr/OcrLanguageOption.h"
#include "platform/jobs/JobQueue.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/app/kit/StringTables.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellViewModel.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>

#include <gtest/gtest.h>

using lumivelle::batch::BatchController;
using lumivelle::batch::BatchPageViewModel;
using lumivelle::batch::PdfBatchAction;
using lumivelle::batch::PdfBatchExisting;
using lumivelle::batch::PdfBatchPayload;
using lumivelle::batch::SavedWorkflow;
using lumivelle::batch::WatchSettings;
using lumivelle::batch::WorkflowStore;
using vellix::testing::AwaitInTest;
using vellix::testing::RunUntil;

namespace {

// A file that cannot be opened gives empty bytes and no failure, so looking for a text in a
// journal that does not exist simply finds nothing.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets an application of its own in a temporary folder, the batch page built on its
// context, and a dialog service that answers from queues the test fills. Settings, jobs and saved
// files of one test therefore never meet those of the next.
class BatchControllerTest : public ::testing::Test
{
protected:
    // The expectations compare displayed English texts, so the string tables are added before the
    // first test runs.
    static void SetUpTestSuite() { vellix::testing::AddStringTables(); }

    void SetUp() override
    {
        // The jobs the tests start run in a worker process of their own, as in the application, so that
        // they share no engine state with other tests.
        m_app = std::make_unique<vellix::testing::AppTestContext>(lumivelle::PdfModule::DefaultWorkerStarter());
        // The test keeps the same object in m_dialogs and queues its answers there before the call
        // that will ask for them.
        m_app->Context->SetDialogs(m_dialogs);
        m_page = std::make_unique<BatchPageViewModel>(*m_app->Context);
    }

    void TearDown() override
    {
        // The page was built on the context that m_app owns, so it has to go before m_app does.
        m_page.reset();
        // The jobs a test started end first: a job cut off by the shutdown could still be running when the
        // application's services go.
        EXPECT_TRUE(vellix::testing::RunUntil([this] { return m_app->Context->Jobs()->ActiveCount() == 0; }, 120000));
        // Reached even when the wait above times out, because EXPECT_TRUE does not leave the
        // function. A test that has already shut the jobs down itself comes through here a second
        // time.
        AwaitInTest(m_app->Context->ShutdownJobsAsync());
        m_app.reset();
    }

    // Looked up through m_page on each call, so after a test replaces the page the same expression
    // reaches the new page's controller.
    [[nodiscard]] BatchController &Batch() const { return *m_page->Batch(); }
    // Gives a path and creates nothing; tests use it for output folders and for files that are
    // meant to be missing.
    [[nodiscard]] QString Root(const QString &name) const { return m_app->Root.filePath(name); }
    // The folder in which the tests open a WorkflowStore of their own, to read from disk what the
    // controller saved.
    [[nodiscard]] QString DataPdf() const { return QDir(m_app->Context->Paths().Data()).filePath(QStringLiteral("pdf")); }
    // The tests count on the order of enqueuing: front() is the first job started and back() the
    // latest.
    [[nodiscard]] std::vector<quorin::jobs::JobSnapshot> Jobs() const { return m_app->Context->Jobs()->Snapshot(); }
    // When the JSON gives no payload, value() throws and the test fails there instead of going on
    // with default settings.
    [[nodiscard]] PdfBatchPayload PayloadOf(const quorin::jobs::JobSnapshot &job) const
    {
        return lumivelle::batch::PdfBatchJson::Read(job.Definition.PayloadJson).value();
    }
    // A step as the page adds it for action.
    PdfBatchPayload AddStep(PdfBatchAction action)
    {
        // The page's action index is the enumerator's number. Choosing an action also replaces the
        // suffix, so a test that wants its own suffix sets it after adding steps.
        Batch().SetActionIndex(static_cast<int>(action));
        EXPECT_TRUE(Batch().CanAddStep());
        Batch().AddStep();
        // Expects the new step in the last row. The settings come back as a copy, which stays
        // valid when that step is later moved or removed.
        return Batch().Steps().At(Batch().Steps().Count() - 1)->Settings();
    }
    // A folder under the test's root, made now.
    [[nodiscard]] QString Folder(const QString &name) const
    {
        // mkpath creates missing parents too, so "dropped/inner" makes both folders, and a folder
        // that already exists counts as success.
        const QString path = Root(name);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    // Declared before m_page, since members are destroyed in reverse order and the page must not
    // outlive the application it uses.
    std::unique_ptr<vellix::testing::AppTestContext> m_app;
    std::shared_ptr<vellix::testing::ScriptedDialogService> m_dialogs =
        std::make_shared<vellix::testing::ScriptedDialogService>();
    std::unique_ptr<BatchPageViewModel> m_page;
};

TEST_F(BatchControllerTest, ListsEachPdfOnceComparingNamesExactlyAndProposesAnOutputFolder)
{
    // These two names differ only in letter case, so the test needs a file system that keeps them
    // as two files.
    const QString upper = m_app->Pdf(QStringLiteral("Report.pdf"));
    const QString lower = m_app->Pdf(QStringLiteral("report.pdf"));
    const QString loud = m_app->Pdf(QStringLiteral("LOUD.PDF"));
    // The extension begins with "pdf" but goes on, which shows that the whole extension has to
    // match.
    const QString other = m_app->PlainFile(QStringLiteral("notes.pdfx"));
    EXPECT_EQ(Batch().Summary(), QStringLiteral("Files: 0"));
    // Six paths go in and three stay: the repeated Report.pdf, notes.pdfx and the missing file
    // drop out, while LOUD.PDF is kept because the extension's letter case does not matter.
    Batch().AddFiles({upper, lower, upper, loud, other, Root(QStringLiteral("missing.pdf"))});
    ASSERT_EQ(Batch().Files().Count(), 3);
    EXPECT_EQ(Batch().Files().At(1)->Path(), lower); // a different file on Linux
    EXPECT_EQ(Batch().Summary(), QStringLiteral("Files: 3"));
    // No folder was set, so the proposal is "Processed" beside the added files.
    EXPECT_EQ(Batch().OutputFolder(), Root(QStringLiteral("Processed")));
    EXPECT_EQ(Batch().Files().At(0)->Name(), QStringLiteral("Report.pdf"));
    EXPECT_EQ(Batch().Files().At(0)->Folder(), m_app->Root.path());
    EXPECT_TRUE(Batch().Files().At(0)->Size().endsWith(QStringLiteral(" KB")));

    // Text in the output folder, even blanks, is the user's and stays.
    Batch().SetOutputFolder(QStringLiteral("  "));
    Batch().AddFiles({m_app->Pdf(QStringLiteral("more.pdf"))});
    EXPECT_EQ(Batch().OutputFolder(), QStringLiteral("  "));

    // A dropped folder gives the PDFs directly in it; the drop counts as handled even when nothing came.
    const QString dropped = Folder(QStringLiteral("dropped/inner"));
    // This copy lies one level below the dropped folder and must not be listed; top.pdf, directly
    // in it, must.
    QFile::copy(upper, QDir(dropped).filePath(QStringLiteral("nested.pdf")));
    QFile::copy(upper, Root(QStringLiteral("dropped/top.pdf")));
    EXPECT_TRUE(AwaitInTest(m_page->HandleFilesDroppedAsync({Root(QStringLiteral("dropped"))})));
    EXPECT_EQ(Batch().Files().At(Batch().Files().Count() - 1)->Name(), QStringLiteral("top.pdf"));
    // Three files from the first call, more.pdf and top.pdf make five; a sixth would mean that
    // nested.pdf was taken as well.
    EXPECT_EQ(Batch().Files().Count(), 5);
    EXPECT_TRUE(AwaitInTest(m_page->HandleFilesDroppedAsync({other})));

    Batch().SetSelectedFile(Batch().Files().At(0));
    // Commands are fetched by name and come back as a general type, hence the cast. This one
    // removes the selected file, and the selection is then empty instead of moving to a neighbour.
    qobject_cast<quorin::ui::RelayCommand *>(Batch().Command("removeCommand"))->Execute();
    EXPECT_EQ(Batch().Files().Count(), 4);
    EXPECT_EQ(Batch().SelectedFile(), nullptr);
}

TEST_F(BatchControllerTest, ANewActionBringsItsSuffixAndStampText)
{
    // A suffix typed by hand does not survive a change of action: the next line replaces "-mine"
    // with "-watermark".
    Batch().SetSuffix(QStringLiteral("-mine"));
    Batch().SetActionIndex(static_cast<int>(PdfBatchAction::Watermark));
    EXPECT_EQ(Batch().Suffix(), QStringLiteral("-watermark"));
    EXPECT_EQ(Batch().StampText(), QStringLiteral("CONFIDENTIAL"));
    EXPECT_EQ(Batch().ActionNote(), QStringLiteral("Light diagonal text across every page."));
    Batch().SetActionIndex(static_cast<int>(PdfBatchAction::PageNumbers));
    EXPECT_EQ(Batch().StampText(), QStringLiteral("CONFIDENTIAL")); // kept when going back
    // An emptied text counts as not set, so the next visit to PageNumbers fills in that action's
    // own pattern. Going by way of RotateRight makes the return to PageNumbers a real change of
    // action.
    Batch().SetStampText(QString());
    Batch().SetActionIndex(static_cast<int>(PdfBatchAction::RotateRight));
    EXPECT_EQ(Batch().Suffix(), QStringLiteral("-rotated"));
    Batch().SetActionIndex(static_cast<int>(PdfBatchAction::PageNumbers));
    EXPECT_EQ(Batch().StampText(), QStringLiteral("{n} / {total}"));
    // The page-number pattern is not carried over to a watermark, although "CONFIDENTIAL" was
    // carried the other way above.
    Batch().SetActionIndex(static_cast<int>(PdfBatchAction::Watermark));
    EXPECT_EQ(Batch().StampText(), QStringLiteral("CONFIDENTIAL"));
    // An index outside the list is moved to a valid action, not refused: -3 ends at Compress and
    // 12 at OCR.
    Batch().SetActionIndex(-3);
    EXPECT_TRUE(Batch().IsCompress());
    Batch().SetActionIndex(12);
    EXPECT_TRUE(Batch().IsOcr());
}

// One row of the table below: Set brings a new controller into a state, and Problem is the message
// expected then, empty when nothing should be wrong.
struct ProblemCase {
    const char *Name;
    std::function<void(BatchController &)> Set;
    const char *Problem;
};

TEST_F(BatchControllerTest, TheFirstThingWrongIsTheProblem)
{
    // Most of the lambdas capture this by reference, so it has to stay alive until the loop has
    // called them.
    const QString folder = Root(QStringLiteral("out"));
    const ProblemCase cases[] = {
        {"NoFolder", [](BatchController &) {}, "Choose an output folder."},
        {"RelativeFolder", [](BatchController &b) { b.SetOutputFolder(QStringLiteral("out")); },
            "Choose an output folder with its full path."},
        {"Valid", [&](BatchController &b) { b.SetOutputFolder(folder); }, ""},
        {"ProtectWithout",
            [&](BatchController &b) {
                // The folder is filled in so that the action's own rule is the one left unmet.
                // Actions are chosen by bare index here: 1 sets passwords, 2 removes them and 4
                // adds a text.
                b.SetOutputFolder(folder);
                b.SetActionIndex(1);
            },
            "Enter a password to open or a permissions password."},
        {"ProtectOpenOnly",
            [&](BatchController &b) {
                b.SetOutputFolder(folder);
                b.SetActionIndex(1);
                b.SetOpenPassword(QStringLiteral("o"));
            },
            ""},
        {"ProtectLimitedNoOwner",
            [&](BatchController &b) {
                b.SetOutputFolder(folder);
                b.SetActionIndex(1);
                b.SetOpenPassword(QStringLiteral("o"));
                // The open password alone was enough in the case before; taking away one
                // permission is what makes the permissions password necessary.
                b.SetAllowCopy(false);
            },
            "Limiting what others may do needs a permissions password (otherwise anyone could lift the limits)."},
        {"RemoveWithout",
            [&](BatchController &b) {
                b.SetOutputFolder(folder);
                b.SetActionIndex(2);
            },
            "Enter the files' permissions password."},
        {"BlankStamp",
            [&](BatchController &b) {
                b.SetOutputFolder(folder);
                b.SetActionIndex(4);
                // Blanks count as no text, unlike in the output folder, where they are kept as the
                // user's entry.
                b.SetStampText(QStringLiteral("   "));
            },
            "Enter the text to add."},
    };
    for (const ProblemCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // A controller of its own for each case, not the page's, so that the password or action of
        // one row cannot change the result of the next.
        BatchController batch(*m_app->Context);
        c.Set(batch);
        EXPECT_EQ(batch.Problem(), QString::fromUtf8(c.Problem));
        // The expected flag follows from the text: a first character of '\0' means an empty
        // message, so HasProblem must be false exactly when Problem is empty.
        EXPECT_EQ(batch.HasProblem(), *c.Problem != '\0');
    }
}

TEST_F(BatchControllerTest, OcrTicksTheWantedLanguageAndAsksForOneWhenNoneIsTicked)
{
    Batch().SetOutputFolder(Root(QStringLiteral("out")));
    Batch().SetActionIndex(static_cast<int>(PdfBatchAction::Ocr));
    // An assertion, because the lines below read the first language and there would be none
    // without the OCR program.
    ASSERT_FALSE(Batch().OcrMissing()) << "tesseract is installed by scripts/setup";
    ASSERT_GT(Batch().OcrLanguages().Count(), 0);
    EXPECT_EQ(Batch().OcrLanguages().At(0)->Code(), QStringLiteral("eng"));
    EXPECT_TRUE(Batch().OcrLanguages().At(0)->IsSelected());
    EXPECT_EQ(Batch().Problem(), QString());
    // English was the one ticked language, so clearing it leaves none and brings up the problem.
    Batch().OcrLanguages().At(0)->SetIsSelected(false);
    EXPECT_EQ(Batch().Problem(), QStringLiteral("Choose the languages of the text."));
    // BuildPayload does not check for problems: it still returns a payload, here with an empty
    // language list.
    EXPECT_EQ(Batch().BuildPayload({}, {}, {}).Languages, QStringList());
}

TEST_F(BatchControllerTest, ThePayloadCarriesTheSettingsWithinTheirRanges)
{
    // Neither index names an entry: 7 is taken as 600 dpi and -1 as Skip. A font size left empty
    // becomes 10.
    Batch().SetResolutionIndex(7);
    Batch().SetExistingIndex(-1);
    Batch().SetFontSize(std::nullopt);
    PdfBatchPayload payload = Batch().BuildPayload({QStringLiteral("/a.pdf")}, QStringLiteral("/out"), QString());
    EXPECT_EQ(payload.Dpi, 600);
    EXPECT_EQ(payload.Existing, PdfBatchExisting::Skip);
    EXPECT_EQ(payload.FontSize, 10);
    // The action is still Compress, as the suffix shows, yet a text colour is filled in. It
    // depends on the action: the watermark below gets a lighter grey, with its own opacity and
    // angle.
    EXPECT_EQ(payload.Color, 0x444444u);
    EXPECT_EQ(payload.Suffix, QStringLiteral("-compressed"));
    Batch().SetActionIndex(static_cast<int>(PdfBatchAction::Watermark));
    payload = Batch().BuildPayload({}, {}, {});
    EXPECT_EQ(payload.Color, 0xB0B0B0u);
    EXPECT_EQ(payload.Opacity, 0.35);
    EXPECT_EQ(payload.Rotation, 45);
}

// One job for every listed file, named after the action and the count; the notice opens the jobs page.
TEST_F(BatchControllerTest, StartEnqueuesOneJobAndKeepsPasswordsOutOfThePayloadAndTheDatabase)
{
    // Adding files also proposes an output folder, which is why the batch can start with no folder
    // set here.
    Batch().AddFiles({m_app->Pdf(QStringLiteral("a.pdf")), m_app->Pdf(QStringLiteral("b.pdf"))});
    EXPECT_TRUE(Batch().CanStart());
    AwaitInTest(Batch().StartAsync());
    ASSERT_EQ(Jobs().size(), 1u);
    EXPECT_EQ(Jobs().front().Definition.DisplayName, QStringLiteral("Compress: files: 2"));
    EXPECT_EQ(Jobs().front().Definition.Kind, QStringLiteral("pdf.batch"));
    // No password was entered, so there is nothing to keep aside and the key stays empty.
    EXPECT_TRUE(PayloadOf(Jobs().front()).SecretKey.isEmpty());
    // Notifications are read with the newest first, so At(0) is the one this start has just added.
    const auto *notice = m_app->Shell->Notifications()->At(0);
    EXPECT_EQ(notice->Title(), QStringLiteral("Batch started"));
    ASSERT_EQ(notice->Actions().size(), 1u);
    EXPECT_EQ(notice->Actions().front().Text, QStringLiteral("Show jobs"));

    const QString secret = QStringLiteral("input-Secret-4711");
    Batch().SetInputPassword(secret);
    AwaitInTest(Batch().StartAsync());
    ASSERT_EQ(Jobs().size(), 2u);
    const PdfBatchPayload payload = PayloadOf(Jobs().back());
    ASSERT_FALSE(payload.SecretKey.isEmpty());
    // The password waits in PdfBatchSecrets under the key, and the job's payload carries that key
    // alone. A password written into the payload would reach the database together with the job.
    EXPECT_EQ(lumivelle::batch::PdfBatchSecrets::Get(payload.SecretKey)->Input, secret);
    EXPECT_FALSE(Jobs().back().Definition.PayloadJson.contains(secret));
    // The files are read after both jobs have ended and the queue has shut down, so that whatever
    // the jobs write, log lines included, is there to be searched.
    ASSERT_TRUE(RunUntil([this] { return m_app->Context->Jobs()->ActiveCount() == 0; }, 120000));
    AwaitInTest(m_app->Context->ShutdownJobsAsync());
    // Nowhere on disk: not in the database (nor its journal), the logs or the page's files.
    const auto &paths = m_app->Context->Paths();
    // SQLite may hold recent changes in the "-wal" file before they reach the database file, so
    // both are searched.
    QStringList files {paths.DatabaseFile(), paths.DatabaseFile() + QStringLiteral("-wal")};
    for (const QString &folder : {paths.Logs(), DataPdf()}) {
        // Lists the files directly in each folder and does not go down into subfolders.
        for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files)) {
            files.push_back(file.filePath());
        }
    }
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_FALSE(ReadAll(file).contains(secret.toUtf8()));
    }
}

// A workflow's Protect step while the page's action is another: Start asks for the passwords it needs.
TEST_F(BatchControllerTest, StartAsksForTheWorkflowsPasswordsThePageDoesNotHold)
{
    Batch().AddFiles({m_app->Pdf(QStringLiteral("a.pdf"))});
    Batch().SetOutputFolder(Root(QStringLiteral("out")));
    AddStep(PdfBatchAction::Compress);
    Batch().SetActionIndex(static_cast<int>(PdfBatchAction::Protect));
    // Typed so that the Protect step can be added. The step does not keep it, and the field is
    // emptied again below, so at the start neither the step nor the page holds a password.
    Batch().SetOpenPassword(QStringLiteral("typed-open"));
    Batch().AddStep();
    Batch().SetOpenPassword(QString());
    Batch().SetActionIndex(static_cast<int>(PdfBatchAction::RotateLeft));
    ASSERT_EQ(Batch().Steps().Count(), 2);

    // No value stands for a cancelled dialog and differs from the empty text queued further down,
    // which is an answer.
    m_dialogs->PasswordAnswers.push_back(std::nullopt); // cancelled: nothing starts
    AwaitInTest(Batch().StartAsync());
    EXPECT_TRUE(Jobs().empty());

    m_dialogs->PasswordAnswers.push_back(QStringLiteral("asked-open"));
    AwaitInTest(Batch().StartAsync());
    ASSERT_EQ(Jobs().size(), 1u);
    const PdfBatchPayload payload = PayloadOf(Jobs().front());
    // With several steps, the payload's own action is that of the last step, while Steps holds
    // both.
    EXPECT_EQ(payload.Action, PdfBatchAction::Protect);
    ASSERT_TRUE(payload.Steps.has_value());
    EXPECT_EQ(payload.Steps->size(), 2u);
    EXPECT_EQ(lumivelle::batch::PdfBatchSecrets::Get(payload.SecretKey)->Open, QStringLiteral("asked-open"));
    EXPECT_EQ(Jobs().front().Definition.DisplayName, QStringLiteral("2 steps: files: 1"));
    EXPECT_EQ(m_dialogs->Asked.back().Kind, vellix::testing::DialogKind::PromptPassword);

    // An empty answer to both asks again for nothing: the missing password is named and nothing starts.
    m_dialogs->PasswordAnswers.push_back(QString());
    m_dialogs->PasswordAnswers.push_back(QString());
    AwaitInTest(Batch().StartAsync());
    // Still the one job from the start before, so the refused attempt added none.
    EXPECT_EQ(Jobs().size(), 1u);
    EXPECT_EQ(m_app->Shell->Notifications()->At(0)->Message(),
        QStringLiteral("Enter a password to open or a permissions password."));
}

TEST_F(BatchControllerTest, StepsFollowTheOrderRules)
{
    Batch().SetOutputFolder(Root(QStringLiteral("out")));
    Batch().SetActionIndex(static_cast<int>(PdfBatchAction::RemovePassword));
    // A RemovePassword step needs the files' permissions password before it can be added, even
    // though the step itself will not carry it.
    Batch().SetPermissionsPassword(QStringLiteral("owner"));
    EXPECT_TRUE(Batch().CanAddStep()); // removing a password may come first
    Batch().AddStep();
    Batch().SetActionIndex(static_cast<int>(PdfBatchAction::RemovePassword));
    EXPECT_FALSE(Batch().CanAddStep()); // but only first
    // After these two calls the steps are RemovePassword, Compress and ExportImages, in rows 0 to
    // 2; the moves below start from that order.
    AddStep(PdfBatchAction::Compress);
    AddStep(PdfBatchAction::ExportImages);
    Batch().SetActionIndex(static_cast<int>(PdfBatchAction::Flatten));
    EXPECT_FALSE(Batch().CanAddStep()); // nothing after pictures
    // Kept as a pointer so that the check after the move compares the very same step, not one with
    // equal settings. Its last use is the RemoveStep call.
    const auto *images = Batch().Steps().At(2);
    Batch().MoveStepUp(images);
    EXPECT_EQ(Batch().Steps().At(2), images); // a final step stays last
    // The first row has nothing above it, so the call leaves the order as it is.
    Batch().MoveStepUp(Batch().Steps().At(0));
    EXPECT_EQ(Batch().Steps().At(0)->Settings().Action, PdfBatchAction::RemovePassword);
    // Compress trades places with the row above, which gives Compress, RemovePassword,
    // ExportImages.
    Batch().MoveStepUp(Batch().Steps().At(1));
    EXPECT_EQ(Batch().Steps().At(0)->Settings().Action, PdfBatchAction::Compress);
    // With the picture export gone, Flatten, still the chosen action, can be added again.
    Batch().RemoveStep(images);
    EXPECT_TRUE(Batch().CanAddStep());
    // The steps carry no password, no inputs and no output folder, and neither does their saved workflow.
    for (int row = 0; row < Batch().Steps().Count(); ++row) {
        const PdfBatchPayload &step = Batch().Steps().At(row)->Settings();
        EXPECT_TRUE(step.SecretKey.isEmpty());
        EXPECT_EQ(step.Inputs, QStringList());
        EXPECT_EQ(step.OutputFolder, QString());
    }
    Batch().SetActionIndex(static_cast<int>(PdfBatchAction::Protect));
    // The three passwords share the ending "Secret-0815", so one search of the saved file covers
    // them all.
    Batch().SetOpenPassword(QStringLiteral("Open-Secret-0815"));
    Batch().SetPermissionsPassword(QStringLiteral("Owner-Secret-0815"));
    Batch().SetInputPassword(QStringLiteral("Input-Secret-0815"));
    Batch().AddStep();
    AwaitInTest(Batch().SaveWorkflowAsAsync(QStringLiteral("Protected")));
    const QByteArray saved = ReadAll(WorkflowStore(DataPdf(), nullptr).WorkflowsPath());
    // Proves that the file was found and holds the step; the check below would also pass on the
    // empty bytes ReadAll gives for a missing file.
    EXPECT_TRUE(saved.contains("\"Action\": \"Protect\""));
    EXPECT_FALSE(saved.contains("Secret-0815"));
}

TEST_F(BatchControllerTest, WorkflowsAreSavedReplacedSelectedAndDeleted)
{
    Batch().SetOutputFolder(Root(QStringLiteral("out")));
    AddStep(PdfBatchAction::Compress);
    AddStep(PdfBatchAction::RotateRight);
    // Set after the steps, because choosing an action for a step would replace it. Both workflows
    // saved below take this suffix with them.
    Batch().SetSuffix(QStringLiteral("-done"));
    // A name of blanks is treated like no name: nothing is saved.
    m_dialogs->PromptAnswers.push_back(QStringLiteral("   "));
    AwaitInTest(qobject_cast<quorin::ui::AsyncRelayCommand *>(Batch().Command("saveWorkflowCommand"))->ExecuteAsync());
    EXPECT_TRUE(Batch().Workflows().empty());

    // The blanks around the name are cut off before it is stored, and the workflow saved is then
    // the selected one.
    m_dialogs->PromptAnswers.push_back(QStringLiteral(" Monthly scans "));
    AwaitInTest(qobject_cast<quorin::ui::AsyncRelayCommand *>(Batch().Command("saveWorkflowCommand"))->ExecuteAsync());
    ASSERT_EQ(Batch().Workflows().size(), 1u);
    EXPECT_EQ(Batch().Workflows().front().Name, QStringLiteral("Monthly scans"));
    EXPECT_EQ(Batch().SelectedWorkflowIndex(), 0);
    AwaitInTest(Batch().SaveWorkflowAsAsync(QStringLiteral("Other")));
    EXPECT_EQ(Batch().SelectedWorkflowIndex(), 1);

    // The same name in other letter case replaces the workflow in place, under the new spelling.
    Batch().ClearSteps();
    // With its steps cleared, the page no longer shows a saved workflow, so none is selected.
    EXPECT_EQ(Batch().SelectedWorkflowIndex(), -1);
    AddStep(PdfBatchAction::Flatten);
    AwaitInTest(Batch().SaveWorkflowAsAsync(QStringLiteral("MONTHLY SCANS")));
    // Read through a new store, so the check sees what is on disk and not the controller's own
    // list. Two entries, not three, show that the name was matched without regard to case.
    const std::vector<SavedWorkflow> stored = WorkflowStore(DataPdf(), nullptr).LoadWorkflows();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored.front().Name, QStringLiteral("MONTHLY SCANS"));
    ASSERT_EQ(stored.front().Steps.size(), 1u);
    EXPECT_EQ(stored.front().Steps.front().Action, PdfBatchAction::Flatten);
    EXPECT_EQ(stored.back().Name, QStringLiteral("Other"));

    // Selecting one brings its steps and suffix; the action stays.
    Batch().SetActionIndex(static_cast<int>(PdfBatchAction::Ocr));
    // Row 1 is "Other", saved with Compress and RotateRight. Flatten and OCR were chosen since
    // then, so the "-done" seen below comes from the workflow.
    Batch().SetSelectedWorkflowIndex(1);
    EXPECT_EQ(Batch().Steps().Count(), 2);
    EXPECT_EQ(Batch().Suffix(), QStringLiteral("-done"));
    EXPECT_TRUE(Batch().IsOcr());

    AwaitInTest(Batch().DeleteWorkflowAsync());
    EXPECT_EQ(Batch().Workflows().size(), 1u);
    EXPECT_EQ(Batch().Steps().Count(), 2); // the steps stay on the page
    EXPECT_EQ(WorkflowStore(DataPdf(), nullptr).LoadWorkflows().size(), 1u);
}

TEST_F(BatchControllerTest, WatchingRefusesPasswordsAMissingFolderAndTheWatchedFolderAsOutput)
{
    const QString inbox = Folder(QStringLiteral("inbox"));
    const struct {
        const char *Name;
        std::function<void(BatchController &)> Set;
        const char *Warning;
    } cases[] = {
        {"PasswordStep",
            [&](BatchController &b) {
                // The folder exists and the password makes the step itself valid, so the password
                // is the one reason left to refuse.
                b.SetWatchFolder(inbox);
                b.SetActionIndex(1);
                b.SetOpenPassword(QStringLiteral("x"));
            },
            "Workflows with passwords cannot watch a folder: passwords are never stored."},
        {"MissingFolder", [&](BatchController &b) { b.SetWatchFolder(Root(QStringLiteral("nowhere"))); },
            "That folder does not exist."},
        {"SameFolderWithSlash",
            [&](BatchController &b) {
                b.SetWatchFolder(inbox);
                // The slash at the end makes the two texts differ while they name the same folder,
                // so comparing the plain texts would not be enough.
                b.SetOutputFolder(inbox + QStringLiteral("/"));
            },
            "Choose an output folder other than the watched folder (results would be watched again)."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        BatchController batch(*m_app->Context);
        // Gives the controller an output folder so that a missing one cannot be the warning; the
        // last case then replaces it with the watched folder.
        if (batch.OutputFolder().isEmpty()) {
            batch.SetOutputFolder(Root(QStringLiteral("out")));
        }
        c.Set(batch);
        AwaitInTest(batch.StartWatchingAsync());
        EXPECT_FALSE(batch.IsWatching());
        EXPECT_EQ(m_app->Shell->Notifications()->At(0)->Message(),
            QString::fromUtf8(c.Warning));
    }
    // A refused start writes no set-up, so the file must not exist after all three cases.
    EXPECT_FALSE(QFileInfo::exists(WorkflowStore(DataPdf(), nullptr).WatchPath()));
}

// A PDF copied into the watched folder becomes one job of its own; after a restart the page watches again
// and takes the next file; stopping keeps the set-up for the next start.
TEST_F(BatchControllerTest, AWatchedFolderGivesOneJobPerFileAndResumesAfterARestart)
{
    const QString inbox = Folder(QStringLiteral("inbox"));
    // No output folder and no steps are set in this test: the folder is proposed as "Processed"
    // inside the inbox, and the page's current action becomes the workflow's single step.
    Batch().SetWatchFolder(inbox);
    Batch().SetIntervalMinutes(3);
    Batch().SetSuffix(QStringLiteral("-small"));
    AwaitInTest(Batch().StartWatchingAsync());
    ASSERT_TRUE(Batch().IsWatching());
    EXPECT_EQ(Batch().WatchStatus(),
        QStringLiteral("Watching %1 (also checked every 3 min). New files appear on the Jobs page.").arg(inbox));
    const WatchSettings stored = WorkflowStore(DataPdf(), nullptr).LoadWatch();
    EXPECT_TRUE(stored.Enabled);
    EXPECT_EQ(stored.OutputFolder, QDir(inbox).filePath(QStringLiteral("Processed")));
    ASSERT_EQ(stored.Workflow.Steps.size(), 1u);

    QFile::copy(m_app->Pdf(QStringLiteral("scan.pdf")), QDir(inbox).filePath(QStringLiteral("scan.pdf")));
    // The file is noticed some time after the copy, so the test waits for the job; the next line
    // then checks that one file gave one job.
    ASSERT_TRUE(RunUntil([&] { return !Jobs().empty(); }));
    ASSERT_EQ(Jobs().size(), 1u);
    EXPECT_EQ(Jobs().front().Definition.DisplayName, QStringLiteral("Watched folder: scan.pdf"));
    const PdfBatchPayload payload = PayloadOf(Jobs().front());
    EXPECT_EQ(payload.Inputs, QStringList {QDir(inbox).filePath(QStringLiteral("scan.pdf"))});
    EXPECT_EQ(payload.Existing, PdfBatchExisting::Skip);
    EXPECT_EQ(payload.Suffix, QStringLiteral("-small"));
    EXPECT_FALSE(payload.Steps.has_value()); // one step runs as a single action
    ASSERT_EQ(Batch().WatchLog().size(), 1);
    EXPECT_TRUE(Batch().WatchLog().front().endsWith(QStringLiteral("  scan.pdf")));

    // The application restarts: a new page on the same data resumes watching with the stored set-up.
    m_page.reset();
    // The page alone is rebuilt; the context with its queue and database stays, so the job for
    // scan.pdf is still listed.
    m_page = std::make_unique<BatchPageViewModel>(*m_app->Context);
    EXPECT_TRUE(Batch().IsWatching());
    EXPECT_EQ(Batch().IntervalMinutes(), 3);
    QFile::copy(m_app->Pdf(QStringLiteral("next.pdf")), QDir(inbox).filePath(QStringLiteral("next.pdf")));
    // Looks for the job by name, since the list is no longer empty and a wait for any job would
    // end at once.
    ASSERT_TRUE(RunUntil([&] {
        const std::vector<quorin::jobs::JobSnapshot> jobs = Jobs();
        return std::any_of(jobs.begin(), jobs.end(), [](const quorin::jobs::JobSnapshot &job) {
            return job.Definition.DisplayName == QStringLiteral("Watched folder: next.pdf");
        });
    }));

    AwaitInTest(Batch().StopWatchingAsync());
    EXPECT_FALSE(Batch().IsWatching());
    // Stopping turns off Enabled and leaves the folder and interval stored, which is why the page
    // built next shows the folder but does not watch.
    const WatchSettings stopped = WorkflowStore(DataPdf(), nullptr).LoadWatch();
    EXPECT_FALSE(stopped.Enabled);
    EXPECT_EQ(stopped.Folder, inbox);
    EXPECT_EQ(stopped.IntervalMinutes, 3);
    m_page.reset();
    m_page = std::make_unique<BatchPageViewModel>(*m_app->Context);
    EXPECT_FALSE(Batch().IsWatching());
    EXPECT_EQ(Batch().WatchFolder(), inbox);
}

TEST_F(BatchControllerTest, AWatchLogKeepsTheNewestFiftyLines)
{
    // Handed straight to Enqueue, so no watcher runs and neither the folders nor the files have to
    // exist. Two steps are given so that the payload keeps its step list.
    const WatchSettings settings {true, Root(QStringLiteral("in")), Root(QStringLiteral("out")), 5,
        SavedWorkflow {{}, QStringLiteral("-x"),
            {PdfBatchPayload(PdfBatchAction::Flatten, QStringList(), QString(), QString(), PdfBatchExisting::Skip),
                PdfBatchPayload(PdfBatchAction::Compress, QStringList(), QString(), QString(), PdfBatchExisting::Skip)}}};
    // The log is newest first: 55 lines with a limit of 50 drop file-1 to file-5, leaving file-55
    // at the front and file-6 at the back. All 55 jobs are real, and TearDown waits for them to
    // end.
    for (int n = 1; n <= 55; ++n) {
        Batch().Enqueue(settings, Root(QStringLiteral("file-%1.pdf").arg(n)));
    }
    EXPECT_EQ(Batch().WatchLog().size(), 50);
    EXPECT_TRUE(Batch().WatchLog().front().endsWith(QStringLiteral("file-55.pdf")));
    EXPECT_TRUE(Batch().WatchLog().back().endsWith(QStringLiteral("file-6.pdf")));
    const PdfBatchPayload payload = PayloadOf(Jobs().front());
    EXPECT_EQ(payload.Action, PdfBatchAction::Compress); // the last step's settings
    ASSERT_TRUE(payload.Steps.has_value());
    EXPECT_EQ(payload.Steps->size(), 2u);
}

} // namespace
