// The edit pipeline of the reader over the scripted worker: changes, undo and redo, the busy rule,
// failures at each step, Save As, page writing and splitting, and closing a modified tab.

#include "app/Editing/EditingController.h"
#include "app/Panels/PanelsController.h"
#include "app/Reader/EditHistory.h"
#include "app/Reader/PageEdit/PageEditOptions.h"
#include "app/Reader/PageOperations/SplitChoice.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Tabs/TabsController.h"
#include "engine/PdfException.h"
#include "engine/worker/PdfWorkerConnection.h"
#include "platform/core/filesystem/WorkFolder.h"
#include "platform/storage/RecentItemsStore.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/support/TestSupport.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellViewModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

using lumivelle::ReaderPageViewModel;
using lumivelle::reader::PdfTabViewModel;
using lumivelle::reader::SplitMode;
using quorin::pdfengine::PdfError;
using quorin::pdfengine::PdfException;
using quorin::pdfengine::PdfPagePlan;
using quorin::ui::services::DialogChoice;
using vellix::testing::AppTestContext;
using vellix::testing::AwaitInTest;
using vellix::testing::DialogKind;
using vellix::testing::FakeCall;
using vellix::testing::FakeDocument;
using vellix::testing::FakePdfWorkerClient;
using vellix::testing::ScriptedDialogService;

namespace {

// Returns nothing when the file cannot be opened. Two missing files would therefore compare as
// equal, so a test that compares contents must also know that one of them is not empty.
QByteArray Bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives each test a reader over a scripted worker, scripted dialogs and real files in a temporary
// folder. Answers and failures are queued before the command that uses them; afterwards the test
// looks at the tabs, the history, the notifications and the calls the worker received.
class EditingControllerTest : public ::testing::Test
{
protected:
    EditingControllerTest()
    {
        // The members, the reader among them, exist before this body runs, so the context gets its
        // dialogs after the reader was built.
        m_app.Context->SetDialogs(m_dialogs);
        QCoreApplication::processEvents(); // both readers finish their start
    }

    // Makes a real file and tells the fake worker which document to answer with for that path.
    // Both are needed: file checks look at the disk, while page counts and passwords come from the
    // script.
    QString Script(const QString &name, FakeDocument document = FakeDocument::WithPages(3))
    {
        const QString path = m_app.PlainFile(name);
        m_client->AddDocument(path, std::move(document));
        return path;
    }

    PdfTabViewModel *Open(const QString &name, FakeDocument document = FakeDocument::WithPages(3))
    {
        return AwaitInTest(
            m_reader.TabsFeature()->OpenPathAsync(Script(name, std::move(document)), std::nullopt, true));
    }

    // The notifications of one kind as "title | message".
    [[nodiscard]] QStringList Notices(bool (quorin::ui::shell::NotificationItem::*kind)() const) const
    {
        // The argument is a pointer to a getter such as IsError, so one loop serves both errors
        // and warnings.
        QStringList notices;
        for (const auto *item : m_app.Shell->Notifications()->Items()) {
            if ((item->*kind)()) {
                notices.append(item->Title() + QStringLiteral(" | ") + item->Message());
            }
        }
        return notices;
    }
    // Newest first.
    [[nodiscard]] QStringList Errors() const { return Notices(&quorin::ui::shell::NotificationItem::IsError); }
    [[nodiscard]] QStringList Warnings() const { return Notices(&quorin::ui::shell::NotificationItem::IsWarning); }

    // The PDFs in the run's work folder: the working copies.
    [[nodiscard]] QStringList WorkingCopies() const
    {
        // The count shows whether a change left a file behind: one for each change that is kept,
        // none after a failure, a save or a close.
        return QDir(m_app.Context->WorkFolder().Path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    }

    [[nodiscard]] std::vector<int> SourcePages(const std::vector<PdfPagePlan> &plan) const
    {
        // Page numbers in a plan start at 0, so {0, 2} means the first and third pages.
        std::vector<int> pages;
        for (const PdfPagePlan &entry : plan) {
            pages.push_back(entry.Page);
        }
        return pages;
    }

    // The reader comes last because it is built from the context and the client. It is also
    // destroyed first, while both still exist.
    AppTestContext m_app;
    std::shared_ptr<FakePdfWorkerClient> m_client = FakePdfWorkerClient::Create();
    std::shared_ptr<ScriptedDialogService> m_dialogs = std::make_shared<ScriptedDialogService>();
    ReaderPageViewModel m_reader {*m_app.Context, m_client, false};
};

TEST_F(EditingControllerTest, AChangeSwapsInANewTabOverAWorkingCopyThatUndoAndRedoStepThrough)
{
    PdfTabViewModel *opened = Open(QStringLiteral("report.pdf"));
    const QString original = opened->Path();
    // Selected before the spy is attached, so the one signal counted below comes from the change
    // itself.
    m_reader.Editing()->SetSelectedPages({1});
    QSignalSpy restore(m_reader.Editing(), &lumivelle::editing::EditingController::SelectionRestoreRequested);

    ASSERT_TRUE(AwaitInTest(m_reader.Editing()->RotatePagesAsync(1)));

    PdfTabViewModel *changed = m_reader.SelectedDocument();
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(m_reader.Tabs().size(), 1);
    // The tab keeps the path the user opened, while the working path moves to the new copy in the
    // work folder. That is how the original file stays untouched while the tab still goes by its
    // name.
    EXPECT_EQ(changed->Path(), original);
    EXPECT_NE(changed->WorkingPath(), original);
    EXPECT_TRUE(
        QFileInfo(changed->WorkingPath()).absolutePath() == QDir(m_app.Context->WorkFolder().Path()).absolutePath());
    // The plan covers the whole document, so the turn is looked for at index 1, the selected page.
    EXPECT_EQ(m_client->Composes().back().Plan.at(1).QuarterTurns, 1);
    EXPECT_EQ(m_reader.Editing()->SelectedPages(), (std::vector<int> {1}));
    ASSERT_EQ(restore.count(), 1);
    EXPECT_EQ(restore.front().front().value<QList<int>>(), QList<int> {1});
    EXPECT_TRUE(m_reader.Editing()->CanUndo());
    EXPECT_TRUE(m_reader.Editing()->IsModified());
    EXPECT_TRUE(m_reader.CommandAs<quorin::ui::AsyncRelayCommand>("editing.undoEditCommand")->CanExecute());

    // True steps back and false steps forward. The first entry of the history is the original file
    // itself, so one undo brings back its path and the document is no longer modified.
    AwaitInTest(m_reader.Editing()->StepAsync(true));
    EXPECT_EQ(m_reader.SelectedDocument()->WorkingPath(), original);
    EXPECT_FALSE(m_reader.Editing()->IsModified());
    EXPECT_FALSE(m_reader.Editing()->CanUndo());
    EXPECT_TRUE(m_reader.Editing()->CanRedo());
    EXPECT_EQ(WorkingCopies().size(), 1) << "undo deletes no working copy";

    // Redo opens the copy that undo left on disk instead of composing it again; deleting it on
    // undo would leave nothing to step forward to.
    AwaitInTest(m_reader.Editing()->StepAsync(false));
    EXPECT_TRUE(m_reader.Editing()->IsModified());
    EXPECT_FALSE(m_reader.Editing()->CanRedo());
    // The two entries are the original and the rotated copy. Stepping moves between them and adds
    // none.
    EXPECT_EQ(m_reader.SelectedDocument()->History().Count(), 2);
}

TEST_F(EditingControllerTest, ARefusedChangeClosesTheDocumentsItWasGiven)
{
    const QString other = Script(QStringLiteral("other.pdf"));
    // The document is opened here and handed to the change, which takes over closing it. Without a
    // tab the change is refused, and this document would stay open if only the successful path
    // closed it.
    auto extra = AwaitInTest(m_client->OpenAsync(other));

    EXPECT_FALSE(AwaitInTest(m_reader.Editing()->ChangeAsync(nullptr, {PdfPagePlan {1, 0, 0, 0, 0}}, {}, {extra})));

    EXPECT_EQ(m_client->Disposed(), QStringList {other});
    EXPECT_TRUE(m_client->Composes().empty());
}

TEST_F(EditingControllerTest, ASwapForATabThatIsNoLongerOpenIsDroppedAndSaysSo)
{
    PdfTabViewModel *tab = Open(QStringLiteral("report.pdf"));
    const QString other = Script(QStringLiteral("other.pdf"));
    auto document = AwaitInTest(m_client->OpenAsync(other));
    // Moving the tab to another window after the replacement was opened is like a user doing so
    // while a change is still running.
    ReaderPageViewModel *window = m_reader.MoveToNewReader(tab);
    ASSERT_NE(window, nullptr);

    // The first reader no longer has the tab, so the swap is refused and its document closed. The
    // tab lives on in the other window and must not be touched there.
    EXPECT_FALSE(AwaitInTest(m_reader.Editing()->ReplaceAsync(tab, document, 1, nullptr, false)));

    EXPECT_TRUE(m_reader.Tabs().isEmpty());
    EXPECT_EQ(window->Tabs(), QList<PdfTabViewModel *> {tab});
    EXPECT_TRUE(m_client->Disposed().contains(other));
}

// One way for a change to fail: the worker call that fails next, and whether the worker itself
// stopped or only reported a PDF error. The two arrive as different exception types, and both must
// end in the same clean state.
struct FailureCase {
    const char *Name;
    FakeCall Call;
    bool WorkerLost;
};

class EditingControllerFailureTest : public EditingControllerTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(EditingControllerFailureTest, AFailedChangeLeavesTheTabAndHistoryAsTheyWereAndKeepsNoCopy)
{
    const FailureCase &c = GetParam();
    PdfTabViewModel *tab = Open(QStringLiteral("report.pdf"));
    if (c.WorkerLost) {
        m_client->FailNext(
            c.Call, quorin::pdfengine::worker::PdfWorkerException(QStringLiteral("The worker stopped.")));
    } else {
        m_client->FailNext(c.Call, PdfException(PdfError::InvalidFormat, QStringLiteral("Broken.")));
    }

    // A change composes a copy and then opens it. When the opening fails the copy may already be
    // on disk, so the empty work folder below shows that it is deleted again.
    EXPECT_FALSE(AwaitInTest(m_reader.Editing()->DeletePagesAsync()));

    EXPECT_EQ(m_reader.SelectedDocument(), tab);
    EXPECT_EQ(tab->History().Count(), 1);
    EXPECT_TRUE(WorkingCopies().isEmpty());
    // A busy flag left set after a failure would keep the reader from taking further commands.
    EXPECT_FALSE(m_reader.IsBusy());
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors().front().startsWith(QStringLiteral("Could not change the pages | ")));
}

// Both steps are combined with both kinds of failure. The function at the end takes the test name
// from the case, so names may hold only letters and digits and must differ.
INSTANTIATE_TEST_SUITE_P(Steps, EditingControllerFailureTest,
    ::testing::Values(FailureCase {"Compose", FakeCall::Compose, false},
        FailureCase {"ComposeWorkerLost", FakeCall::Compose, true}, FailureCase {"Reopen", FakeCall::Open, false},
        FailureCase {"ReopenWorkerLost", FakeCall::Open, true}),
    [](const ::testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.Name); });

TEST_F(EditingControllerTest, AnUndoThatCannotOpenItsCopyMovesTheHistoryBack)
{
    Open(QStringLiteral("report.pdf"));
    // Two changes give a history of three entries, the original and two copies, with the index at
    // 2.
    ASSERT_TRUE(AwaitInTest(m_reader.Editing()->RotatePagesAsync(1)));
    ASSERT_TRUE(AwaitInTest(m_reader.Editing()->RotatePagesAsync(1)));
    PdfTabViewModel *shown = m_reader.SelectedDocument();
    // Only the next open fails, so the second undo at the end of the test can succeed.
    m_client->FailNext(FakeCall::Open, PdfException(PdfError::FileNotFound, QStringLiteral("Gone.")));

    AwaitInTest(m_reader.Editing()->StepAsync(true));

    EXPECT_EQ(m_reader.SelectedDocument(), shown);
    // The index must return to 2 when the older copy cannot be opened. If it stayed at 1, the
    // history would point at a document other than the one shown, and the next undo would skip a
    // step.
    EXPECT_EQ(shown->History().Index(), 2);
    EXPECT_TRUE(m_reader.Editing()->CanUndo());
    EXPECT_FALSE(m_reader.Editing()->CanRedo());
    EXPECT_EQ(Errors(), QStringList {QStringLiteral("Could not change the pages | Gone.")});
    // The same step is tried again later.
    AwaitInTest(m_reader.Editing()->StepAsync(true));
    EXPECT_EQ(m_reader.SelectedDocument()->History().Index(), 1);
}

TEST_F(EditingControllerTest, AProtectedDocumentIsReopenedWithItsPasswordAndWarnsBeforeAnUnprotectedSave)
{
    FakeDocument locked = FakeDocument::WithPages(3);
    locked.Password = QStringLiteral("pw");
    locked.Info.IsEncrypted = true;
    // One answer for the whole test: the password typed at the first open has to be remembered,
    // because undo opens the protected original again and no second answer is queued.
    m_dialogs->PasswordAnswers.push_back(QStringLiteral("pw"));
    PdfTabViewModel *tab = Open(QStringLiteral("locked.pdf"), locked);
    ASSERT_NE(tab, nullptr);
    const QString original = tab->Path();

    ASSERT_TRUE(AwaitInTest(m_reader.Editing()->DeletePagesAsync()));
    // Undo goes back to the original file, which still needs its password. The last open recorded
    // by the worker shows that it was passed along.
    AwaitInTest(m_reader.Editing()->StepAsync(true));
    EXPECT_EQ(m_reader.SelectedDocument()->WorkingPath(), original) << Errors().join(u'\n').toStdString();
    EXPECT_EQ(m_client->Opens().back().Password, QStringLiteral("pw"));
    AwaitInTest(m_reader.Editing()->StepAsync(false));
    ASSERT_TRUE(m_reader.Editing()->IsModified());

    // The copy would leave the application's folder unprotected: the user is told first.
    const QString target = m_app.Root.filePath(QStringLiteral("locked-edited.pdf"));
    // A refusal at the question must stop the save before any file appears at the target.
    m_dialogs->ConfirmAnswers.push_back(false);
    EXPECT_FALSE(AwaitInTest(m_reader.Editing()->SaveToAsync(m_reader.SelectedDocument(), target)));
    EXPECT_EQ(m_dialogs->AskedKinds().back(), DialogKind::Confirm);
    EXPECT_EQ(m_dialogs->Asked.back().Title, QStringLiteral("The copy will not be protected"));
    EXPECT_FALSE(QFileInfo::exists(target));

    // The target is scripted with two pages, which is what one deletion leaves of three.
    m_client->AddDocument(target, FakeDocument::WithPages(2));
    m_dialogs->ConfirmAnswers.push_back(true);
    EXPECT_TRUE(AwaitInTest(m_reader.Editing()->SaveToAsync(m_reader.SelectedDocument(), target)));
    EXPECT_TRUE(QFileInfo::exists(target));
}

TEST_F(EditingControllerTest, SaveAsSuggestsCopyEditedOrTheNewDocumentsOwnName)
{
    PdfTabViewModel *tab = Open(QStringLiteral("Report.pdf"));
    // Three cancelled pickers. Each save returns false, but the name it suggested is recorded and
    // compared below.
    m_dialogs->SaveFileAnswers = {std::nullopt, std::nullopt, std::nullopt};

    EXPECT_FALSE(AwaitInTest(m_reader.Editing()->SaveAsAsync(tab)));
    ASSERT_TRUE(AwaitInTest(m_reader.Editing()->RotatePagesAsync(1)));
    EXPECT_FALSE(AwaitInTest(m_reader.Editing()->SaveAsAsync(m_reader.SelectedDocument())));
    // A document marked as new has no original to be told apart from, so its own name is suggested
    // even though it was changed.
    m_reader.SelectedDocument()->SetIsNew(true);
    EXPECT_FALSE(AwaitInTest(m_reader.Editing()->SaveAsAsync(m_reader.SelectedDocument())));

    ASSERT_EQ(m_dialogs->Asked.size(), 3U);
    EXPECT_EQ(m_dialogs->Asked[0].Title, QStringLiteral("Save the PDF"));
    // Unchanged gives "-copy" and changed gives "-edited", so neither suggestion is the name of
    // the file that was opened.
    EXPECT_EQ(m_dialogs->Asked[0].Texts, QStringList {QStringLiteral("Report-copy.pdf")});
    EXPECT_EQ(m_dialogs->Asked[1].Texts, QStringList {QStringLiteral("Report-edited.pdf")});
    EXPECT_EQ(m_dialogs->Asked[2].Texts, QStringList {QStringLiteral("Report.pdf")});
}

TEST_F(EditingControllerTest, OutputsOntoAnOpenedFileOrAnyOpenTabsWorkingCopyAreRefused)
{
    PdfTabViewModel *first = Open(QStringLiteral("first.pdf"));
    const QString firstPath = first->Path();
    ASSERT_TRUE(AwaitInTest(m_reader.Editing()->RotatePagesAsync(1)));
    const QString workingCopy = m_reader.SelectedDocument()->WorkingPath();
    PdfTabViewModel *second = Open(QStringLiteral("second.pdf"));
    const QString link = m_app.Root.filePath(QStringLiteral("link.pdf"));
    // The link has a name of its own but leads to the first original. Comparing the paths as text
    // would miss that and let the save write through the link.
    ASSERT_TRUE(QFile::link(firstPath, link));
    const QByteArray before = Bytes(workingCopy);

    // The targets are the tab's own file, a link to another tab's file and another tab's working
    // copy. Each is tried by saving and by writing pages, which makes the six warnings below.
    for (const QString &target : {second->Path(), link, workingCopy}) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_FALSE(AwaitInTest(m_reader.Editing()->SaveToAsync(second, target)));
        EXPECT_FALSE(AwaitInTest(m_reader.Editing()->WritePagesAsync(second, target, {0}, true)));
    }

    EXPECT_EQ(Warnings().size(), 6);
    EXPECT_EQ(Warnings().front(),
        QStringLiteral("Choose another name | The original files are never overwritten. Save the result under a new "
                       "name."));
    // The working copy belongs to the first tab's history; overwriting it would change what that
    // tab shows and can return to.
    EXPECT_EQ(Bytes(workingCopy), before);
    // The one compose is the rotation at the start of the test.
    EXPECT_TRUE(m_client->Composes().size() == 1U) << "nothing was written";
}

TEST_F(EditingControllerTest, SaveAsShowsTheSavedFileWithAFreshHistoryAndDeletesTheWorkingCopies)
{
    Open(QStringLiteral("Report.pdf"));
    ASSERT_TRUE(AwaitInTest(m_reader.Editing()->DeletePagesAsync()));
    ASSERT_TRUE(AwaitInTest(m_reader.Editing()->RotatePagesAsync(-1)));
    ASSERT_EQ(WorkingCopies().size(), 2);
    // Read before saving, because the save deletes the working copies and this content could not
    // be compared afterwards.
    const QByteArray shown = Bytes(m_reader.SelectedDocument()->WorkingPath());
    const QString target = m_app.Root.filePath(QStringLiteral("Report-edited.pdf"));
    // The saved file is opened as the new tab, so the fake worker must know the target beforehand.
    // Two pages are left of three.
    m_client->AddDocument(target, FakeDocument::WithPages(2));
    m_dialogs->SaveFileAnswers.push_back(target);

    AwaitInTest(m_reader.CommandAs<quorin::ui::AsyncRelayCommand>("editing.saveAsCommand")->ExecuteAsync());

    PdfTabViewModel *saved = m_reader.SelectedDocument();
    EXPECT_EQ(saved->Path(), target);
    EXPECT_FALSE(saved->IsModified());
    EXPECT_FALSE(m_reader.Editing()->CanUndo());
    EXPECT_TRUE(WorkingCopies().isEmpty());
    // The saved file equals the last working copy byte for byte. The next check rules out two
    // empty reads that would match as well.
    EXPECT_EQ(Bytes(target), shown);
    EXPECT_FALSE(shown.isEmpty());
    // A saved document counts as the file used last, so it leads the recent files.
    const auto recent = m_reader.TabsFeature()->RecentFiles();
    ASSERT_FALSE(recent.empty());
    EXPECT_EQ(recent.front().Path, target);
}

TEST_F(EditingControllerTest, DeletingEveryPageIsRefused)
{
    Open(QStringLiteral("report.pdf"));
    m_reader.CommandAs<quorin::ui::RelayCommand>("editing.selectAllPagesCommand")->Execute();
    EXPECT_EQ(m_reader.TargetText(), QStringLiteral("3 pages selected"));

    EXPECT_FALSE(AwaitInTest(m_reader.Editing()->DeletePagesAsync()));

    EXPECT_EQ(
        Warnings(), QStringList {QStringLiteral("A PDF needs at least one page | Select fewer pages to delete.")});
    // The refusal comes before the worker is asked, so no copy has to be cleaned up.
    EXPECT_TRUE(m_client->Composes().empty());
}

TEST_F(EditingControllerTest, ReplaceAsksWhichPagesAndClosesTheSourceUnlessItIsUsed)
{
    const QString report = Open(QStringLiteral("report.pdf"), FakeDocument::WithPages(5))->Path();
    const QString source = Script(QStringLiteral("source.pdf"), FakeDocument::WithPages(10));
    m_reader.Editing()->SetSelectedPages({1, 2, 3});

    // The first prompt is cancelled and the second answered with a page past the ten of the
    // source. Only the second gives a warning, since cancelling is no mistake.
    m_dialogs->PromptAnswers = {std::nullopt, QStringLiteral("11")};
    EXPECT_FALSE(AwaitInTest(m_reader.Editing()->ReplacePagesWithAsync(source, std::nullopt)));
    EXPECT_FALSE(AwaitInTest(m_reader.Editing()->ReplacePagesWithAsync(source, std::nullopt)));
    ASSERT_EQ(m_dialogs->AskedKinds(), (std::vector<DialogKind> {DialogKind::Prompt, DialogKind::Prompt}));
    EXPECT_EQ(m_dialogs->Asked[0].Message,
        QStringLiteral(
            "Which pages of source.pdf (10 pages) take the place of the 3 pages chosen? For example 1-3, 5."));
    // Three pages are chosen, so the first three pages of the source are suggested.
    EXPECT_EQ(m_dialogs->Asked[0].Texts, QStringList {QStringLiteral("1-3")});
    EXPECT_EQ(Warnings(),
        QStringList {QStringLiteral("Could not change the pages | Enter pages like 1-3, 5, 8- (between 1 and 10).")});
    // The source is opened to learn its page count before the question is asked, so each of the
    // two attempts has to close it again.
    EXPECT_EQ(m_client->Disposed(), (QStringList {source, source}));

    // The second and fifth of five pages give way to one page: 5 - 2 + 1 = 4. The new page takes
    // the place of the first one chosen, index 1, which is page 2 when counted from 1.
    m_reader.Editing()->SetSelectedPages({1, 4});
    ASSERT_TRUE(AwaitInTest(m_reader.Editing()->ReplacePagesWithAsync(source, QStringLiteral("2"))));
    EXPECT_EQ(m_client->Composes().back().Sources, (QStringList {report, source}));
    EXPECT_EQ(m_reader.SelectedDocument()->PageCount(), 4);
    EXPECT_EQ(m_reader.Editing()->SelectedPages(), (std::vector<int> {1}));
    EXPECT_EQ(m_reader.SelectedDocument()->CurrentPage(), 2);
}

TEST_F(EditingControllerTest, AProtectedFileToInsertIsAskedForThreeTimesAtMost)
{
    Open(QStringLiteral("report.pdf"));
    FakeDocument locked = FakeDocument::WithPages(2);
    locked.Password = QStringLiteral("right");
    // The plain file comes first in the list, so it is already open when the protected one fails
    // and has to be closed then.
    const QString plain = Script(QStringLiteral("plain.pdf"));
    const QString protectedFile = Script(QStringLiteral("locked.pdf"), locked);
    // Three wrong answers use up the three attempts. After them the worker's own error is shown
    // instead of a fourth question.
    m_dialogs->PasswordAnswers = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};

    EXPECT_FALSE(AwaitInTest(m_reader.Editing()->InsertFilesAsync({plain, protectedFile}, true)));

    ASSERT_EQ(m_dialogs->Asked.size(), 3U);
    // The first question says that the file is protected; from the second on it says that the
    // password was wrong.
    EXPECT_EQ(
        m_dialogs->Asked[0].Message, QStringLiteral("\"locked.pdf\" is protected. Enter its password to open it."));
    EXPECT_EQ(
        m_dialogs->Asked[1].Message, QStringLiteral("The password for \"locked.pdf\" is not correct. Try again."));
    EXPECT_EQ(
        Errors(), QStringList {QStringLiteral("Could not open \"locked.pdf\" | The document is password protected.")});
    EXPECT_EQ(m_client->Disposed(), QStringList {plain});

    // A cancelled prompt closes what the command opened, without a message.
    m_dialogs->PasswordAnswers = {std::nullopt};
    EXPECT_FALSE(AwaitInTest(m_reader.Editing()->InsertFilesAsync({plain, protectedFile}, true)));
    // The list now names the plain file twice, once for each failed attempt. The error count stays
    // at one because cancelling gives no message.
    EXPECT_EQ(m_client->Disposed(), (QStringList {plain, plain}));
    EXPECT_EQ(Errors().size(), 1);

    m_dialogs->PasswordAnswers = {QStringLiteral("right")};
    ASSERT_TRUE(AwaitInTest(m_reader.Editing()->InsertFilesAsync({plain, protectedFile}, true)));
    // Three pages plus three and two make 8. The new pages are selected at indexes 3 to 7, and the
    // view goes to the first of them, page 4 when counted from 1.
    EXPECT_EQ(m_reader.SelectedDocument()->PageCount(), 8);
    EXPECT_EQ(m_reader.Editing()->SelectedPages(), (std::vector<int> {3, 4, 5, 6, 7}));
    EXPECT_EQ(m_reader.SelectedDocument()->CurrentPage(), 4);
}

TEST_F(EditingControllerTest, ExtractWritesTheTargetPagesAndLeavesTheTabAlone)
{
    PdfTabViewModel *tab = Open(QStringLiteral("Report.pdf"));
    // Given out of order on purpose: the selection is kept sorted, so the extracted pages follow
    // the document and not the order of the clicks.
    m_reader.Editing()->SetSelectedPages({2, 0});
    const QString target = m_app.Root.filePath(QStringLiteral("picked.pdf"));
    m_dialogs->SaveFileAnswers.push_back(target);

    AwaitInTest(m_reader.CommandAs<quorin::ui::AsyncRelayCommand>("editing.extractPagesCommand")->ExecuteAsync());

    EXPECT_EQ(m_dialogs->Asked.front().Texts, QStringList {QStringLiteral("Report-extract.pdf")});
    EXPECT_EQ(SourcePages(m_client->Composes().back().Plan), (std::vector<int> {0, 2}));
    EXPECT_TRUE(QFileInfo::exists(target));
    // Extracting writes a separate file. The same tab object and a history of one entry show that
    // it does not count as a change.
    EXPECT_EQ(m_reader.SelectedDocument(), tab);
    EXPECT_EQ(tab->History().Count(), 1);
    EXPECT_EQ(m_reader.Editing()->SelectedPages(), (std::vector<int> {0, 2}));
    const auto *notice = m_app.Shell->Notifications()->Items().back();
    EXPECT_EQ(notice->Title(), QStringLiteral("Saved \"picked.pdf\""));
    EXPECT_EQ(notice->Message(), QStringLiteral("2 pages"));
}

TEST_F(EditingControllerTest, SplitNamesItsPartsAndNeverReplacesAFile)
{
    PdfTabViewModel *tab = Open(QStringLiteral("Report.pdf"), FakeDocument::WithPages(5));
    QDir folder(m_app.Root.filePath(QStringLiteral("parts")));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    // This file already has the name of the first part, so the split has to find another name for
    // it.
    const QString existing = folder.filePath(QStringLiteral("Report-part1.pdf"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    // Parts of two pages split five pages into {0, 1}, {2, 3} and {4}, so the last compose holds
    // the single page 4.
    m_reader.Editing()->Split()->setProperty("splitSize", 2);
    m_dialogs->OpenFolderAnswers.push_back(folder.absolutePath());

    AwaitInTest(m_reader.CommandAs<quorin::ui::AsyncRelayCommand>("editing.splitCommand")->ExecuteAsync());

    // Only the name already taken gets a number; the second and third parts keep their plain
    // names.
    EXPECT_EQ(folder.entryList(QDir::Files),
        (QStringList {QStringLiteral("Report-part1 (1).pdf"), QStringLiteral("Report-part1.pdf"),
            QStringLiteral("Report-part2.pdf"), QStringLiteral("Report-part3.pdf")}));
    EXPECT_EQ(Bytes(existing), QByteArray("mine"));
    EXPECT_EQ(SourcePages(m_client->Composes().back().Plan), (std::vector<int> {4}));
    EXPECT_EQ(m_app.Shell->Notifications()->Items().back()->Title(), QStringLiteral("Saved 3 files"));
    EXPECT_EQ(tab->History().Count(), 1);

    // Before the selected pages: the first part always starts at page 1.
    m_reader.Editing()->Split()->SetBeforeSelected(true);
    // A new part starts before each selected page. Index 0 adds no break, since the first part
    // starts there anyway, so index 3 alone divides the pages into {0, 1, 2} and {3, 4}.
    m_reader.Editing()->SetSelectedPages({0, 3});
    EXPECT_EQ(m_reader.Editing()->SplitGroups(*tab), (std::vector<std::vector<int>> {{0, 1, 2}, {3, 4}}));
}

TEST_F(EditingControllerTest, ClosingAModifiedTabOffersSaveAsAndACancelledPickerKeepsIt)
{
    Open(QStringLiteral("Report.pdf"));
    ASSERT_TRUE(AwaitInTest(m_reader.Editing()->RotatePagesAsync(1)));
    // One choice to save for each of the two closes. The first is followed by a cancelled picker,
    // which must keep the tab and its changes.
    m_dialogs->ChoiceAnswers = {DialogChoice::Primary, DialogChoice::Primary};
    m_dialogs->SaveFileAnswers = {std::nullopt};

    AwaitInTest(m_reader.TabsFeature()->CloseCurrentAsync());
    ASSERT_EQ(m_reader.Tabs().size(), 1);
    const auto &asked = m_dialogs->Asked.front();
    EXPECT_EQ(asked.Message,
        QStringLiteral("\"Report.pdf\" has changes that are not saved. Your original file stays as it was; save the "
                       "changes as a new PDF?"));
    EXPECT_EQ(asked.Texts,
        (QStringList {QStringLiteral("Save as…"), QStringLiteral("Don't save"), QStringLiteral("Cancel")}));

    const QString target = m_app.Root.filePath(QStringLiteral("kept.pdf"));
    // The target is scripted before the second close, which saves there and only then closes the
    // tab.
    m_client->AddDocument(target, FakeDocument::WithPages(3));
    m_dialogs->SaveFileAnswers = {target};
    AwaitInTest(m_reader.TabsFeature()->CloseCurrentAsync());
    EXPECT_TRUE(m_reader.Tabs().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(target));
    // With the tab gone nothing can step through its history any more, so its copies are deleted.
    EXPECT_TRUE(WorkingCopies().isEmpty());
}

TEST_F(EditingControllerTest, ThePageToolsApplyToTheirScopeOrShowWhyNot)
{
    Open(QStringLiteral("report.pdf"));
    auto *edit = m_reader.Editing()->Edit();
    // The test has selected nothing, yet the text counts one page.
    EXPECT_EQ(edit->SelectedPagesText(), QStringLiteral("Selected pages (1)"));
    // This scope reads the typed range. Page 9 does not exist in a document of three pages, so the
    // first attempt fails on the range.
    edit->SetScopeIndex(2);
    edit->setProperty("rangeText", QStringLiteral("9"));
    EXPECT_FALSE(AwaitInTest(m_reader.Editing()->ApplyEditAsync()));
    edit->setProperty("rangeText", QStringLiteral("2-3"));
    // The range is valid now, so the second attempt gets as far as the watermark text, where a
    // single space counts as no text.
    edit->SetToolIndex(static_cast<int>(lumivelle::editing::PageTool::Watermark));
    edit->setProperty("watermarkText", QStringLiteral(" "));
    EXPECT_FALSE(AwaitInTest(m_reader.Editing()->ApplyEditAsync()));
    // The newest comes first, so the refusal of the text stands before the earlier one of the
    // range.
    EXPECT_EQ(Warnings(),
        (QStringList {QStringLiteral("Could not change the pages | Enter the text to add."),
            QStringLiteral("Could not change the pages | Enter pages like 1-3, 5, 8- (between 1 and 3).")}))
        << Warnings().join(u'\n').toStdString();
    EXPECT_TRUE(m_client->Composes().empty());

    edit->setProperty("watermarkText", QStringLiteral("Draft"));
    ASSERT_TRUE(AwaitInTest(m_reader.Editing()->ApplyEditAsync()));
    const auto &compose = m_client->Composes().back();
    // The plan keeps all three pages in order; the scope limits only the stamp. The typed "2-3"
    // counts from 1 and becomes indexes 1 and 2 in the edit.
    EXPECT_EQ(SourcePages(compose.Plan), (std::vector<int> {0, 1, 2}));
    ASSERT_EQ(compose.Edits.size(), 1U);
    const auto &stamp = std::get<quorin::pdfengine::PdfTextStampEdit>(compose.Edits.front());
    EXPECT_EQ(stamp.Pages, (std::vector<int> {1, 2}));
    EXPECT_TRUE(m_reader.Editing()->SelectedPages().empty());
}

TEST_F(EditingControllerTest, OpenEditToolClampsTheToolAndShowsTheEditTab)
{
    Open(QStringLiteral("report.pdf"));
    QSignalSpy requested(m_reader.Editing(), &lumivelle::editing::EditingController::EditToolRequested);

    // The tool arrives as text and is held between 0 and 4, so "7" gives 4 and "-2" gives 0.
    // "crop" is not a number and is ignored, which is why only two requests are counted.
    m_reader.CommandAs<quorin::ui::RelayCommand>("editing.openEditToolCommand")->Execute(QStringLiteral("7"));
    EXPECT_EQ(m_reader.Editing()->Edit()->ToolIndex(), 4);
    EXPECT_EQ(m_reader.Editing()->Edit()->ScopeIndex(), 1);
    EXPECT_EQ(m_reader.Panels()->RibbonTab(), 5);
    m_reader.Editing()->OpenEditTool(QStringLiteral("-2"));
    EXPECT_EQ(m_reader.Editing()->Edit()->ToolIndex(), 0);
    m_reader.Editing()->OpenEditTool(QStringLiteral("crop"));
    ASSERT_EQ(requested.count(), 2);
    EXPECT_EQ(requested.at(0).at(0).toInt(), 4);
}

// Each page tool has a command of its own that opens its panel, as its button on the Edit tab does.
TEST_F(EditingControllerTest, EachPageToolsOwnCommandOpensItsTool)
{
    Open(QStringLiteral("report.pdf"));
    QSignalSpy requested(m_reader.Editing(), &lumivelle::editing::EditingController::EditToolRequested);
    // The position in this list is the tool index each command must open, so the order has to
    // match the tools.
    const char *const names[] = {"editing.cropPagesCommand", "editing.resizePagesCommand", "editing.pageNumbersCommand",
        "editing.headerFooterCommand", "editing.watermarkCommand"};
    for (int tool = 0; tool < static_cast<int>(std::size(names)); ++tool) {
        SCOPED_TRACE(names[tool]);
        // Set back to 0 each time, so the scope of 1 found below must have been set by the command
        // just run.
        m_reader.Editing()->Edit()->SetScopeIndex(0);
        m_reader.CommandAs<quorin::ui::RelayCommand>(names[tool])->Execute({});
        EXPECT_EQ(m_reader.Editing()->Edit()->ToolIndex(), tool);
        EXPECT_EQ(m_reader.Editing()->Edit()->ScopeIndex(), 1);
        EXPECT_EQ(m_reader.Panels()->RibbonTab(), 5);
        // Exactly one request more for each command. The ASSERT also keeps the next line from
        // reading an entry that does not exist.
        ASSERT_EQ(requested.count(), tool + 1);
        EXPECT_EQ(requested.at(tool).at(0).toInt(), tool);
    }
}

TEST_F(EditingControllerTest, PicturesBecomePagesOfTheTargetPagesSizeAfterIt)
{
    // A page wider than it is high, so swapped sides or a fixed default size would show up in the
    // request.
    Open(QStringLiteral("report.pdf"), FakeDocument::WithPages(3, {842, 595}));
    const QStringList pictures {m_app.PlainFile(QStringLiteral("a.png")), m_app.PlainFile(QStringLiteral("b.png"))};
    // Only the next creation fails, so the same pictures go through on the second attempt.
    m_client->FailNext(FakeCall::Create, PdfException(PdfError::WriteFailed, QStringLiteral("Not a picture.")));

    EXPECT_FALSE(AwaitInTest(m_reader.Editing()->InsertImageFilesAsync(pictures)));
    EXPECT_EQ(Errors(), QStringList {QStringLiteral("The images could not be added | Not a picture.")});

    ASSERT_TRUE(AwaitInTest(m_reader.Editing()->InsertImageFilesAsync(pictures)));
    const auto &request = std::get<quorin::pdfengine::creation::ImagesPdfRequest>(m_client->Creates().back());
    // The pictures keep their order, the page size is that of the target page, and the margin is
    // 0.
    EXPECT_EQ(request, (quorin::pdfengine::creation::ImagesPdfRequest {pictures, 842, 595, 0}));
    // Three pages plus two pictures make 5. They follow the first page, so they are selected at
    // indexes 1 and 2.
    EXPECT_EQ(m_reader.SelectedDocument()->PageCount(), 5);
    EXPECT_EQ(m_reader.Editing()->SelectedPages(), (std::vector<int> {1, 2}));
}

} // namespace
