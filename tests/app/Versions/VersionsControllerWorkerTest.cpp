// Versions in the reader over a real worker process on a real manual: three changes, a new reader on the
// same data folder (as after a restart), the history dialog's model with its previews, a restore that is
// undone, a version opened as a copy, and versions of an encrypted document.

#include "app/Editing/EditingController.h"
#include "app/Reader/EditHistory.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Tabs/TabsController.h"
#include "app/Versions/PdfHistoryDialogViewModel.h"
#include "app/Versions/PdfHistoryItemsModel.h"
#include "app/Versions/PdfVersionHistory.h"
#include "app/Versions/VersionsController.h"
#include "platform/core/Formatting.h"
#include "platform/core/filesystem/PathGuard.h"
#include "platform/core/filesystem/TempFileManager.h"
#include "platform/core/filesystem/WorkFolder.h"
#include "platform/core/history/FileHistoryStore.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/Reader/ReaderTabs.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerProcessTest.h"
#include "tests/support/WorkerTestFiles.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellViewModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using lumivelle::ReaderPageViewModel;
using lumivelle::reader::PdfTabViewModel;
using lumivelle::versions::PdfHistoryAction;
using lumivelle::versions::PdfHistoryDialogViewModel;
using quorin::core::filesystem::FileHistoryStore;
using quorin::core::filesystem::HistoryEntry;
using vellix::testing::AwaitInTest;
using vellix::testing::RunUntil;

namespace {

QByteArray Bytes(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

QString HashOfFile(const QString &path)
{
    return FileHistoryStore::HashOf(Bytes(path));
}

class VersionsControllerWorkerTest : public vellix::testing::WorkerProcessTest
{
protected:
    void SetUp() override
    {
        WorkerProcessTest::SetUp();
        vellix::testing::LoadApplicationStrings();
        m_app = std::make_unique<vellix::testing::AppTestContext>();
        m_app->Context->SetDialogs(m_dialogs);
        QCoreApplication::processEvents();
        StartReader();
    }

    void TearDown() override
    {
        StopReader();
        m_app.reset();
        WorkerProcessTest::TearDown();
    }

    // A reader of a secondary window: it restores no session, so a test opens exactly what it asks for.
    void StartReader()
    {
        m_reader = std::make_unique<ReaderPageViewModel>(*m_app->Context, m_client, true);
        QCoreApplication::processEvents();
    }

    // Closes every tab (their working copies go) and drops the reader with its version history, whose
    // queued snapshots are written first.
    void StopReader()
    {
        while (!m_reader->Tabs().isEmpty()) {
            PdfTabViewModel *tab = m_reader->Tabs().front();
            if (tab->IsModified()) {
                m_dialogs->ChoiceAnswers.push_back(quorin::ui::services::DialogChoice::Secondary); // discard
            }
            AwaitInTest(m_reader->TabsFeature()->CloseAsync(tab));
        }
        m_reader.reset();
    }

    [[nodiscard]] QStringList Errors() const
    {
        QStringList messages;
        for (const auto *item : m_app->Shell->Notifications()->Items()) {
            if (item->IsError()) {
                messages.append(item->Title() + QStringLiteral(" | ") + item->Message());
            }
        }
        return messages;
    }

    [[nodiscard]] std::vector<HistoryEntry> Versions(const QString &path)
    {
        return AwaitInTest(m_reader->Versions()->VersionHistory()->ListAsync(path));
    }

    // The dialog's model for the selected tab, with its first load finished.
    [[nodiscard]] std::unique_ptr<PdfHistoryDialogViewModel> OpenDialog()
    {
        std::unique_ptr<PdfHistoryDialogViewModel> model
            = AwaitInTest(m_reader->Versions()->CreateHistoryDialogAsync());
        EXPECT_NE(model, nullptr);
        if (model) {
            Settle(*model);
        }
        return model;
    }

    static void Settle(const PdfHistoryDialogViewModel &model)
    {
        ASSERT_TRUE(RunUntil([&] { return !model.IsLoading(); }));
    }

    // Chooses the row and the action the way the window does, and waits for the dialog to ask to close.
    static void Choose(PdfHistoryDialogViewModel &model, int row, PdfHistoryAction action)
    {
        model.SetSelectedIndex(row);
        Settle(model);
        quorin::ui::AsyncRelayCommand *command
            = action == PdfHistoryAction::Restore ? model.RestoreCommand() : model.OpenCopyCommand();
        command->Execute();
        ASSERT_TRUE(RunUntil([&] { return model.Action() == action; }));
    }

    // The PDF files left in the application's temporary folder, below it as well.
    [[nodiscard]] QStringList TemporaryPdfs() const
    {
        QStringList found;
        QDirIterator files(
            m_app->Context->Temp().Root(), {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            found.append(files.next());
        }
        return found;
    }

    std::shared_ptr<vellix::testing::ScriptedDialogService> m_dialogs
        = std::make_shared<vellix::testing::ScriptedDialogService>();
    std::unique_ptr<vellix::testing::AppTestContext> m_app;
    std::unique_ptr<ReaderPageViewModel> m_reader;
};

TEST_F(VersionsControllerWorkerTest, ThreeChangesARestartARestoreUndoneAndACopyLeaveTheFileUntouched)
{
    const QString manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
    const QByteArray original = Bytes(manual);
    ASSERT_NE(AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(manual, std::nullopt, true)), nullptr);
    const int pageCount = m_reader->SelectedDocument()->PageCount();
    QStringList changes; // the hashes of the three working copies, in order
    m_reader->Editing()->SetSelectedPages({0});
    ASSERT_TRUE(AwaitInTest(m_reader->Editing()->RotatePagesAsync(1))) << Errors().join(u'\n').toStdString();
    changes << HashOfFile(m_reader->SelectedDocument()->WorkingPath());
    m_reader->Editing()->SetSelectedPages({1});
    ASSERT_TRUE(AwaitInTest(m_reader->Editing()->DeletePagesAsync()));
    changes << HashOfFile(m_reader->SelectedDocument()->WorkingPath());
    m_reader->Editing()->SetSelectedPages({0});
    ASSERT_TRUE(AwaitInTest(m_reader->Editing()->RotatePagesAsync(1)));
    changes << HashOfFile(m_reader->SelectedDocument()->WorkingPath());
    EXPECT_EQ(Bytes(manual), original);

    // The restart: a new reader over the same data folder opens the file again.
    StopReader();
    StartReader();
    PdfTabViewModel *tab = AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(manual, std::nullopt, true));
    ASSERT_NE(tab, nullptr);
    std::unique_ptr<PdfHistoryDialogViewModel> model = OpenDialog();
    ASSERT_NE(model, nullptr);

    // Four versions: the opened file (the document as it is now) and the three changes, each previewed.
    ASSERT_EQ(model->Items()->Count(), 4);
    QStringList hashes;
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const auto item = *model->Items()->At(row);
        hashes << item.Entry.Hash;
        model->SetSelectedIndex(row);
        Settle(*model);
        EXPECT_FALSE(model->PreviewPages().empty()) << model->CompareSummary().toStdString();
        EXPECT_LE(model->PreviewPages().size(), 6u);
        EXPECT_LE(model->PreviewPages().front().width(), 360);
        EXPECT_LE(model->PreviewPages().front().height(), 520);
    }
    const QString openedHash = FileHistoryStore::HashOf(original);
    EXPECT_EQ(
        QSet<QString>(hashes.cbegin(), hashes.cend()), QSet<QString>({openedHash, changes[0], changes[1], changes[2]}));
    EXPECT_TRUE(model->Items()->At(static_cast<int>(hashes.indexOf(openedHash)))->IsCurrent);

    // Restore the second row: one undoable change, with a before-restore and a change version.
    const QString restoredHash = hashes[1];
    ASSERT_NO_FATAL_FAILURE(Choose(*model, 1, PdfHistoryAction::Restore));
    AwaitInTest(m_reader->Versions()->ApplyHistoryActionAsync(model.get(), tab));
    ASSERT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
    tab = m_reader->SelectedDocument();
    EXPECT_EQ(tab->Path(), manual);
    EXPECT_EQ(HashOfFile(tab->WorkingPath()), restoredHash);
    EXPECT_TRUE(m_reader->Editing()->CanUndo());
    std::vector<HistoryEntry> stored = Versions(manual);
    ASSERT_GE(stored.size(), 2u);
    EXPECT_EQ(stored[0].Reason, QStringLiteral("change"));
    EXPECT_EQ(stored[0].Hash, restoredHash);
    QStringList titles;
    for (const auto *item : m_app->Shell->Notifications()->Items()) {
        titles << item->Title();
    }
    EXPECT_TRUE(titles.contains(QStringLiteral("Version restored"))) << titles.join(u'|').toStdString();

    // Undo returns to the document as it was before the restore.
    AwaitInTest(m_reader->Editing()->StepAsync(true));
    tab = m_reader->SelectedDocument();
    EXPECT_EQ(HashOfFile(tab->WorkingPath()), openedHash);
    EXPECT_EQ(tab->PageCount(), pageCount);

    // Open the third row as a copy: a new tab over a file in a private folder of the temporary folder.
    model = OpenDialog();
    ASSERT_NE(model, nullptr);
    const HistoryEntry third = model->Items()->At(2)->Entry;
    ASSERT_NO_FATAL_FAILURE(Choose(*model, 2, PdfHistoryAction::OpenCopy));
    AwaitInTest(m_reader->Versions()->ApplyHistoryActionAsync(model.get(), tab));
    PdfTabViewModel *copy = m_reader->SelectedDocument();
    ASSERT_NE(copy, tab);
    const QString expectedName
        = QStringLiteral("manual (version %1).pdf")
              .arg(quorin::core::Format::DateTime(third.Time.toLocalTime(), u"yyyy-MM-dd HH.mm"));
    EXPECT_EQ(QFileInfo(copy->Path()).fileName(), expectedName);
    EXPECT_TRUE(quorin::core::filesystem::PathGuard::IsInside(m_app->Context->Temp().Root(), copy->Path()));
    EXPECT_EQ(QFileInfo(copy->Path()).dir().dirName().size(), 32);
    EXPECT_EQ(HashOfFile(copy->Path()), third.Hash);

    // The copy is the application's own file: no history of its own and no dialog.
    EXPECT_EQ(AwaitInTest(m_reader->Versions()->CreateHistoryDialogAsync(copy)), nullptr);
    EXPECT_TRUE(Versions(copy->Path()).empty());
    EXPECT_EQ(Bytes(manual), original);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
}

TEST_F(VersionsControllerWorkerTest, HistoryShowsTheDialogAndRestoresTheChoiceButNotForTheApplicationsOwnFiles)
{
    const QString manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
    const QByteArray original = Bytes(manual);
    ASSERT_NE(AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(manual, std::nullopt, true)), nullptr);
    m_reader->Editing()->SetSelectedPages({0});
    ASSERT_TRUE(AwaitInTest(m_reader->Editing()->RotatePagesAsync(1))) << Errors().join(u'\n').toStdString();
    ASSERT_NE(m_reader->Versions()->Command("showHistoryCommand"), nullptr);
    int shown = 0;
    // The user picks the version the dialog selected first (the opened file) and restores it.
    m_reader->Versions()->SetHistoryPresenter([&shown](PdfHistoryDialogViewModel *model) -> QCoro::Task<> {
        ++shown;
        co_await model->LoadSelectionAsync();
        model->RestoreCommand()->Execute();
    });

    AwaitInTest(m_reader->Versions()->ShowHistoryAsync());

    EXPECT_EQ(shown, 1);
    ASSERT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
    EXPECT_EQ(Bytes(m_reader->SelectedDocument()->WorkingPath()), original);
    EXPECT_EQ(m_reader->SelectedDocument()->History().Count(), 3);

    // A file in the application's temporary folder, like a new document: no dialog at all.
    const QString own = QDir(m_app->Context->Temp().Root()).filePath(QStringLiteral("own.pdf"));
    ASSERT_TRUE(QFile::copy(manual, own));
    ASSERT_NE(AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(own, std::nullopt, true)), nullptr);
    AwaitInTest(m_reader->Versions()->ShowHistoryAsync());
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(Versions(own).empty());
}

TEST_F(VersionsControllerWorkerTest, VersionsOfAnEncryptedDocumentPreviewAndRestoreWithItsPassword)
{
    const QString manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
    const QString encrypted = vellix::testing::WorkerEncryptedCopy(m_dir, manual);
    const QByteArray original = Bytes(encrypted);
    m_dialogs->PasswordAnswers.push_back(QStringLiteral("secret"));
    ASSERT_NE(AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(encrypted, std::nullopt, true)), nullptr);
    m_reader->Editing()->SetSelectedPages({0});
    ASSERT_TRUE(AwaitInTest(m_reader->Editing()->DeletePagesAsync())) << Errors().join(u'\n').toStdString();
    PdfTabViewModel *tab = m_reader->SelectedDocument();
    const int changedPages = tab->PageCount();

    std::unique_ptr<PdfHistoryDialogViewModel> model = OpenDialog();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->Items()->Count(), 2);
    const auto opened = *model->Items()->At(1);
    ASSERT_EQ(opened.Entry.Reason, QStringLiteral("opened"));
    ASSERT_EQ(model->SelectedIndex(), 1) << "the newest version is what the tab shows";

    // The stored original is encrypted: it shows because it opens with the document's password.
    EXPECT_FALSE(model->PreviewPages().empty()) << model->CompareSummary().toStdString();
    EXPECT_TRUE(model->CompareSummary().startsWith(QStringLiteral("This version: %1 pages, ").arg(changedPages + 1)))
        << model->CompareSummary().toStdString();
    ASSERT_NO_FATAL_FAILURE(Choose(*model, 1, PdfHistoryAction::Restore));
    AwaitInTest(m_reader->Versions()->ApplyHistoryActionAsync(model.get(), tab));

    ASSERT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
    EXPECT_EQ(m_reader->SelectedDocument()->PageCount(), changedPages + 1);
    EXPECT_EQ(Bytes(m_reader->SelectedDocument()->WorkingPath()), original);
    // The previews' temporary files are gone; the tab's two working copies are in the run's work folder.
    EXPECT_TRUE(TemporaryPdfs().isEmpty()) << TemporaryPdfs().join(u'\n').toStdString();
    EXPECT_EQ(QDir(m_app->Context->WorkFolder().Path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 2);
    EXPECT_EQ(Bytes(encrypted), original);
}

TEST_F(VersionsControllerWorkerTest, AVersionThatNoLongerOpensShowsNoPreviewAndFailsToRestore)
{
    const QString manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
    PdfTabViewModel *tab = AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(manual, std::nullopt, true));
    ASSERT_NE(tab, nullptr);

    EXPECT_FALSE(
        AwaitInTest(m_reader->Versions()->PreviewAsync(QByteArray("%PDF-1.7 not really"), std::nullopt)).has_value());
    EXPECT_FALSE(AwaitInTest(m_reader->Versions()->RestoreAsync(tab, QByteArray("%PDF-1.7 not really"))));

    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors().front().startsWith(QStringLiteral("Could not change the pages | ")));
    EXPECT_EQ(m_reader->SelectedDocument(), tab) << "the tab is unchanged";
    EXPECT_FALSE(m_reader->Editing()->CanUndo());
    EXPECT_TRUE(TemporaryPdfs().isEmpty()) << TemporaryPdfs().join(u'\n').toStdString();
}

} // namespace
