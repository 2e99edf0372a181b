// The reader's text recognition over a real worker process and the real Tesseract: a page that is only a
// picture of words becomes searchable in the reader and in pdftotext as one undoable change; a cancelled
// run changes nothing.

#include "app/Editing/EditingController.h"
#include "app/Ocr/OcrViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Reader/Text/TabSearch.h"
#include "app/Search/SearchController.h"
#include "app/Tools/ToolsController.h"
#include "tests/app/kit/ReaderWorkerFixture.h"
#include "tests/support/RunUntil.h"
#include "tests/support/ScannedPdf.h"
#include "tests/support/TestSupport.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellViewModel.h"

#include <QCoreApplication>
#include <QImage>
#include <QMetaObject>

#include <gtest/gtest.h>

#include <functional>

using lumivelle::OcrViewModel;
using lumivelle::reader::PdfTabViewModel;
using vellix::testing::AwaitInTest;
using vellix::testing::RunProgram;
using vellix::testing::RunUntil;

namespace {

// Drawing the lines and writing the PDF must use the same resolution as the blank picture, or the
// words would not fit the page. A letter page of 612 by 792 points is 8.5 by 11 inches, so 1700 by
// 2200 pixels at 200 dpi.
constexpr int ScanDpi = 200;

// Each test puts a script into m_answer that plays the user in the recognition window, runs the
// reader's command and then looks at the document, the search and the notices.
class OcrControllerWorkerTest : public vellix::testing::ReaderWorkerFixture
{
protected:
    void SetUp() override
    {
        ReaderWorkerFixture::SetUp();
        // Stands in for showing the window. m_answer is read when the command runs, so a test can
        // set it after SetUp and one script can serve several runs. The command waits for the
        // script to end; without a script the window counts as closed at once.
        m_reader->Tools()->SetToolDialogPresenter([this](QObject *model) -> QCoro::Task<> {
            auto *ocr = qobject_cast<OcrViewModel *>(model);
            EXPECT_NE(ocr, nullptr);
            if (ocr != nullptr && m_answer) {
                co_await m_answer(*ocr);
            }
        });
        const QSizeF letter(612, 792);
        QImage scan = vellix::testing::BlankScan(letter, ScanDpi);
        vellix::testing::DrawScannedLines(scan,
            {QStringLiteral("Quarterly invoice summary"), QStringLiteral("Payment received with thanks")}, ScanDpi);
        vellix::testing::WriteScannedPdf(m_scanned, scan, letter, ScanDpi);
        m_tab = AwaitInTest(m_reader->OpenPathAsync(m_scanned, std::nullopt, true));
        ASSERT_NE(m_tab, nullptr);
    }

    // Reads the text with a separate program, so the result does not rest on the reader's own
    // search. The "-" sends the text to standard output, and simplified() turns line breaks and
    // form feeds into single spaces, so a page without text gives an empty string.
    [[nodiscard]] static QString TextOf(const QString &path)
    {
        const vellix::testing::ProgramResult result
            = RunProgram(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        EXPECT_EQ(result.ExitCode, 0) << result.Output.toStdString();
        return result.Output.simplified();
    }

    // Searches the document that is selected now rather than m_tab, because a change may have put
    // another tab object in its place.
    [[nodiscard]] int Hits(const QString &word)
    {
        m_reader->Search()->SetSearchText(word);
        AwaitInTest(m_reader->Search()->SearchAsync());
        return int(m_reader->SelectedDocument()->Search().SearchHits().size());
    }

    void RunCommand()
    {
        // Returns only after the script in m_answer and the work that follows it have finished.
        // The events still queued are then delivered, so that the checks see their effects.
        AwaitInTest(m_reader->CommandAs<quorin::ui::AsyncRelayCommand>("ocr.recognizeTextCommand")->ExecuteAsync());
        QCoreApplication::processEvents();
    }

    QString m_scanned = m_dir.filePath(QStringLiteral("scan.pdf"));
    PdfTabViewModel *m_tab = nullptr;
    // The user's part in the window; it has to be set before RunCommand.
    std::function<QCoro::Task<>(OcrViewModel &)> m_answer;
};

TEST_F(OcrControllerWorkerTest, RecognizedWordsBecomeSearchableAsOneChangeThatCanBeUndone)
{
    // Both checks before the run show that any text or hit found later comes from the recognition.
    ASSERT_EQ(TextOf(m_scanned), QString()) << "the scan carries no text of its own";
    EXPECT_EQ(Hits(QStringLiteral("invoice")), 0);
    m_answer = [](OcrViewModel &model) -> QCoro::Task<> {
        EXPECT_TRUE(model.RecognizeCommand()->CanExecute()) << model.Problem().toStdString();
        // Pages are counted from 0 here, so the single page is page 0.
        EXPECT_EQ(model.Pages(), std::vector<int> {0});
        co_await model.RecognizeAsync();
        EXPECT_EQ(model.Error(), QString());
    };
    RunCommand();

    // The selected document is fetched again after the run instead of relying on m_tab.
    PdfTabViewModel *tab = m_reader->SelectedDocument();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(TextOf(tab->WorkingPath()), QStringLiteral("Quarterly invoice summary Payment received with thanks"));
    EXPECT_EQ(Hits(QStringLiteral("invoice")), 1);
    EXPECT_EQ(Hits(QStringLiteral("thanks")), 1);
    EXPECT_TRUE(m_reader->Editing()->CanUndo());
    // The recognized text is in the working file; the file that was opened still has none.
    EXPECT_EQ(TextOf(m_scanned), QString()) << "the opened file is never written";

    // The notice says how it went and copies the text on request.
    const auto *notice = m_app->Shell->Notifications()->Items().front();
    EXPECT_EQ(notice->Title(), QStringLiteral("Text recognized on 1 page"));
    EXPECT_TRUE(notice->Message().startsWith(QStringLiteral("Average certainty "))) << notice->Message().toStdString();
    ASSERT_EQ(notice->Actions().size(), 1u);
    EXPECT_EQ(notice->Actions().front().Text, QStringLiteral("Copy text"));
    // Called by name through the meta-object. The text may reach the clipboard later than the call
    // returns, hence the wait.
    QMetaObject::invokeMethod(notice->Actions().front().Command.data(), "execute");
    ASSERT_TRUE(RunUntil([&] { return m_dialogs->Clipboard.has_value(); }));
    // The copied text keeps the two lines apart with an empty line, which TextOf would have folded
    // into one space.
    EXPECT_EQ(*m_dialogs->Clipboard, QStringLiteral("Quarterly invoice summary\n\nPayment received with thanks"));

    // Stepping with true goes back one change. A single step must remove all the recognized text,
    // from the search as well as from the working file.
    AwaitInTest(m_reader->Editing()->StepAsync(true));
    EXPECT_EQ(Hits(QStringLiteral("invoice")), 0);
    EXPECT_EQ(TextOf(m_reader->SelectedDocument()->WorkingPath()), QString());
}

TEST_F(OcrControllerWorkerTest, ACancelledRunLeavesTheDocumentAsItWas)
{
    const QString working = m_tab->WorkingPath();
    m_answer = [](OcrViewModel &model) -> QCoro::Task<> {
        // Execute starts the run without waiting for it. The script waits until the run is really
        // going, because Cancel with nothing running closes the window instead of stopping a run.
        model.RecognizeCommand()->Execute();
        EXPECT_TRUE(RunUntil([&] { return model.IsRunning(); }));
        model.CancelCommand()->Execute();
        EXPECT_TRUE(RunUntil([&] { return !model.IsRunning(); }));
        // A run stopped by the user is not reported as an error.
        EXPECT_EQ(model.Error(), QString());
        // The window stays after a cancelled run; Cancel then closes it.
        model.CancelCommand()->Execute();
        co_return;
    };
    RunCommand();

    // The same tab object and the same working path show that no new state of the document was put
    // in place.
    EXPECT_EQ(m_reader->SelectedDocument(), m_tab);
    EXPECT_EQ(m_tab->WorkingPath(), working);
    EXPECT_FALSE(m_reader->Editing()->CanUndo());
    EXPECT_EQ(Hits(QStringLiteral("invoice")), 0);
    EXPECT_EQ(TextOf(working), QString());
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
}

TEST_F(OcrControllerWorkerTest, APageThatAlreadyHasTextIsSkippedWithAWarningAndNothingChanges)
{
    // First make the page searchable, then ask again without including pages that have text.
    m_answer = [](OcrViewModel &model) -> QCoro::Task<> { co_await model.RecognizeAsync(); };
    RunCommand();
    PdfTabViewModel *recognized = m_reader->SelectedDocument();
    // Taken after the first run, which did change the document, so that the comparison covers the
    // second run alone.
    const QString working = recognized->WorkingPath();
    RunCommand();

    EXPECT_EQ(m_reader->SelectedDocument()->WorkingPath(), working);
    // The first run left a notice too; the one at the front belongs to the second run.
    const auto *notice = m_app->Shell->Notifications()->Items().front();
    EXPECT_EQ(notice->Title(), QStringLiteral("No text was added"));
    EXPECT_EQ(notice->Message(), QStringLiteral("1 page already had text and was skipped."));
}

} // namespace
