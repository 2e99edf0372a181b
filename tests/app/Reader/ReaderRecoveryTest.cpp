// What the reader gives back after a crash, for the cases a killed run is not needed for: a run that
// crashes is one whose composition root never ends (its work folder stays, its lock goes with it). A
// document made in the application comes back as new, a protected one asks for its password, and a copy
// that no longer opens is reported and offered again at the next start.

#include "app/Reader/EditHistory.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "engine/creation/PdfCreateRequest.h"
#include "platform/core/filesystem/PathGuard.h"
#include "platform/core/filesystem/WorkFolder.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/app/kit/UnsavedWorkRun.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerTestFiles.h"
#include "ui/shell/NotificationItem.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using lumivelle::ReaderPageViewModel;
using lumivelle::reader::PdfTabViewModel;
using quorin::ui::services::DialogChoice;
using vellix::testing::AppTestContext;
using vellix::testing::AwaitInTest;
using vellix::testing::ScriptedDialogService;

namespace {

// Each run is an application context over the same data root, begun by Start and ended by Crash or
// End. What one run leaves on disk is all the next one has to go on, so a test tells its story as
// a sequence of runs.
class ReaderRecoveryTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    void TearDown() override { End(); }

    [[nodiscard]] QString DataRoot() const { return m_dir.filePath(QStringLiteral("data")); }
    // The work folders of the runs under the data root, that of a live run included. Comparing the
    // list between runs shows whether a crashed run's folder was kept or cleared away.
    [[nodiscard]] QStringList RunFolders() const
    {
        return vellix::testing::UnsavedWorkRun::WorkFolders(DataRoot() + QStringLiteral("/lumi-velle/recovery"));
    }

    // A run on the data root. With answers, it returns once the reader has put its offers, acted on the
    // answers (a restore keeps it busy) and shows tabs documents.
    void Start(
        std::deque<DialogChoice> answers = {}, std::size_t tabs = 0, std::deque<std::optional<QString>> passwords = {})
    {
        // A new dialog service for each run, so Asked lists only what this run asked and answers
        // left over from an earlier run cannot be used up by this one.
        m_dialogs = std::make_shared<ScriptedDialogService>();
        m_dialogs->ChoiceAnswers = std::move(answers);
        m_dialogs->PasswordAnswers = std::move(passwords);
        m_app = std::make_unique<AppTestContext>(quorin::pdfengine::worker::PdfWorkerStarters::InProcess(), DataRoot());
        m_app->Context->SetDialogs(m_dialogs);
        m_reader = m_app->PageOf<ReaderPageViewModel>();
        ASSERT_NE(m_reader, nullptr);
        // All three conditions are needed: an answer is taken from the queue before the work it
        // starts is done, and the tabs appear in the course of that work. With the default
        // arguments the queue is empty from the outset, and the wait is for an idle reader without
        // tabs.
        ASSERT_TRUE(vellix::testing::RunUntil(
            [this, tabs] {
                return m_dialogs->ChoiceAnswers.empty() && !m_reader->IsBusy()
                    && static_cast<std::size_t>(m_reader->Tabs().size()) == tabs;
            },
            60000));
    }

    // The run ends as a crash ends it: nothing of its own cleans up.
    void Crash()
    {
        // The context is abandoned before it is destroyed, so that its destruction does not tidy
        // up as a normal end would. The tabs are not disposed either, and clearing m_reader keeps
        // a later End from trying to.
        m_app->Context->Abandon();
        m_reader = nullptr;
        m_app.reset();
    }

    // The orderly end: every tab is disposed while the application still lives, then the
    // application goes. After Crash, or when called a second time, both pointers are null and
    // nothing happens, so TearDown can call it whatever the test did.
    void End()
    {
        if (m_reader != nullptr) {
            for (PdfTabViewModel *tab : m_reader->Tabs()) {
                AwaitInTest(tab->DisposeAsync());
            }
        }
        m_reader = nullptr;
        m_app.reset();
    }

    // One line for each error, "title | message", in the order of the notifications. It needs a
    // running application, so it may not be called between Crash and the next Start.
    [[nodiscard]] QStringList Errors() const
    {
        QStringList errors;
        for (const auto *item : m_app->Shell->Notifications()->Items()) {
            if (item->IsError()) {
                errors.append(item->Title() + QStringLiteral(" | ") + item->Message());
            }
        }
        return errors;
    }

    // Declared first and so removed last, after any application that still works in it. The data
    // root lies inside, which is how it survives from one run to the next.
    QTemporaryDir m_dir;
    std::shared_ptr<ScriptedDialogService> m_dialogs;
    std::unique_ptr<AppTestContext> m_app;
    ReaderPageViewModel *m_reader = nullptr;
};

// Creating and then rotating gives the new document two states in its history. After the crash
// both must come back, and the document must still count as unsaved even when the rotation is
// undone, until Save As gives it a file.
TEST_F(ReaderRecoveryTest, ADocumentMadeInTheApplicationComesBackAsNewUntilItIsSaved)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const PdfTabViewModel *made = AwaitInTest(m_reader->CreateDocumentAsync(
        quorin::pdfengine::creation::BlankPdfRequest {595, 842, 2}, QStringLiteral("Plan")));
    ASSERT_NE(made, nullptr);
    m_reader->SetSelectedPages({0});
    ASSERT_TRUE(AwaitInTest(m_reader->RotatePagesAsync(1)));
    Crash();

    ASSERT_NO_FATAL_FAILURE(Start({DialogChoice::Primary}, 1));

    ASSERT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
    EXPECT_TRUE(m_dialogs->Asked.at(0).Message.contains(QStringLiteral("\"Plan.pdf\"")));
    ASSERT_EQ(m_reader->Tabs().size(), 1) << "the workspace leaves another run's document to the offer";
    PdfTabViewModel *tab = m_reader->SelectedDocument();
    EXPECT_TRUE(tab->IsNew());
    EXPECT_EQ(tab->FileName(), QStringLiteral("Plan.pdf"));
    // The restored document lives in the work folder of the run that restored it, not in the one
    // the crashed run left.
    EXPECT_TRUE(quorin::core::filesystem::PathGuard::IsInside(m_app->Context->WorkFolder().Path(), tab->Path()));
    // Two entries, the document as created and as rotated, with the zero-based index on the
    // second. One step back therefore lands on index 0, whose working file is the tab's own path.
    EXPECT_EQ(tab->History().Count(), 2);
    EXPECT_EQ(tab->History().Index(), 1);
    AwaitInTest(m_reader->StepAsync(true));
    EXPECT_EQ(m_reader->SelectedDocument()->WorkingPath(), tab->Path());
    EXPECT_TRUE(m_reader->SelectedDocument()->IsModified()) << "a new document has no file of the user's yet";

    const QString saved = m_dir.filePath(QStringLiteral("Plan.pdf"));
    // The answer is queued before the save asks for it. The dialog must have been offered the
    // document's name, and afterwards the work folder holds no record that a later start could
    // offer.
    m_dialogs->SaveFileAnswers.push_back(saved);
    ASSERT_TRUE(AwaitInTest(m_reader->SaveAsAsync(m_reader->SelectedDocument())));
    EXPECT_EQ(m_dialogs->Asked.back().Texts.value(0), QStringLiteral("Plan.pdf"));
    EXPECT_FALSE(m_reader->SelectedDocument()->IsNew());
    EXPECT_TRUE(m_app->Context->WorkFolder().Records().isEmpty()) << "nothing is left unsaved";
}

// The edit is made to a protected file, so restoring needs the password once more. The page count
// shows which state is open: one page fewer after the restore, the full count after the undo.
TEST_F(ReaderRecoveryTest, AProtectedDocumentAsksForItsPasswordAndUndoReachesTheOpenedFile)
{
    const QString manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
    const QString encrypted = vellix::testing::WorkerEncryptedCopy(m_dir, manual);
    ASSERT_NO_FATAL_FAILURE(Start());
    m_dialogs->PasswordAnswers.push_back(QStringLiteral("secret"));
    const PdfTabViewModel *opened = AwaitInTest(m_reader->OpenPathAsync(encrypted, std::nullopt, true));
    ASSERT_NE(opened, nullptr);
    // Kept as a number because the tab itself does not outlive the crash, while both later checks
    // compare against it.
    const int pages = opened->PageCount();
    m_reader->SetSelectedPages({0});
    ASSERT_TRUE(AwaitInTest(m_reader->DeletePagesAsync()));
    Crash();

    // The workspace skips a protected file without asking; the offer asks, since the user chose to restore.
    ASSERT_NO_FATAL_FAILURE(Start({DialogChoice::Primary}, 1, {QStringLiteral("secret")}));
    ASSERT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
    // The whole list is compared, so exactly two dialogs are allowed, in this order: the offer
    // first, and the password only after it was accepted.
    EXPECT_EQ(m_dialogs->AskedKinds(),
        (std::vector<vellix::testing::DialogKind> {
            vellix::testing::DialogKind::Choose, vellix::testing::DialogKind::PromptPassword}));
    PdfTabViewModel *tab = m_reader->SelectedDocument();
    ASSERT_NE(tab, nullptr);
    // The tab still stands for the user's file, although its content comes from the recovered
    // state with the page deleted.
    EXPECT_EQ(tab->Path(), encrypted);
    EXPECT_EQ(tab->PageCount(), pages - 1);
    EXPECT_TRUE(tab->History().IsOpenedProtected());

    AwaitInTest(m_reader->StepAsync(true));
    ASSERT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
    EXPECT_EQ(m_reader->SelectedDocument()->WorkingPath(), encrypted);
    EXPECT_EQ(m_reader->SelectedDocument()->PageCount(), pages);
}

// Four steps follow one crashed folder: the copy is spoiled, a restore fails and is reported, the
// folder outlives that run, and declining the next offer removes it.
TEST_F(ReaderRecoveryTest, ACopyThatNoLongerOpensIsReportedAndOfferedAgainAtTheNextStart)
{
    const QString manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NE(AwaitInTest(m_reader->OpenPathAsync(manual, std::nullopt, true)), nullptr);
    m_reader->SetSelectedPages({0});
    ASSERT_TRUE(AwaitInTest(m_reader->RotatePagesAsync(1)));
    // The path is read before the crash, since the reader is gone afterwards. After the rotation
    // it names the working copy, so the overwriting below leaves the user's own manual.pdf as it
    // was.
    QFile copy(m_reader->SelectedDocument()->WorkingPath());
    Crash();
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
    copy.write("not a PDF any more");
    copy.close();
    const QStringList crashed = RunFolders();
    ASSERT_EQ(crashed.size(), 1);

    // One tab is expected although the restore fails: the user still gets the document, without
    // the changes.
    ASSERT_NO_FATAL_FAILURE(Start({DialogChoice::Primary}, 1));
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors().front().startsWith(QStringLiteral("Could not restore the changes to \"manual.pdf\" | ")))
        << Errors().front().toStdString();
    ASSERT_EQ(m_reader->Tabs().size(), 1);
    EXPECT_FALSE(m_reader->SelectedDocument()->IsModified()) << "the file as it was saved";
    EXPECT_TRUE(m_app->Context->WorkFolder().Records().isEmpty());
    End();
    // The second run has ended normally and removed its own folder, so the list equals the one
    // taken right after the crash. The folder that could not be restored is still there to be
    // offered.
    EXPECT_EQ(RunFolders(), crashed);

    // Declining is the second answer of the offer. It is asked once, and then only the folder of
    // the running application is left.
    ASSERT_NO_FATAL_FAILURE(Start({DialogChoice::Secondary}, 1));
    EXPECT_EQ(m_dialogs->Asked.size(), 1u);
    EXPECT_TRUE(RunFolders() == QStringList {m_app->Context->WorkFolder().Path()});
}

} // namespace
