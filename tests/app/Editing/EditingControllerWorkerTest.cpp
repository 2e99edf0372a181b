// The edit pipeline over a real worker process on real manuals: a sequence of changes with undo, redo and
// Save As checked by pdfinfo and qpdf, a protected document, and a split into parts.

#include "app/Editing/EditingController.h"
#include "app/Reader/EditHistory.h"
#include "app/Reader/PageEdit/PageEditOptions.h"
#include "app/Reader/PageOperations/SplitChoice.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Tabs/TabsController.h"
#include "platform/core/filesystem/FileHasher.h"
#include "platform/core/filesystem/TempFileManager.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/kit/ReaderWorkerFixture.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerProcessTest.h"
#include "tests/support/WorkerTestFiles.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellViewModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using lumivelle::ReaderPageViewModel;
using lumivelle::reader::PdfTabViewModel;
using lumivelle::reader::SplitMode;
using quorin::core::filesystem::FileHasher::Sha256File;
using vellix::testing::AwaitInTest;
using vellix::testing::RunProgram;

namespace {

// What pdfinfo reports of one page.
struct PageInfo {
    // Width and Height are in points and ignore the page's rotation, which pdfinfo reports on a
    // line of its own. Turning a page therefore changes Rotation and leaves these two as they
    // were.
    double Width = 0;
    double Height = 0;
    int Rotation = 0;
};

// Reads pages 1 to count; page n lands at index n - 1. A page that pdfinfo prints no line for
// keeps its zeros, so a missing page shows up as a size of 0 in the caller's comparison.
std::vector<PageInfo> PdfInfoPages(const QString &path, int count)
{
    // With -f and -l pdfinfo prints a size and a rot line for each page in the range, numbered,
    // which is the form the two patterns below match.
    const auto info = RunProgram(QStringLiteral("pdfinfo"),
        {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QString::number(count), path});
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns void.
    // The program's output goes into the failure message.
    EXPECT_EQ(info.ExitCode, 0) << info.Output.toStdString();
    std::vector<PageInfo> pages(static_cast<std::size_t>(count));
    static const QRegularExpression size(QStringLiteral(R"(Page\s+(\d+) size:\s+([\d.]+) x ([\d.]+) pts)"));
    static const QRegularExpression rotation(QStringLiteral(R"(Page\s+(\d+) rot:\s+(\d+))"));
    for (auto match = size.globalMatch(info.Output); match.hasNext();) {
        const auto found = match.next();
        // at() throws on a page number beyond count instead of writing outside the vector.
        PageInfo &page = pages.at(static_cast<std::size_t>(found.captured(1).toInt() - 1));
        page.Width = found.captured(2).toDouble();
        page.Height = found.captured(3).toDouble();
    }
    for (auto match = rotation.globalMatch(info.Output); match.hasNext();) {
        const auto found = match.next();
        pages.at(static_cast<std::size_t>(found.captured(1).toInt() - 1)).Rotation = found.captured(2).toInt();
    }
    return pages;
}

// The page count from qpdf's JSON description.
int QpdfJsonPageCount(const QString &path)
{
    // The pages key alone is asked for, which keeps the output small; the count is the length of
    // that array.
    const auto json
        = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--json=2"), QStringLiteral("--json-key=pages"), path});
    EXPECT_EQ(json.ExitCode, 0) << json.Output.left(400).toStdString();
    // The last argument turns exceptions off, so output that is not JSON gives a discarded value
    // and the function returns -1, which no real page count equals.
    const nlohmann::json parsed = nlohmann::json::parse(json.Output.toStdString(), nullptr, false);
    return parsed.is_discarded() ? -1 : static_cast<int>(parsed.at("pages").size());
}

class EditingControllerWorkerTest : public vellix::testing::ReaderWorkerFixture
{
protected:
};

// Four changes run in turn: turn page 1, delete page 2, insert a blank page, crop. Two undos take
// back the crop and the blank page, and the redo brings the blank page back, so the saved file
// should hold the first three changes and not the fourth.
TEST_F(EditingControllerWorkerTest, RotateDeleteInsertCropUndoUndoRedoAndSaveAsGiveThePlannedFile)
{
    const QString manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
    // Taken before the document is opened, so the last line of the test can show that editing and
    // saving left the source file's bytes alone.
    const QString originalHash = Sha256File(manual);
    const std::vector<PageInfo> before = PdfInfoPages(manual, 3);
    PdfTabViewModel *tab = AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(manual, std::nullopt, true));
    ASSERT_NE(tab, nullptr);
    const int count = tab->PageCount();

    // Selected pages are counted from 0, so {0} is page 1 and {1} below is page 2.
    m_reader->Editing()->SetSelectedPages({0});
    ASSERT_TRUE(AwaitInTest(m_reader->Editing()->RotatePagesAsync(1))) << Errors().join(u'\n').toStdString();
    m_reader->Editing()->SetSelectedPages({1});
    ASSERT_TRUE(AwaitInTest(m_reader->Editing()->DeletePagesAsync()));
    m_reader->Editing()->SetSelectedPages({0});
    // Read after the turn, so this is the size of page 1 as now displayed: a 612 x 792 page turned
    // once gives 792 x 612, and the blank page must match that.
    const quorin::pdfengine::PdfPageSize blankSize = m_reader->SelectedDocument()->Pages().front()->Size();
    ASSERT_TRUE(AwaitInTest(m_reader->Editing()->InsertBlankPageAsync()));
    m_reader->Editing()->Edit()->SetCropMargins(true);
    ASSERT_TRUE(AwaitInTest(m_reader->Editing()->ApplyEditAsync())) << Errors().join(u'\n').toStdString();
    // The history counts the state as opened as well as the changes: 1 + 4 = 5.
    EXPECT_EQ(m_reader->SelectedDocument()->History().Count(), 5);

    // True steps back and false steps forward. The page count goes count, count - 1, count over
    // the three steps, so the check below would fail if the redo did nothing.
    AwaitInTest(m_reader->Editing()->StepAsync(true));
    AwaitInTest(m_reader->Editing()->StepAsync(true));
    AwaitInTest(m_reader->Editing()->StepAsync(false));
    ASSERT_EQ(m_reader->SelectedDocument()->PageCount(), count);
    ASSERT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();

    const QString saved = m_dir.filePath(QStringLiteral("manual-edited.pdf"));
    // The answer has to be queued before Save As runs, since the scripted dialogs reply from this
    // list.
    m_dialogs->SaveFileAnswers.push_back(saved);
    ASSERT_TRUE(AwaitInTest(m_reader->Editing()->SaveAsAsync(m_reader->SelectedDocument())));

    // Page 1 turned, page 2 gone, a blank page of page 1's displayed size after page 1, no crop.
    EXPECT_EQ(QpdfJsonPageCount(saved), count);
    const std::vector<PageInfo> pages = PdfInfoPages(saved, 3);
    // The remainder keeps the sum in the range a PDF rotation uses: 0 becomes 90, and 270 becomes
    // 0 rather than 360.
    EXPECT_EQ(pages[0].Rotation, (before[0].Rotation + 90) % 360);
    EXPECT_NEAR(pages[0].Width, before[0].Width, 0.01);
    EXPECT_NEAR(pages[0].Height, before[0].Height, 0.01);
    // The blank page has the turned size built in as its real width and height, so it carries no
    // rotation itself.
    EXPECT_EQ(pages[1].Rotation, 0);
    EXPECT_NEAR(pages[1].Width, blankSize.Width, 0.01);
    EXPECT_NEAR(pages[1].Height, blankSize.Height, 0.01);
    // One page was deleted and one inserted ahead of it, so the third page of the result is again
    // the third page of the source.
    EXPECT_EQ(pages[2].Rotation, before[2].Rotation);
    EXPECT_NEAR(pages[2].Width, before[2].Width, 0.01) << "the undone crop is not in the file";
    // qpdf exits with 3 for mere warnings, so 0 demands a file with neither errors nor warnings.
    EXPECT_EQ(RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved}).ExitCode, 0);

    // After Save As the reader shows the new file as an unmodified document with nothing to undo,
    // and no PDF is left directly in the temporary folder.
    PdfTabViewModel *shown = m_reader->SelectedDocument();
    EXPECT_EQ(shown->Path(), saved);
    EXPECT_FALSE(shown->IsModified());
    EXPECT_FALSE(m_reader->Editing()->CanUndo());
    EXPECT_TRUE(QDir(m_app->Context->Temp().Root()).entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty());
    EXPECT_EQ(Sha256File(manual), originalHash);
}

// The first change is started but not awaited, and the others are tried while it is under way.
// Each must be turned down without an error being shown, and the first must still finish normally.
TEST_F(EditingControllerWorkerTest, WhileAChangeRunsEveryOtherChangeAndWriterIsRefused)
{
    const QString manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
    const QString other = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("fontconfig/fontconfig-user.pdf"));
    PdfTabViewModel *tab = AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(manual, std::nullopt, true));
    ASSERT_NE(tab, nullptr);
    auto extra = AwaitInTest(m_client->OpenAsync(other));
    const QString copy = m_dir.filePath(QStringLiteral("copy.pdf"));

    auto first = m_reader->Editing()->RotatePagesAsync(1);
    // This has to stop the test on failure: had the change already finished, the refusals below
    // would prove nothing.
    ASSERT_TRUE(m_reader->IsBusy()) << "the first change must still be running";
    EXPECT_FALSE(m_reader->CommandAs<quorin::ui::AsyncRelayCommand>("editing.saveAsCommand")->CanExecute());
    EXPECT_FALSE(m_reader->CommandAs<quorin::ui::AsyncRelayCommand>("editing.splitCommand")->CanExecute());
    EXPECT_FALSE(m_reader->Editing()->Edit()->IsIdle());

    // This change brings in a second document, opened directly through the client, and is refused
    // like the rest.
    EXPECT_FALSE(AwaitInTest(
        m_reader->Editing()->ChangeAsync(tab, {quorin::pdfengine::PdfPagePlan {1, 0, 0, 0, 0}}, {}, {extra})));
    EXPECT_FALSE(AwaitInTest(m_reader->Editing()->SaveToAsync(tab, copy)));
    EXPECT_FALSE(AwaitInTest(m_reader->Editing()->WritePagesAsync(tab, copy, {0}, true)));
    AwaitInTest(m_reader->Editing()->StepAsync(true));

    // A QCoro task can be moved but not copied, hence the move into the wait.
    EXPECT_TRUE(AwaitInTest(std::move(first))) << Errors().join(u'\n').toStdString();
    EXPECT_FALSE(m_reader->IsBusy());
    EXPECT_TRUE(m_reader->CommandAs<quorin::ui::AsyncRelayCommand>("editing.saveAsCommand")->CanExecute());
    // The opened state plus the one rotation make 2, so the refused change added no entry.
    EXPECT_EQ(m_reader->SelectedDocument()->History().Count(), 2);
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_TRUE(Errors().isEmpty());
}

// Deleting and then undoing must lead back to the protected file itself, not to a rewritten
// equivalent that has lost its password.
TEST_F(EditingControllerWorkerTest, AProtectedDocumentCanBeUndoneToAndSavedUnchangedWithItsProtection)
{
    const QString manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
    const QString encrypted = vellix::testing::WorkerEncryptedCopy(m_dir, manual);
    const QString originalHash = Sha256File(encrypted);
    m_dialogs->PasswordAnswers.push_back(QStringLiteral("secret"));
    PdfTabViewModel *tab = AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(encrypted, std::nullopt, true));
    ASSERT_NE(tab, nullptr);
    const int count = tab->PageCount();

    // No selection is set here, and the deletion still takes exactly one page.
    ASSERT_TRUE(AwaitInTest(m_reader->Editing()->DeletePagesAsync())) << Errors().join(u'\n').toStdString();
    EXPECT_EQ(m_reader->SelectedDocument()->PageCount(), count - 1);
    AwaitInTest(m_reader->Editing()->StepAsync(true));
    ASSERT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
    EXPECT_EQ(m_reader->SelectedDocument()->PageCount(), count);
    EXPECT_FALSE(m_reader->Editing()->IsModified());

    // Unchanged, the copy is the protected file itself and reopens with its password.
    const QString copy = m_dir.filePath(QStringLiteral("copy.pdf"));
    ASSERT_TRUE(AwaitInTest(m_reader->Editing()->SaveToAsync(m_reader->SelectedDocument(), copy)))
        << Errors().join(u'\n').toStdString();
    // Equal hashes mean a byte for byte copy; the same pages written out afresh would not be
    // enough.
    EXPECT_EQ(Sha256File(copy), originalHash);
    // For this option exit code 0 means that a password is needed to open the file. None is given,
    // so the result shows that the protection is still there.
    EXPECT_EQ(RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--requires-password"), copy}).ExitCode, 0);
    // The single question is the password prompt from opening the document.
    EXPECT_EQ(m_dialogs->Asked.size(), 1U) << "no warning for a copy that keeps its protection";
}

// The target folder already holds a file with the name of the first part. The split has to work
// around it, leave it unchanged and still deliver all the pages.
TEST_F(EditingControllerWorkerTest, SplittingA93PageManualWritesSoundPartsThatAddUp)
{
    const QString manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("gnucobol3/gnucobol.pdf"));
    QDir folder(m_dir.filePath(QStringLiteral("parts")));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const QString existing = folder.filePath(QStringLiteral("gnucobol-part01.pdf"));
    ASSERT_TRUE(QFile::copy(manual, existing));
    const QString existingHash = Sha256File(existing);
    PdfTabViewModel *tab = AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(manual, std::nullopt, true));
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(tab->PageCount(), 93);
    m_reader->Editing()->Split()->SetMode(SplitMode::EveryN);
    // A size of 9.5 has to act as 9: 93 pages then make ten parts of 9 and one of 3, which is 11.
    // Rounding up to 10 would give only 10 parts.
    m_reader->Editing()->Split()->SetSize(9.5);

    const QStringList written = AwaitInTest(m_reader->Editing()->SplitToAsync(tab, folder.absolutePath()));

    ASSERT_EQ(written.size(), 11) << Errors().join(u'\n').toStdString();
    // Only the name that is taken gets a suffix; the last part keeps its plain number.
    EXPECT_EQ(QFileInfo(written.front()).fileName(), QStringLiteral("gnucobol-part01 (1).pdf"));
    EXPECT_EQ(QFileInfo(written.back()).fileName(), QStringLiteral("gnucobol-part11.pdf"));
    int pages = 0;
    for (const QString &part : written) {
        SCOPED_TRACE(part.toStdString());
        const auto check = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), part});
        EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
        // toInt gives 0 for output that is not a number, so an unreadable part makes the total
        // fall short of 93.
        pages += RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), part}).Output.trimmed().toInt();
    }
    EXPECT_EQ(pages, 93);
    EXPECT_EQ(Sha256File(existing), existingHash);
    // Splitting only reads the document, so it must not count as a change to it.
    EXPECT_FALSE(m_reader->SelectedDocument()->IsModified());
}

} // namespace
