// The edit pipeline of the reader over the scripted worker: changes, undo and redo, the busy rule,
// failures at each step, Save As, page writing and splitting, and closing a modified tab.

#include "app/Reader/EditHistory.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "engine/PdfException.h"
#include "engine/worker/PdfWorkerConnection.h"
#include "platform/core/filesystem/TempFileManager.h"
#include "platform/storage/RecentItemsStore.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/support/TestSupport.h"
#include "ui/AsyncRelayCommand.h"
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

// The whole content of a file. A file that can't be opened gives the same empty result as an empty
// one, so a comparison of two results proves something only if one is known to have content.
QByteArray Bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a real reader page over real files in a temporary folder, with the worker and the dialogs
// replaced by scripted ones. Tests queue answers or failures first, call the reader, then check
// the tab shown, the calls the client recorded, the notifications and the files left behind.
class ReaderEditingTest : public ::testing::Test
{
protected:
    ReaderEditingTest()
    {
        // Members are built before this body runs, so m_reader already exists; the scripted
        // dialogs reach it through the context.
        m_app.Context->SetDialogs(m_dialogs);
        QCoreApplication::processEvents(); // both readers finish their start
    }

    // Creates a real file and registers a scripted document under the same path, without opening
    // it. The file is there for code that copies or compares files, the document for what the
    // worker answers.
    QString Script(const QString &name, FakeDocument document = FakeDocument::WithPages(3))
    {
        const QString path = m_app.PlainFile(name);
        m_client->AddDocument(path, std::move(document));
        return path;
    }

    // Scripts a document and opens it through the reader, waiting for the result. The tab returned
    // is valid only until the next change, which puts a new tab in its place.
    PdfTabViewModel *Open(const QString &name, FakeDocument document = FakeDocument::WithPages(3))
    {
        return AwaitInTest(m_reader.OpenPathAsync(Script(name, std::move(document)), std::nullopt, true));
    }

    // The notifications of one kind as "title | message".
    [[nodiscard]] QStringList Notices(bool (quorin::ui::shell::NotificationItem::*kind)() const) const
    {
        QStringList notices;
        // The member pointer picks the kind, so errors and warnings share this loop and keep the
        // order in which the shell lists them.
        for (const auto *item : m_app.Shell->Notifications()->Items()) {
            if ((item->*kind)()) {
                notices.append(item->Title() + QStringLiteral(" | ") + item->Message());
            }
        }
        return notices;
    }
    [[nodiscard]] QStringList Errors() const { return Notices(&quorin::ui::shell::NotificationItem::IsError); }
    [[nodiscard]] QStringList Warnings() const { return Notices(&quorin::ui::shell::NotificationItem::IsWarning); }

    // The PDFs in the application's temporary folder: the working copies.
    [[nodiscard]] QStringList WorkingCopies() const
    {
        // Looks only at the top level of the folder; PDFs in subfolders aren't counted.
        return QDir(m_app.Context->Temp().Root()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    }

    [[nodiscard]] std::vector<int> SourcePages(const std::vector<PdfPagePlan> &plan) const
    {
        std::vector<int> pages;
        for (const PdfPagePlan &entry : plan) {
            pages.push_back(entry.Page);
        }
        return pages;
    }

    AppTestContext m_app;
    std::shared_ptr<FakePdfWorkerClient> m_client = FakePdfWorkerClient::Create();
    std::shared_ptr<ScriptedDialogService> m_dialogs = std::make_shared<ScriptedDialogService>();
    // Declared last because it's built from the context and the client, and so destroyed before
    // them.
    ReaderPageViewModel m_reader {*m_app.Context, m_client, false};
};

TEST_F(ReaderEditingTest, AChangeSwapsInANewTabOverAWorkingCopyThatUndoAndRedoStepThrough)
{
    PdfTabViewModel *opened = Open(QStringLiteral("report.pdf"));
    const QString original = opened->Path();
    m_reader.SetSelectedPages({1});
    // Attached before the change, so the single request counted below belongs to the rotation.
    QSignalSpy restore(&m_reader, &ReaderPageViewModel::SelectionRestoreRequested);

    ASSERT_TRUE(AwaitInTest(m_reader.RotatePagesAsync(1)));

    // Fetched again because the change replaced the tab. The new one keeps the path of the opened
    // file, while WorkingPath now names the copy in the temporary folder.
    PdfTabViewModel *changed = m_reader.SelectedDocument();
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(m_reader.Tabs().size(), 1);
    EXPECT_EQ(changed->Path(), original);
    EXPECT_NE(changed->WorkingPath(), original);
    EXPECT_TRUE(QFileInfo(changed->WorkingPath()).absolutePath() == QDir(m_app.Context->Temp().Root()).absolutePath());
    // Page index 1 was selected, so entry 1 of the plan carries the quarter turn.
    EXPECT_EQ(m_client->Composes().back().Plan.at(1).QuarterTurns, 1);
    EXPECT_EQ(m_reader.SelectedPages(), (std::vector<int> {1}));
    ASSERT_EQ(restore.count(), 1);
    // The first argument of the first signal: the pages that the view should select again after
    // the swap.
    EXPECT_EQ(restore.front().front().value<QList<int>>(), QList<int> {1});
    EXPECT_TRUE(m_reader.CanUndo());
    EXPECT_TRUE(m_reader.IsModified());
    EXPECT_TRUE(m_reader.UndoEditCommand()->CanExecute());

    // True steps back (undo), false steps forward (redo).
    AwaitInTest(m_reader.StepAsync(true));
    EXPECT_EQ(m_reader.SelectedDocument()->WorkingPath(), original);
    EXPECT_FALSE(m_reader.IsModified());
    EXPECT_FALSE(m_reader.CanUndo());
    EXPECT_TRUE(m_reader.CanRedo());
    EXPECT_EQ(WorkingCopies().size(), 1) << "undo deletes no working copy";

    AwaitInTest(m_reader.StepAsync(false));
    EXPECT_TRUE(m_reader.IsModified());
    EXPECT_FALSE(m_reader.CanRedo());
    // The opened file and one copy: stepping back and forth added no entry.
    EXPECT_EQ(m_reader.SelectedDocument()->History().Count(), 2);
}

// ChangeAsync takes over the extra documents it's given, so it must close them even when it
// refuses to start. Otherwise nobody would, as the caller has already handed them on.
TEST_F(ReaderEditingTest, ARefusedChangeClosesTheDocumentsItWasGiven)
{
    const QString other = Script(QStringLiteral("other.pdf"));
    auto extra = AwaitInTest(m_client->OpenAsync(other));

    // Without a tab there is nothing to change. The call returns false before it composes
    // anything, and the extra document is disposed exactly once.
    EXPECT_FALSE(AwaitInTest(m_reader.ChangeAsync(nullptr, {PdfPagePlan {1, 0, 0, 0, 0}}, {}, {extra})));

    EXPECT_EQ(m_client->Disposed(), QStringList {other});
    EXPECT_TRUE(m_client->Composes().empty());
}

// One failing step. Name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores; Call is the worker call that fails; WorkerLost chooses between a
// stopped worker and an error in the PDF.
struct FailureCase {
    const char *Name;
    FakeCall Call;
    bool WorkerLost;
};

class ReaderEditingFailureTest : public ReaderEditingTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(ReaderEditingFailureTest, AFailedChangeLeavesTheTabAndHistoryAsTheyWereAndKeepsNoCopy)
{
    const FailureCase &c = GetParam();
    PdfTabViewModel *tab = Open(QStringLiteral("report.pdf"));
    // The failure is armed after the tab is open. Earlier, the FakeCall::Open cases would fail on
    // opening the document instead of on reopening the changed copy.
    if (c.WorkerLost) {
        m_client->FailNext(
            c.Call, quorin::pdfengine::worker::PdfWorkerException(QStringLiteral("The worker stopped.")));
    } else {
        m_client->FailNext(c.Call, PdfException(PdfError::InvalidFormat, QStringLiteral("Broken.")));
    }

    EXPECT_FALSE(AwaitInTest(m_reader.DeletePagesAsync()));

    EXPECT_EQ(m_reader.SelectedDocument(), tab);
    EXPECT_EQ(tab->History().Count(), 1);
    // In the reopen cases the copy was already composed when the failure came, so it has to be
    // removed again.
    EXPECT_TRUE(WorkingCopies().isEmpty());
    EXPECT_FALSE(m_reader.IsBusy());
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors().front().startsWith(QStringLiteral("Could not change the pages | ")));
}

// Two steps, each with two kinds of failure. The tab, the history and the message's title must
// come out the same in all four.
INSTANTIATE_TEST_SUITE_P(Steps, ReaderEditingFailureTest,
    ::testing::Values(FailureCase {"Compose", FakeCall::Compose, false},
        FailureCase {"ComposeWorkerLost", FakeCall::Compose, true}, FailureCase {"Reopen", FakeCall::Open, false},
        FailureCase {"ReopenWorkerLost", FakeCall::Open, true}),
    [](const ::testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.Name); });

// The history has to agree with the tab on screen. If the copy can't be opened, the index returns
// to where it was, or the next undo would skip a version.
TEST_F(ReaderEditingTest, AnUndoThatCannotOpenItsCopyMovesTheHistoryBack)
{
    Open(QStringLiteral("report.pdf"));
    ASSERT_TRUE(AwaitInTest(m_reader.RotatePagesAsync(1)));
    ASSERT_TRUE(AwaitInTest(m_reader.RotatePagesAsync(1)));
    PdfTabViewModel *shown = m_reader.SelectedDocument();
    // Two rotations put the index at 2. Only the next open fails, so the first undo ends at 2
    // again and the second one reaches 1.
    m_client->FailNext(FakeCall::Open, PdfException(PdfError::FileNotFound, QStringLiteral("Gone.")));

    AwaitInTest(m_reader.StepAsync(true));

    EXPECT_EQ(m_reader.SelectedDocument(), shown);
    EXPECT_EQ(shown->History().Index(), 2);
    EXPECT_TRUE(m_reader.CanUndo());
    EXPECT_FALSE(m_reader.CanRedo());
    EXPECT_EQ(Errors(), QStringList {QStringLiteral("Could not change the pages | Gone.")});
    // The same step is tried again later.
    AwaitInTest(m_reader.StepAsync(true));
    EXPECT_EQ(m_reader.SelectedDocument()->History().Index(), 1);
}

TEST_F(ReaderEditingTest, AProtectedDocumentIsReopenedWithItsPasswordAndWarnsBeforeAnUnprotectedSave)
{
    FakeDocument locked = FakeDocument::WithPages(3);
    locked.Password = QStringLiteral("pw");
    locked.Info.IsEncrypted = true;
    // One answer is queued, for the first opening. The undo later reopens the protected original
    // with the same password, as the last recorded open shows.
    m_dialogs->PasswordAnswers.push_back(QStringLiteral("pw"));
    PdfTabViewModel *tab = Open(QStringLiteral("locked.pdf"), locked);
    ASSERT_NE(tab, nullptr);
    const QString original = tab->Path();

    ASSERT_TRUE(AwaitInTest(m_reader.DeletePagesAsync()));
    AwaitInTest(m_reader.StepAsync(true));
    EXPECT_EQ(m_reader.SelectedDocument()->WorkingPath(), original) << Errors().join(u'\n').toStdString();
    EXPECT_EQ(m_client->Opens().back().Password, QStringLiteral("pw"));
    // Redo returns to the edited copy, so the save below starts from a modified document.
    AwaitInTest(m_reader.StepAsync(false));
    ASSERT_TRUE(m_reader.IsModified());

    // The copy would leave the application's folder unprotected: the user is told first.
    const QString target = m_app.Root.filePath(QStringLiteral("locked-edited.pdf"));
    // Declining stops the save before anything is written to the target.
    m_dialogs->ConfirmAnswers.push_back(false);
    EXPECT_FALSE(AwaitInTest(m_reader.SaveToAsync(m_reader.SelectedDocument(), target)));
    EXPECT_EQ(m_dialogs->AskedKinds().back(), DialogKind::Confirm);
    EXPECT_EQ(m_dialogs->Asked.back().Title, QStringLiteral("The copy will not be protected"));
    EXPECT_FALSE(QFileInfo::exists(target));

    // The target needs a scripted document of its own, because the saved file is opened from its
    // new path.
    m_client->AddDocument(target, FakeDocument::WithPages(2));
    m_dialogs->ConfirmAnswers.push_back(true);
    EXPECT_TRUE(AwaitInTest(m_reader.SaveToAsync(m_reader.SelectedDocument(), target)));
    EXPECT_TRUE(QFileInfo::exists(target));
}

TEST_F(ReaderEditingTest, SaveAsSuggestsCopyEditedOrTheNewDocumentsOwnName)
{
    PdfTabViewModel *tab = Open(QStringLiteral("Report.pdf"));
    // Three cancelled dialogs: each SaveAsAsync returns false and writes nothing, but the dialog
    // service keeps the name that was suggested.
    m_dialogs->SaveFileAnswers = {std::nullopt, std::nullopt, std::nullopt};

    EXPECT_FALSE(AwaitInTest(m_reader.SaveAsAsync(tab)));
    ASSERT_TRUE(AwaitInTest(m_reader.RotatePagesAsync(1)));
    EXPECT_FALSE(AwaitInTest(m_reader.SaveAsAsync(m_reader.SelectedDocument())));
    // The document is still modified here, so this also shows that being new outweighs being
    // edited: "Report.pdf" is offered, not "Report-edited.pdf".
    m_reader.SelectedDocument()->SetIsNew(true);
    EXPECT_FALSE(AwaitInTest(m_reader.SaveAsAsync(m_reader.SelectedDocument())));

    ASSERT_EQ(m_dialogs->Asked.size(), 3U);
    EXPECT_EQ(m_dialogs->Asked[0].Title, QStringLiteral("Save the PDF"));
    EXPECT_EQ(m_dialogs->Asked[0].Texts, QStringList {QStringLiteral("Report-copy.pdf")});
    EXPECT_EQ(m_dialogs->Asked[1].Texts, QStringList {QStringLiteral("Report-edited.pdf")});
    EXPECT_EQ(m_dialogs->Asked[2].Texts, QStringList {QStringLiteral("Report.pdf")});
}

// A target is refused if it's the file behind any open tab or any tab's working copy, not just
// those of the tab being saved.
TEST_F(ReaderEditingTest, OutputsOntoAnOpenedFileOrAnyOpenTabsWorkingCopyAreRefused)
{
    PdfTabViewModel *first = Open(QStringLiteral("first.pdf"));
    const QString firstPath = first->Path();
    ASSERT_TRUE(AwaitInTest(m_reader.RotatePagesAsync(1)));
    const QString workingCopy = m_reader.SelectedDocument()->WorkingPath();
    PdfTabViewModel *second = Open(QStringLiteral("second.pdf"));
    const QString link = m_app.Root.filePath(QStringLiteral("link.pdf"));
    // A second name for the first tab's file. Comparing path texts alone would let it through.
    ASSERT_TRUE(QFile::link(firstPath, link));
    // Kept to show that the first tab's unsaved work is untouched by the refused writes.
    const QByteArray before = Bytes(workingCopy);

    for (const QString &target : {second->Path(), link, workingCopy}) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_FALSE(AwaitInTest(m_reader.SaveToAsync(second, target)));
        EXPECT_FALSE(AwaitInTest(m_reader.WritePagesAsync(second, target, {0}, true)));
    }

    // Three targets, each tried with SaveToAsync and WritePagesAsync, give six warnings.
    EXPECT_EQ(Warnings().size(), 6);
    EXPECT_EQ(Warnings().front(),
        QStringLiteral("Choose another name | The original files are never overwritten. Save the result under a new "
                       "name."));
    EXPECT_EQ(Bytes(workingCopy), before);
    // The one compose recorded is the rotation at the start of the test.
    EXPECT_TRUE(m_client->Composes().size() == 1U) << "nothing was written";
}

TEST_F(ReaderEditingTest, SaveAsShowsTheSavedFileWithAFreshHistoryAndDeletesTheWorkingCopies)
{
    Open(QStringLiteral("Report.pdf"));
    ASSERT_TRUE(AwaitInTest(m_reader.DeletePagesAsync()));
    ASSERT_TRUE(AwaitInTest(m_reader.RotatePagesAsync(-1)));
    ASSERT_EQ(WorkingCopies().size(), 2);
    // Read before saving, because the working copies are deleted once the saved file is shown.
    const QByteArray shown = Bytes(m_reader.SelectedDocument()->WorkingPath());
    const QString target = m_app.Root.filePath(QStringLiteral("Report-edited.pdf"));
    m_client->AddDocument(target, FakeDocument::WithPages(2));
    m_dialogs->SaveFileAnswers.push_back(target);

    // Run through the command, which is given no tab and so works on the selected one.
    AwaitInTest(m_reader.SaveAsCommand()->ExecuteAsync());

    PdfTabViewModel *saved = m_reader.SelectedDocument();
    // The tab now belongs to the saved file: its path is the target and its history starts over,
    // so the edits before the save can no longer be undone.
    EXPECT_EQ(saved->Path(), target);
    EXPECT_FALSE(saved->IsModified());
    EXPECT_FALSE(m_reader.CanUndo());
    EXPECT_TRUE(WorkingCopies().isEmpty());
    EXPECT_EQ(Bytes(target), shown);
    // Bytes gives an empty result for a file it can't open, so without this check two failed reads
    // would pass as equal.
    EXPECT_FALSE(shown.isEmpty());
    const auto recent = m_reader.RecentFiles();
    ASSERT_FALSE(recent.empty());
    // The saved file also goes to the front of the recent list, ahead of the document it was made
    // from.
    EXPECT_EQ(recent.front().Path, target);
}

} // namespace
