/*
 * Exercises what the organizer writes: saving, extracting, splitting and editing pages, and
 * closing its documents when the user starts over. A scripted worker composes the documents and
 * can be told to fail its next call of a kind, while the targets are real files in a temporary
 * folder, so that leftovers and replaced files can be seen on disk. Most tests add files, select
 * cards by one-based position, run an operation, and then compare the cards, the notices and the
 * worker's recorded calls. FailNext has to come after the setup, or the setup would use up the
 * failure.
 */
#include "app/Organizer/OrganizerPageViewModel.h"
#include "app/Reader/PageEdit/PageEditOptions.h"
#include "app/Reader/PageOperations/SplitChoice.h"
#include "engine/PdfException.h"
#include "engine/worker/PdfWorkerConnection.h"
#include "tests/app/Organizer/OrganizerModelFixture.h"
#include "tests/engine/EngineTestFiles.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using lumivelle::organizer::OrganizerPage;
using lumivelle::organizer::OrganizerPageViewModel;
using lumivelle::organizer::SplitMode;
using quorin::pdfengine::PdfError;
using quorin::pdfengine::PdfException;
using quorin::pdfengine::PdfTextStampEdit;
using quorin::ui::shell::NotificationSeverity;

namespace vellix::testing {

namespace {

// Adds a real folder to the scripted organizer, because links, replaced files and leftovers can be
// checked only on disk.
class OrganizerOutputModelTest : public OrganizerModelFixture
{
protected:
    // A real file in the test folder that the scripted worker opens as a document of pages pages.
    QString RealSource(const QString &name, int pages)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.7 stand-in");
        m_worker->AddDocument(path, FakeDocument::WithPages(pages));
        return path;
    }

    [[nodiscard]] QStringList FilesInFolder(const QString &folder) const
    {
        // Hidden files are listed too, so a partial file under a dotted name would not go
        // unnoticed.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir m_dir;
};

TEST_F(OrganizerOutputModelTest, SuggestedNamesFollowTheFilesBroughtIn)
{
    // The number is padded to the width of the part count: of 9 parts the third is "part3", of 10
    // it is "part03".
    EXPECT_EQ(lumivelle::reader::PagePlans::SplitPartName(QStringLiteral("x"), 3, 9), QStringLiteral("x-part3.pdf"));
    EXPECT_EQ(lumivelle::reader::PagePlans::SplitPartName(QStringLiteral("x"), 3, 10), QStringLiteral("x-part03.pdf"));
    EXPECT_EQ(lumivelle::reader::PagePlans::SplitPartName(QStringLiteral("x"), 12, 12), QStringLiteral("x-part12.pdf"));

    m_worker->AddDocument(QStringLiteral("/docs/report.v2.pdf"), FakeDocument::WithPages(2));
    ASSERT_TRUE(AwaitInTest(m_organizer->AddFilesAsync({QStringLiteral("/docs/report.v2.pdf")}, false)));
    // Only the last extension is dropped, so "report.v2.pdf" keeps its "v2".
    EXPECT_EQ(m_organizer->SaveAsName(), QStringLiteral("report.v2-organized.pdf"));
    EXPECT_EQ(m_organizer->SplitStem(), QStringLiteral("report.v2"));
    Select({2});
    EXPECT_EQ(m_organizer->ExtractName(), QStringLiteral("report.v2-extract.pdf"));
    // The blank goes in after the selected card 2 and becomes card 3. Selected together with card
    // 1 it does not affect the name; selected alone it has no file to take a name from, which
    // leaves the plain "extract.pdf".
    m_organizer->InsertBlank();
    Select({3, 1});
    EXPECT_EQ(m_organizer->ExtractName(), QStringLiteral("report.v2-extract.pdf"));
    Select({3});
    EXPECT_EQ(m_organizer->ExtractName(), QStringLiteral("extract.pdf"));

    // The same file added twice counts twice, also once its cards are gone.
    ASSERT_TRUE(AwaitInTest(m_organizer->AddFilesAsync({QStringLiteral("/docs/report.v2.pdf")}, false)));
    m_organizer->Undo();
    // Undo took the second set of cards away, but the names follow the files brought in, and those
    // are still two.
    EXPECT_EQ(m_organizer->SaveAsName(), QStringLiteral("merged.pdf"));
    EXPECT_EQ(m_organizer->SplitStem(), QStringLiteral("split"));
}

TEST_F(OrganizerOutputModelTest, AnOpenedFileIsNeverTheTargetByAnyName)
{
    const QString source = RealSource(QStringLiteral("a.pdf"), 2);
    ASSERT_TRUE(AwaitInTest(m_organizer->AddFilesAsync({source}, false)));
    const QByteArray before = [&source] {
        QFile file(source);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // The file itself, a link to it and a second name of the same file (device and inode decide).
    const QString link = m_dir.filePath(QStringLiteral("link.pdf"));
    const QString hardLink = m_dir.filePath(QStringLiteral("second-name.pdf"));
    ASSERT_TRUE(QFile::link(source, link));
    // A hard link is a full name of its own with no target to resolve, so comparing paths, even
    // resolved ones, would not find that it is the source.
    ASSERT_EQ(::link(QFile::encodeName(source).constData(), QFile::encodeName(hardLink).constData()), 0);
    for (const QString &target : {source, link, hardLink}) {
        SCOPED_TRACE(target.toStdString());
        QSignalSpy busy(m_organizer.get(), &OrganizerPageViewModel::IsBusyChanged);
        EXPECT_FALSE(AwaitInTest(m_organizer->WriteAsync(m_organizer->Pages().Items(), target, true)));
        // The refusal comes before the organizer turns busy, so no write has begun.
        EXPECT_EQ(busy.count(), 0);
    }
    EXPECT_EQ(Notices(NotificationSeverity::Warning).size(), 3);
    EXPECT_EQ(Notices(NotificationSeverity::Warning).front(),
        QStringLiteral(
            "Choose another name | The original files are never overwritten. Save the result under a new name."));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_TRUE(m_worker->Composes().empty());
}

TEST_F(OrganizerOutputModelTest, AWrittenFileThatFailsItsCheckLeavesTheOldFileInPlace)
{
    Add(QStringLiteral("a"), 3);
    const QString target = m_dir.filePath(QStringLiteral("out.pdf"));
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the user's old file");
    }
    // The worker cannot read the new file back.
    m_worker->FailNext(FakeCall::Open, PdfException(PdfError::InvalidFormat, QStringLiteral("Damaged.")));
    EXPECT_FALSE(AwaitInTest(m_organizer->WriteAsync(m_organizer->Pages().Items(), target, true)));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the user's old file"));
    EXPECT_EQ(FilesInFolder(m_dir.path()), QStringList {QStringLiteral("out.pdf")}); // no partial file left
    EXPECT_EQ(
        Notices(NotificationSeverity::Error), QStringList {QStringLiteral("Could not save \"out.pdf\" | Damaged.")});
    EXPECT_FALSE(m_organizer->IsBusy());

    // Written and checked: the new file takes the old one's place.
    EXPECT_EQ(AwaitInTest(m_organizer->WriteAsync(m_organizer->Pages().Items(), target, true)), target);
    // Two composes: the first write also got as far as composing and failed only at the check. The
    // scripted failure is used up by then, so the second write goes through.
    ASSERT_EQ(m_worker->Composes().size(), 2U);
    EXPECT_EQ(m_worker->Composes().back().Plan.size(), 3U);
}

TEST_F(OrganizerOutputModelTest, SaveAsNotifiesWithThePageCountAndKeepsTheCards)
{
    Add(QStringLiteral("a"), 2);
    const QString target = m_dir.filePath(QStringLiteral("a-organized.pdf"));
    // Queued before the save, which takes it as the user's choice in the picker.
    m_dialogs->SaveFileAnswers = {target};
    AwaitInTest(m_organizer->SaveAsAsync());
    ASSERT_EQ(m_dialogs->Asked.size(), 1U);
    EXPECT_EQ(m_dialogs->Asked[0].Title, QStringLiteral("Save as a new PDF"));
    EXPECT_EQ(m_dialogs->Asked[0].Texts, QStringList {QStringLiteral("a-organized.pdf")});
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(
        Notices(NotificationSeverity::Success), QStringList {QStringLiteral("Saved \"a-organized.pdf\" | 2 pages")});
    EXPECT_EQ(Order(), QStringLiteral("a1 a2"));

    // Nothing to save, nothing selected to extract: no picker.
    m_organizer->SelectNone();
    // With an empty selection this returns without asking, so the count of dialogs stays at one.
    AwaitInTest(m_organizer->ExtractSelectedAsync());
    EXPECT_EQ(m_dialogs->Asked.size(), 1U);
}

TEST_F(OrganizerOutputModelTest, SplitPartsAreNumberedByTheirCountAndNeverReplaceAFile)
{
    Add(QStringLiteral("x"), 10);
    const QString folder = m_dir.filePath(QStringLiteral("parts"));
    ASSERT_TRUE(QDir().mkpath(folder));
    m_organizer->Split()->SetMode(SplitMode::EachPage);
    // Ten cards give ten parts, so the numbers have two digits.
    const QStringList written = AwaitInTest(m_organizer->SplitToAsync(folder, m_organizer->SplitGroups()));
    ASSERT_EQ(written.size(), 10);
    EXPECT_EQ(QFileInfo(written.front()).fileName(), QStringLiteral("x-part01.pdf"));
    EXPECT_EQ(QFileInfo(written.back()).fileName(), QStringLiteral("x-part10.pdf"));
    EXPECT_EQ(Notices(NotificationSeverity::Success).size(), 1);
    EXPECT_TRUE(Notices(NotificationSeverity::Success).front().startsWith(QStringLiteral("Saved 10 files | ")));

    m_organizer->Split()->SetMode(SplitMode::EveryN);
    m_organizer->Split()->SetSize(4);
    // Groups of four make 4 + 4 + 2 cards, thus three parts with one digit. "x-part1.pdf" is a
    // different name from "x-part01.pdf" of the first split, so nothing collides yet.
    const QStringList again = AwaitInTest(m_organizer->SplitToAsync(folder, m_organizer->SplitGroups()));
    ASSERT_EQ(again.size(), 3);
    EXPECT_EQ(QFileInfo(again.front()).fileName(), QStringLiteral("x-part1.pdf"));
    m_organizer->Split()->SetSize(5);
    // Two parts of five cards want "x-part1.pdf" again. It exists from the split before, so the
    // new file gets " (1)" and the old one stays.
    const QStringList third = AwaitInTest(m_organizer->SplitToAsync(folder, m_organizer->SplitGroups()));
    ASSERT_EQ(third.size(), 2);
    EXPECT_EQ(QFileInfo(third.front()).fileName(), QStringLiteral("x-part1 (1).pdf"));
}

TEST_F(OrganizerOutputModelTest, AFailingPartStopsTheSplitWithoutASuccessNotice)
{
    Add(QStringLiteral("x"), 3);
    const QString folder = m_dir.path();
    m_organizer->Split()->SetMode(SplitMode::EachPage);
    // Hits the first of three parts. The failure is good for one call, so parts 2 and 3 would
    // succeed if the split went on; the empty folder shows that it stops.
    m_worker->FailNext(FakeCall::Compose, PdfException(PdfError::WriteFailed, QStringLiteral("Disk says no.")));
    const QStringList written = AwaitInTest(m_organizer->SplitToAsync(folder, m_organizer->SplitGroups()));
    EXPECT_TRUE(written.isEmpty());
    EXPECT_TRUE(FilesInFolder(folder).isEmpty());
    EXPECT_EQ(Notices(NotificationSeverity::Error),
        QStringList {QStringLiteral("Could not save \"x-part1.pdf\" | Disk says no.")});
    EXPECT_TRUE(Notices(NotificationSeverity::Success).isEmpty());
}

TEST_F(OrganizerOutputModelTest, AWatermarkReplacesTheSelectedCardsWhichOneUndoBringsBack)
{
    Add(QStringLiteral("a"), 5);
    Select({2, 4});
    Card(2)->SetTurns(1);
    // Kept to show that Undo puts the same card object back and not a copy of it.
    const OrganizerPage *second = Card(2);
    m_organizer->Edit()->SetToolIndex(4);
    ASSERT_TRUE(AwaitInTest(m_organizer->ApplyEditAsync()));
    ASSERT_EQ(m_worker->Composes().size(), 1U);
    const FakeComposeCall &compose = m_worker->Composes().front();
    EXPECT_EQ(compose.Plan.size(), 5U); // every card, so that the edits address cards by position
    ASSERT_EQ(compose.Edits.size(), 1U);
    // The selected positions 2 and 4 are the indexes 1 and 3 in the plan. This works because the
    // plan holds all five cards and not just the selected ones.
    EXPECT_EQ(quorin::pdfengine::Pages(compose.Edits.front()), (std::vector<int> {1, 3}));
    EXPECT_EQ(Order(), QStringLiteral("a1 a2 a3 a4 a5"));
    for (int position : {2, 4}) {
        SCOPED_TRACE(position);
        EXPECT_TRUE(Card(position)->IsEdited());
        EXPECT_TRUE(Card(position)->IsSelected());
        // The turn belonged to the replaced card; the new card starts without one, and Undo brings
        // the turn back with the old card.
        EXPECT_EQ(Card(position)->Turns(), 0);
        EXPECT_TRUE(Card(position)->Source()->IsIntermediate);
        // The composed document has a page for every card, so the card at position 4 shows its
        // page 3.
        EXPECT_EQ(Card(position)->Page(), position - 1);
    }
    EXPECT_FALSE(Card(1)->IsEdited());
    EXPECT_EQ(m_organizer->Sources().size(), 2U);
    EXPECT_EQ(m_organizer->Sources().back()->Name, QStringLiteral("Edited pages"));
    m_organizer->Undo();
    EXPECT_EQ(Card(2), second);
    EXPECT_EQ(Card(2)->Turns(), 1);
    // Undo brings back the cards but does not close the composed document, which stays among the
    // sources.
    EXPECT_EQ(m_organizer->Sources().size(), 2U);
}

TEST_F(OrganizerOutputModelTest, AProblemFromTheSettingsIsAWarningAndChangesNothing)
{
    Add(QStringLiteral("a"), 2);
    m_organizer->Edit()->SetToolIndex(4);
    // Text made of spaces alone counts as missing, and the edit is refused before the worker is
    // asked to compose.
    m_organizer->Edit()->setProperty("watermarkText", QStringLiteral("   "));
    EXPECT_FALSE(AwaitInTest(m_organizer->ApplyEditAsync()));
    EXPECT_EQ(Notices(NotificationSeverity::Warning),
        QStringList {QStringLiteral("Could not change the pages | Enter the text to add.")});
    EXPECT_TRUE(m_worker->Composes().empty());
    EXPECT_FALSE(Card(1)->IsEdited());
    m_organizer->Undo(); // the added file's step was the only one
    EXPECT_FALSE(m_organizer->CanUndo());
}

TEST_F(OrganizerOutputModelTest, AFailedEditDeletesItsFileAndKeepsTheCards)
{
    Add(QStringLiteral("a"), 2);
    m_organizer->Edit()->SetToolIndex(2);
    m_worker->FailNext(FakeCall::Compose,
        quorin::pdfengine::worker::PdfWorkerException(QStringLiteral("The PDF worker stopped unexpectedly.")));
    EXPECT_FALSE(AwaitInTest(m_organizer->ApplyEditAsync()));
    EXPECT_EQ(Notices(NotificationSeverity::Error),
        QStringList {QStringLiteral("Could not change the pages | The PDF worker stopped unexpectedly.")});
    // The file meant for the edited pages is gone again after the failure.
    EXPECT_TRUE(FilesInFolder(m_app->Context->Temp().Root()).isEmpty());
    EXPECT_EQ(m_organizer->Sources().size(), 1U);
    EXPECT_FALSE(Card(1)->IsEdited());
    // Takes back the adding of the file. Nothing is left to undo after it, so the failed edit
    // recorded no step of its own.
    m_organizer->Undo();
    EXPECT_FALSE(m_organizer->CanUndo());
}

// While an edit runs the cards cannot be changed by any command; cards that come in from elsewhere
// meanwhile (a hand-over from the reader) push the edited cards along, and the edit still lands on the
// cards it was made for.
TEST_F(OrganizerOutputModelTest, AnEditLandsOnItsOwnCardsWhateverArrivedMeanwhile)
{
    Add(QStringLiteral("a"), 3);
    Select({1, 3});
    m_organizer->Edit()->SetToolIndex(2);
    // A QCoro task starts at the call and runs to its first suspension, so the organizer is
    // already busy on the next line while the edit is still open.
    QCoro::Task<bool> edit = m_organizer->ApplyEditAsync();
    ASSERT_TRUE(m_organizer->IsBusy());
    for (quorin::ui::RelayCommand *command :
        {Plain("rotateRightCommand"), Plain("deleteCommand"), Plain("duplicateCommand"), Plain("insertBlankCommand"),
            Plain("reverseCommand"), Plain("moveLeftCommand"), Plain("moveRightCommand"), Plain("undoCommand")}) {
        EXPECT_FALSE(command->CanExecute());
    }
    for (quorin::ui::AsyncRelayCommand *command :
        {Async("addFilesCommand"), Async("clearCommand"), Async("interleaveCommand"), Async("saveAsCommand"),
            Async("extractSelectedCommand"), Async("splitCommand")}) {
        EXPECT_FALSE(command->CanExecute());
    }
    EXPECT_FALSE(m_organizer->property("canChangeCards").toBool());
    // Called directly, past the disabled commands: the methods themselves must also leave the
    // cards alone during an edit.
    m_organizer->Delete();
    m_organizer->MoveSelectedTo(0);
    EXPECT_EQ(Order(), QStringLiteral("a1 a2 a3"));
    // The user picks card 1 alone and the reader hands a document over: it goes in before a3.
    m_organizer->Click(Card(1), false, false);
    m_worker->AddDocument(PathOf(QStringLiteral("b")), FakeDocument::WithPages(2));
    // Adding files by call still works during an edit, unlike addFilesCommand. The two pages go in
    // after the selected card 1 and move a3 from position 3 to 5.
    ASSERT_TRUE(AwaitInTest(m_organizer->AddFilesAsync({PathOf(QStringLiteral("b"))}, false)));
    EXPECT_EQ(Order(), QStringLiteral("a1 b1 b2 a2 a3"));
    ASSERT_TRUE(AwaitInTest(std::move(edit)));
    EXPECT_EQ(Order(), QStringLiteral("a1 b1 b2 a2 a3"));
    EXPECT_TRUE(Card(1)->IsEdited());
    EXPECT_FALSE(Card(2)->IsEdited());
    EXPECT_FALSE(Card(4)->IsEdited());
    // The edit was made for a1 and a3. It finds a3 at position 5; going by the old position 3 it
    // would have replaced b2.
    EXPECT_TRUE(Card(5)->IsEdited());
    EXPECT_EQ(Card(5)->Page(), 2); // the third page of the composed document
    EXPECT_TRUE(Plain("rotateRightCommand")->CanExecute());
}

TEST_F(OrganizerOutputModelTest, StartingOverClosesEverySourceAndDeletesOnlyIntermediateFiles)
{
    const QString source = RealSource(QStringLiteral("mine.pdf"), 2);
    ASSERT_TRUE(AwaitInTest(m_organizer->AddFilesAsync({source}, false)));
    m_organizer->Edit()->SetToolIndex(2);
    ASSERT_TRUE(AwaitInTest(m_organizer->ApplyEditAsync()));
    // Read before clearing, because the source and its document are gone from the list afterwards.
    const QString intermediate = m_organizer->Sources().back()->Document->Path();
    ASSERT_TRUE(QFileInfo::exists(intermediate));
    AwaitInTest(m_organizer->ClearAsync());
    EXPECT_TRUE(m_organizer->Sources().empty());
    EXPECT_TRUE(m_organizer->IsEmpty());
    EXPECT_FALSE(Plain("undoCommand")->CanExecute());
    EXPECT_FALSE(Plain("redoCommand")->CanExecute());
    EXPECT_FALSE(QFileInfo::exists(intermediate));
    EXPECT_TRUE(QFileInfo::exists(source));
    // The user's own document and the composed one are both closed, although only the file of the
    // second is deleted.
    EXPECT_EQ(m_worker->Disposed().size(), 2U);
}

TEST_F(OrganizerOutputModelTest, StartingOverGoesOnPastADocumentThatCannotBeClosedAndReportsOnce)
{
    Add(QStringLiteral("a"), 1);
    Add(QStringLiteral("b"), 1);
    Add(QStringLiteral("c"), 1);
    // Fails the first close, that of "a"; the closes of "b" and "c" work again.
    m_worker->FailNext(FakeCall::Dispose,
        quorin::pdfengine::worker::PdfWorkerException(QStringLiteral("The PDF worker stopped unexpectedly.")));
    // The exception reaches the caller only after the remaining documents have been closed and the
    // cards removed, as the checks below show.
    EXPECT_THROW(AwaitInTest(m_organizer->ClearAsync()), quorin::pdfengine::worker::PdfWorkerException);
    EXPECT_TRUE(m_organizer->Sources().empty());
    EXPECT_TRUE(m_organizer->IsEmpty());
    EXPECT_FALSE(m_organizer->CanUndo());
    EXPECT_EQ(m_worker->Disposed(), (QStringList {PathOf(QStringLiteral("b")), PathOf(QStringLiteral("c"))}));
}

TEST_F(OrganizerOutputModelTest, AWriteHoldsTheThumbnailPassBack)
{
    // Set before the file is added, so that the very first thumbnail is caught at the worker.
    m_worker->HoldRenders();
    Add(QStringLiteral("a"), 3);
    // The pass asks for one thumbnail at a time: of three cards, a single render is waiting.
    EXPECT_TRUE(RunUntil([this] { return m_worker->HeldRenderCount() == 1; }));
    QCoro::Task<std::optional<QString>> write
        = m_organizer->WriteAsync(m_organizer->Pages().Items(), m_dir.filePath(QStringLiteral("o.pdf")), false);
    m_worker->ReleaseRenders(); // the render at the worker ends; no further one starts while the write runs
    EXPECT_EQ(m_worker->Renders().size(), 1U);
    EXPECT_TRUE(AwaitInTest(std::move(write)).has_value());
    // Once the write is done, a new pass renders the other two cards.
    EXPECT_TRUE(RunUntil([this] { return m_worker->Renders().size() == 3U && !m_organizer->IsRenderingThumbnails(); }));
    EXPECT_TRUE(Card(3)->HasThumbnail());
}

} // namespace

} // namespace vellix::testing
