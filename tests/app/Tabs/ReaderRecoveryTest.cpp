// What the reader gives back after a crash, for the cases a killed run is not needed for: a run that
// crashes is one whose composition root never ends (its work folder stays, its lock goes with it). A
// document made in the application comes back as new, a protected one asks for its password, and a copy
// that no longer opens is reported and offered again at the next start.

#include "app/Editing/EditingController.h"
#include "app/Reader/EditHistory.h"
#include "app/Tabs/TabsController.h"
#include "engine/creation/PdfCreateRequest.h"
#include "platform/core/filesystem/PathGuard.h"
#include "platform/core/filesystem/WorkFolder.h"
#include "tests/app/kit/RestartFixture.h"
#include "tests/support/WorkerTestFiles.h"

#include <QFile>

#include <gtest/gtest.h>

using lumivelle::ReaderPageViewModel;
using lumivelle::reader::PdfTabViewModel;
using quorin::ui::services::DialogChoice;
using vellix::testing::AwaitInTest;

namespace {

// Each test makes one page change through the editing controller, lets it finish, drops the run
// with Crash() and starts another with the dialog answers queued beforehand. It then checks what
// the second run took over: the tab, its edit history, the dialogs asked and the folders left on
// disk. The reader and its tabs belong to one run, so whatever a test needs after the crash is
// saved as a plain value or path first, and the selected tab is fetched anew.
class ReaderRecoveryTest : public vellix::testing::RestartFixture
{
protected:
    ReaderRecoveryTest()
        : RestartFixture(quorin::pdfengine::worker::PdfWorkerStarters::InProcess())
    { }
};

TEST_F(ReaderRecoveryTest, ADocumentMadeInTheApplicationComesBackAsNewUntilItIsSaved)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const PdfTabViewModel *made = AwaitInTest(m_reader->TabsFeature()->CreateDocumentAsync(
        quorin::pdfengine::creation::BlankPdfRequest {595, 842, 2}, QStringLiteral("Plan")));
    ASSERT_NE(made, nullptr);
    // The edit works on the selected pages, so the selection has to come first; 0 is the first
    // page.
    m_reader->Editing()->SetSelectedPages({0});
    ASSERT_TRUE(AwaitInTest(m_reader->Editing()->RotatePagesAsync(1)));
    Crash();

    ASSERT_NO_FATAL_FAILURE(Start({DialogChoice::Primary}, 1));

    ASSERT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
    EXPECT_TRUE(m_dialogs->Asked.at(0).Message.contains(QStringLiteral("\"Plan.pdf\"")));
    ASSERT_EQ(m_reader->Tabs().size(), 1) << "the workspace leaves another run's document to the offer";
    PdfTabViewModel *tab = m_reader->SelectedDocument();
    EXPECT_TRUE(tab->IsNew());
    EXPECT_EQ(tab->FileName(), QStringLiteral("Plan.pdf"));
    EXPECT_TRUE(quorin::core::filesystem::PathGuard::IsInside(m_app->Context->WorkFolder().Path(), tab->Path()));
    // Two states: the document as created (index 0) and as rotated (index 1). The restored tab
    // stands on the second, so a single step back reaches the first.
    EXPECT_EQ(tab->History().Count(), 2);
    EXPECT_EQ(tab->History().Index(), 1);
    AwaitInTest(m_reader->Editing()->StepAsync(true));
    EXPECT_EQ(m_reader->SelectedDocument()->WorkingPath(), tab->Path());
    EXPECT_TRUE(m_reader->SelectedDocument()->IsModified()) << "a new document has no file of the user's yet";

    const QString saved = m_dir.filePath(QStringLiteral("Plan.pdf"));
    // The answer has to be queued before the save starts, because the dialog takes it while
    // SaveAsAsync is awaited.
    m_dialogs->SaveFileAnswers.push_back(saved);
    ASSERT_TRUE(AwaitInTest(m_reader->Editing()->SaveAsAsync(m_reader->SelectedDocument())));
    EXPECT_EQ(m_dialogs->Asked.back().Texts.value(0), QStringLiteral("Plan.pdf"));
    EXPECT_FALSE(m_reader->SelectedDocument()->IsNew());
    EXPECT_TRUE(m_app->Context->WorkFolder().Records().isEmpty()) << "nothing is left unsaved";
}

TEST_F(ReaderRecoveryTest, AProtectedDocumentAsksForItsPasswordAndUndoReachesTheOpenedFile)
{
    const QString manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
    const QString encrypted = vellix::testing::WorkerEncryptedCopy(m_dir, manual);
    ASSERT_NO_FATAL_FAILURE(Start());
    m_dialogs->PasswordAnswers.push_back(QStringLiteral("secret"));
    const PdfTabViewModel *opened = AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(encrypted, std::nullopt, true));
    ASSERT_NE(opened, nullptr);
    // Kept as a number, since the tab itself does not outlive the crash.
    const int pages = opened->PageCount();
    m_reader->Editing()->SetSelectedPages({0});
    ASSERT_TRUE(AwaitInTest(m_reader->Editing()->DeletePagesAsync()));
    Crash();

    // The workspace skips a protected file without asking; the offer asks, since the user chose to restore.
    ASSERT_NO_FATAL_FAILURE(Start({DialogChoice::Primary}, 1, {QStringLiteral("secret")}));
    ASSERT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
    // The whole sequence is compared, so a password prompt from the workspace, before or after the
    // offer, would fail here.
    EXPECT_EQ(m_dialogs->AskedKinds(),
        (std::vector<vellix::testing::DialogKind> {
            vellix::testing::DialogKind::Choose, vellix::testing::DialogKind::PromptPassword}));
    PdfTabViewModel *tab = m_reader->SelectedDocument();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->Path(), encrypted);
    EXPECT_EQ(tab->PageCount(), pages - 1);
    EXPECT_TRUE(tab->History().IsOpenedProtected());

    // The only password answer queued for this run went to the restore, so this step reaches the
    // encrypted file without another one.
    AwaitInTest(m_reader->Editing()->StepAsync(true));
    ASSERT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
    EXPECT_EQ(m_reader->SelectedDocument()->WorkingPath(), encrypted);
    EXPECT_EQ(m_reader->SelectedDocument()->PageCount(), pages);
}

TEST_F(ReaderRecoveryTest, ACopyThatNoLongerOpensIsReportedAndOfferedAgainAtTheNextStart)
{
    const QString manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NE(AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(manual, std::nullopt, true)), nullptr);
    m_reader->Editing()->SetSelectedPages({0});
    ASSERT_TRUE(AwaitInTest(m_reader->Editing()->RotatePagesAsync(1)));
    // Only the path is taken here, while the tab still exists; the file is opened and overwritten
    // after the crash, when no run is using it.
    QFile copy(m_reader->SelectedDocument()->WorkingPath());
    Crash();
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
    copy.write("not a PDF any more");
    copy.close();
    const QStringList crashed = RunFolders();
    ASSERT_EQ(crashed.size(), 1);

    ASSERT_NO_FATAL_FAILURE(Start({DialogChoice::Primary}, 1));
    // One error for the one damaged copy. Only the start of the message is compared, which leaves
    // the reason after the bar open.
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors().front().startsWith(QStringLiteral("Could not restore the changes to \"manual.pdf\" | ")))
        << Errors().front().toStdString();
    ASSERT_EQ(m_reader->Tabs().size(), 1);
    EXPECT_FALSE(m_reader->SelectedDocument()->IsModified()) << "the file as it was saved";
    // The failed restore moved nothing into this run's folder; the record stays with the crashed
    // run.
    EXPECT_TRUE(m_app->Context->WorkFolder().Records().isEmpty());
    End();
    // Ending normally removes this run's own folder but not the crashed one, which is what lets
    // the next start offer the changes again.
    EXPECT_EQ(RunFolders(), crashed);

    ASSERT_NO_FATAL_FAILURE(Start({DialogChoice::Secondary}, 1));
    // The one question is the repeated offer, answered this time with discard.
    EXPECT_EQ(m_dialogs->Asked.size(), 1u);
    // The current run is still alive, so its own folder is the one that remains once the crashed
    // run's is deleted.
    EXPECT_TRUE(RunFolders() == QStringList {m_app->Context->WorkFolder().Path()});
}

} // namespace
