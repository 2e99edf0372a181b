// The reader's creation, export and report and the compare page over a real worker process: new
// documents from pictures and Markdown, a real manual exported to Word and HTML, the report's check,
// extraction and repair, and comparisons of a file with an edited copy whose pages include a turned one
// and one whose visible box does not start at the origin.

#include "app/Compare/ComparePageItem.h"
#include "app/Compare/ComparePageViewModel.h"
#include "app/CreatePdf/CreateImageItem.h"
#include "app/CreatePdf/CreatePdfViewModel.h"
#include "app/Export/ExportController.h"
#include "app/ExportDialog/ExportChoice.h"
#include "app/ExportDialog/ExportViewModel.h"
#include "app/Inspection/InspectViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Tabs/TabsController.h"
#include "app/Tools/ToolsController.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/kit/ReaderWorkerFixture.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerProcessTest.h"
#include "tests/support/WorkerTestFiles.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellViewModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using lumivelle::ReaderPageViewModel;
using lumivelle::compare::CompareOverlay;
using lumivelle::compare::ComparePageViewModel;
using lumivelle::exporting::ExportController;
using lumivelle::reader::PdfTabViewModel;
using vellix::testing::AwaitInTest;
using vellix::testing::RunProgram;
using vellix::testing::TextPage;

namespace {

// Drives the reader through its real controllers, with dialogs answered by code and results read
// back with outside programs. m_compare stays null unless a derived fixture makes it; it is built
// on the base fixture's context and client, so it has to go before the base tears those down.
class ReaderDocumentToolsWorkerTest : public vellix::testing::ReaderWorkerFixture
{
protected:
    void TearDown() override
    {
        m_compare.reset(); // its documents close in the worker before the reader's
        ReaderWorkerFixture::TearDown();
    }

    // The user's answer to each tool dialog, given the dialog's model.
    template<typename Model>
    void AnswerDialogs(std::function<void(Model &)> answer)
    {
        // The presenter stands in for the window: it hands the model to the answer and finishes,
        // so the dialog counts as closed as soon as the answer returns. It stays in place until
        // the next AnswerDialogs call and can serve several dialogs. Whatever the answer captures
        // by reference must live until the tool has been awaited.
        m_reader->Tools()->SetToolDialogPresenter([answer](QObject *model) -> QCoro::Task<> {
            // A dialog with another model gives null here: the test fails, and the dialog closes
            // unanswered instead of crashing.
            auto *typed = qobject_cast<Model *>(model);
            EXPECT_NE(typed, nullptr);
            if (typed != nullptr) {
                answer(*typed);
            }
            co_return;
        });
    }

    // Gives the notifications of one sort, errors or the rest, as "title | message". An empty
    // message leaves the bar and its spaces at the end, as in "Nothing to save | ".
    [[nodiscard]] QStringList Notes(bool errors) const
    {
        QStringList notes;
        for (const auto *item : m_app->Shell->Notifications()->Items()) {
            if (item->IsError() == errors) {
                notes.append(item->Title() + QStringLiteral(" | ") + item->Message());
            }
        }
        return notes;
    }

    [[nodiscard]] QString Picture(const QString &name, QSize size, QColor color) const
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    [[nodiscard]] QString Text(const QString &path) const
    {
        // The dash sends the text to standard output, so no file is left in the folder. A failing
        // run is recorded, and whatever it printed is still returned.
        const auto text = RunProgram(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        EXPECT_EQ(text.ExitCode, 0) << text.Output.toStdString();
        return text.Output;
    }

    std::unique_ptr<ComparePageViewModel> m_compare;
};

TEST_F(ReaderDocumentToolsWorkerTest, CreatesNewTabsFromThreePicturesAndFromMarkdown)
{
    // Different shapes and two file formats. The order matters: the first picture names the new
    // document, so red.png gives red.pdf.
    const QStringList pictures {Picture(QStringLiteral("red.png"), {400, 300}, Qt::red),
        Picture(QStringLiteral("tall.png"), {200, 500}, Qt::darkGreen),
        Picture(QStringLiteral("blue.jpg"), {640, 480}, Qt::blue)};
    AnswerDialogs<lumivelle::creation::CreatePdfViewModel>([&pictures](lumivelle::creation::CreatePdfViewModel &model) {
        model.SetKindIndex(1);
        model.AddImages(pictures);
        // The previews arrive from the pool while the dialog is open.
        EXPECT_TRUE(vellix::testing::RunUntil([&model] {
            // One row without a thumbnail is enough to keep waiting; the wait ends only when each
            // row has its own.
            for (int row = 0; row < model.Images().Count(); ++row) {
                if (model.Images().At(row)->Thumbnail().isNull()) {
                    return false;
                }
            }
            return true;
        }));
        // Row 1 is the tall picture, 200 by 500. Its preview still has the full thumbnail width,
        // so previews are scaled by width and not fitted by height.
        EXPECT_EQ(model.Images().At(1)->Thumbnail().width(), lumivelle::creation::CreatePdfViewModel::ThumbnailWidth);
        model.Create();
    });
    // Runs the whole path: the dialog is answered, the document is made and its tab opened and
    // selected, which is why SelectedDocument can be read straight after.
    AwaitInTest(m_reader->Exporting()->NewDocumentAsync());
    PdfTabViewModel *pictureTab = m_reader->SelectedDocument();
    ASSERT_NE(pictureTab, nullptr);
    EXPECT_EQ(pictureTab->PageCount(), 3);
    EXPECT_TRUE(pictureTab->IsNew());
    EXPECT_EQ(pictureTab->FileName(), QStringLiteral("red.pdf"));
    // qpdf counts the pages of the working file on its own, so the check does not rest on the
    // reader's count.
    const auto pages = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), pictureTab->WorkingPath()});
    EXPECT_EQ(pages.Output.trimmed(), QStringLiteral("3"));

    AnswerDialogs<lumivelle::creation::CreatePdfViewModel>([](lumivelle::creation::CreatePdfViewModel &model) {
        model.SetKindIndex(2);
        // The spaces around the title must not reach the file name, which is expected as
        // Minutes.pdf.
        model.SetDocumentTitle(QStringLiteral("  Minutes  "));
        model.SetText(
            QStringLiteral("# Weekly minutes\n\nEveryone *agreed* on the plan.\n\n- first point\n- second point\n"));
        model.Create();
    });
    AwaitInTest(m_reader->Exporting()->NewDocumentAsync());
    PdfTabViewModel *textTab = m_reader->SelectedDocument();
    ASSERT_NE(textTab, nullptr);
    // Had no new tab been made, the picture tab would still be the selected one and the checks
    // below would read the wrong document.
    ASSERT_NE(textTab, pictureTab);
    EXPECT_EQ(m_reader->Tabs().size(), 2);
    EXPECT_EQ(textTab->FileName(), QStringLiteral("Minutes.pdf"));
    EXPECT_TRUE(textTab->IsModified());
    const QString text = Text(textTab->WorkingPath());
    EXPECT_TRUE(text.contains(QStringLiteral("Weekly minutes"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("second point"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1Char('#'))) << "the heading mark is Markdown, not text";
    EXPECT_TRUE(Notes(true).isEmpty()) << Notes(true).join(QLatin1Char('\n')).toStdString();
}

TEST_F(ReaderDocumentToolsWorkerTest, ExportsARealManualToWordAndHtml)
{
    const QString manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
    // The exports below name no document: they work on the tab that this opens.
    ASSERT_NE(AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(manual, std::nullopt, true)), nullptr);
    const QString word = m_dir.filePath(QStringLiteral("out/manual.docx"));
    const QString html = m_dir.filePath(QStringLiteral("out/manual.html"));
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("out"))));
    // Holds the format that was chosen when the dialog opened. The answer keeps a reference to it
    // and runs once for each export, so it is declared outside both.
    quorin::pdfengine::conversion::PdfExportFormat shown {};
    AnswerDialogs<lumivelle::conversion::ExportViewModel>([&shown](lumivelle::conversion::ExportViewModel &model) {
        shown = model.Selected()->Format();
        model.Export();
    });

    // The answer to the save dialog has to be queued before the export starts, as the export asks
    // for it while it is being awaited.
    m_dialogs->SaveFileAnswers.push_back(word);
    // With no format asked for, the dialog opens on Word text; the second export asks for HTML and
    // must find that card chosen.
    AwaitInTest(m_reader->Exporting()->ExportAsAsync(std::nullopt));
    EXPECT_EQ(shown, quorin::pdfengine::conversion::PdfExportFormat::WordText);
    m_dialogs->SaveFileAnswers.push_back(html);
    AwaitInTest(m_reader->Exporting()->ExportAsAsync(quorin::pdfengine::conversion::PdfExportFormat::Html));
    EXPECT_EQ(shown, quorin::pdfengine::conversion::PdfExportFormat::Html);

    // Guards the call to back(). The last question must have offered the manual's own name with
    // the suffix of the chosen format.
    ASSERT_GE(m_dialogs->Asked.size(), 2U);
    EXPECT_EQ(m_dialogs->Asked.back().Texts, QStringList {QStringLiteral("manual.html")});
    // A .docx file is a zip archive; -p prints the part that holds the body text to standard
    // output without unpacking anything.
    const auto listing
        = RunProgram(QStringLiteral("unzip"), {QStringLiteral("-p"), word, QStringLiteral("word/document.xml")});
    EXPECT_EQ(listing.ExitCode, 0) << listing.Output.toStdString();
    EXPECT_TRUE(listing.Output.contains(QStringLiteral("bzip2"))) << "the Word text keeps the manual's words";
    QFile page(html);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString markup = QString::fromUtf8(page.readAll());
    EXPECT_TRUE(markup.contains(QStringLiteral("<html"), Qt::CaseInsensitive));
    EXPECT_TRUE(markup.contains(QStringLiteral("bzip2")));
    EXPECT_TRUE(Notes(true).isEmpty()) << Notes(true).join(QLatin1Char('\n')).toStdString();
    const QStringList saved = Notes(false);
    EXPECT_TRUE(saved.contains(QStringLiteral("Exported manual.docx | manual.docx")))
        << saved.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("Exported manual.html | manual.html")))
        << saved.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ReaderDocumentToolsWorkerTest, TheReportChecksExtractsIntoNewFoldersAndRepairs)
{
    const QString manual = vellix::testing::WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf"));
    PdfTabViewModel *tab = AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(manual, std::nullopt, true));
    ASSERT_NE(tab, nullptr);
    const QString parent = m_dir.filePath(QStringLiteral("saved"));
    ASSERT_TRUE(QDir().mkpath(parent));
    const QString repaired = m_dir.filePath(QStringLiteral("saved/manual-repaired.pdf"));
    // The whole session with the report happens inside this answer, while InspectAsync waits for
    // the dialog to close. The locals are captured by reference, which holds because InspectAsync
    // is awaited before they go.
    AnswerDialogs<lumivelle::conversion::InspectViewModel>([&](lumivelle::conversion::InspectViewModel &model) {
        EXPECT_EQ(model.FileName(), QStringLiteral("manual.pdf"));
        EXPECT_EQ(model.Facts().front().Value, QString::number(tab->PageCount()));
        // Must finish before the structure text is read, since the text tells the result of this
        // check.
        AwaitInTest(model.CheckStructureAsync());
        EXPECT_EQ(model.StructureText(), QStringLiteral("No problems found."));
        EXPECT_FALSE(model.CanRepair());
        // A manual of text only: nothing to save, and no empty folder is left behind.
        m_dialogs->OpenFolderAnswers.push_back(parent);
        AwaitInTest(model.ExtractAttachmentsAsync());
        m_dialogs->SaveFileAnswers.push_back(repaired);
        // Called directly although CanRepair is false: that flag says whether a repair is offered,
        // while the action itself still saves a copy of a sound file.
        AwaitInTest(model.RepairAsync());
        EXPECT_FALSE(model.IsWorking());
    });
    AwaitInTest(m_reader->Exporting()->InspectAsync());

    // Only folders are listed, because the repaired copy is a file in this same folder and is
    // meant to be there.
    EXPECT_TRUE(QDir(parent).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    // qpdf ends with 0 only when it found neither errors nor warnings.
    const auto check = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), repaired});
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
    EXPECT_TRUE(Notes(true).isEmpty()) << Notes(true).join(QLatin1Char('\n')).toStdString();
    const QStringList notes = Notes(false);
    EXPECT_TRUE(notes.contains(QStringLiteral("Nothing to save | "))) << notes.join(QLatin1Char('\n')).toStdString();
    // Only the title is fixed; the text after the bar is left open, so the start of the note is
    // compared.
    EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [](const QString &note) {
        return note.startsWith(QStringLiteral("Saved a repaired copy: manual-repaired.pdf | "));
    })) << notes.join(QLatin1Char('\n')).toStdString();
    // A second extraction beside a taken name gets a numbered folder of its own, kept only when it holds
    // something.
    ASSERT_TRUE(QDir().mkpath(QDir(parent).filePath(QStringLiteral("manual pictures"))));
    m_dialogs->OpenFolderAnswers.push_back(parent);
    const QStringList written = AwaitInTest(m_reader->Exporting()->ExtractAsync(tab, QStringLiteral("extract-images"),
        QStringLiteral("pdf.inspect.imagesFolder"), QStringLiteral("pdf.inspect.imagesDone"), std::nullopt));
    const QString second = QDir(parent).filePath(QStringLiteral("manual pictures (2)"));
    // The test does not settle whether the manual holds pictures. It ties the two together
    // instead: the numbered folder exists exactly when something was written.
    EXPECT_EQ(QFileInfo::exists(second), !written.isEmpty());
    // The slash matters: it demands a file inside the numbered folder, not merely a path that
    // begins with the same name.
    for (const QString &path : written) {
        EXPECT_TRUE(path.startsWith(second + QLatin1Char('/'))) << path.toStdString();
    }
    // The folder that already had the name must be left untouched, with nothing added to it.
    EXPECT_TRUE(QDir(QDir(parent).filePath(QStringLiteral("manual pictures"))).isEmpty());
}

// A comparison over the worker: an original of three pages (plain, turned a quarter, and with a visible
// box that starts at 50, 100) and a copy with one word changed on each.
class CompareWorkerTest : public ReaderDocumentToolsWorkerTest
{
protected:
    void SetUp() override
    {
        // The base goes first, since the compare page needs its context and client. This page is
        // the fixture's own, apart from the one that belongs to the app.
        ReaderDocumentToolsWorkerTest::SetUp();
        m_compare = std::make_unique<ComparePageViewModel>(*m_app->Context, m_client);
        m_original
            = Document(QStringLiteral("original.pdf"), {"Alpha beta gamma", "Rotated words here", "Cropped page text"});
        m_edited = Document(
            QStringLiteral("edited.pdf"), {"Alpha delta gamma", "Rotated words changed", "Cropped page edited"});
    }

    // Both files get the same second line, turn and visible box, so the changed word is the only
    // difference on a page. The box is 562 - 50 = 512 wide and 760 - 100 = 660 high, which gives
    // the 660 / 512 shape expected below.
    [[nodiscard]] QString Document(const QString &name, const std::array<const char *, 3> &lines) const
    {
        std::vector<TextPage> pages(3);
        for (size_t i = 0; i < 3; ++i) {
            pages[i].Lines = {QString::fromLatin1(lines[i]), QStringLiteral("Unchanged second line")};
        }
        pages[1].Rotate = 90;
        pages[2].PageExtra = "/CropBox [50 100 562 760]";
        return vellix::testing::WriteTestFile(m_dir, name, vellix::testing::TextPdf(pages));
    }

    // Selecting a row starts drawing its two pictures, and IsShowing stays true until that is
    // over. The ASSERT ends only this helper: after a timeout the calling test goes on and its own
    // checks fail.
    void Show(int row)
    {
        m_compare->SetSelectedIndex(row);
        ASSERT_TRUE(vellix::testing::RunUntil([this] { return !m_compare->IsShowing(); }));
    }

    // The share of the picture's pixels under a box that are ink rather than paper.
    static double InkUnder(const QImage &picture, const CompareOverlay &box)
    {
        // Boxes are measured in units of a page DisplayWidth wide, while the picture may have more
        // pixels. In a picture twice that width, a box at 10 starts at pixel 20. One scale serves
        // both directions because the picture keeps the page's shape.
        const double pixelsPerUnit = picture.width() / ComparePageViewModel::DisplayWidth;
        // Grows the box outwards to whole pixels, then cuts it to the picture so that pixel() is
        // never asked for a point outside.
        const QRect area = QRectF(
            box.Left * pixelsPerUnit, box.Top * pixelsPerUnit, box.Width * pixelsPerUnit, box.Height * pixelsPerUnit)
                               .toAlignedRect()
                               .intersected(picture.rect());
        int ink = 0;
        // QRect's bottom and right are the last row and column inside it, hence <= in both loops.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                ink += qGray(picture.pixel(x, y)) < 128 ? 1 : 0;
            }
        }
        // An empty area, from a missing picture or a box outside it, counts as no ink. That avoids
        // dividing by zero and still fails the caller's threshold.
        return area.isEmpty() ? 0 : static_cast<double>(ink) / (area.width() * area.height());
    }

    // Every box of the kind lies over the words of its picture.
    static void ExpectOverInk(const QImage &picture, const std::vector<CompareOverlay> &marks, const QString &kind)
    {
        // Counted so that a list without any box of the kind fails instead of passing with nothing
        // checked.
        int count = 0;
        for (const CompareOverlay &mark : marks) {
            if (mark.Kind == kind) {
                ++count;
                EXPECT_GT(InkUnder(picture, mark), 0.05)
                    << kind.toStdString() << " box at " << mark.Left << ", " << mark.Top;
            }
        }
        EXPECT_GT(count, 0) << "no " << kind.toStdString() << " box";
    }

    QString m_original;
    QString m_edited;
};

TEST_F(CompareWorkerTest, ListsTheChangedPagesAndDrawsTheirBoxesOnTheRightPages)
{
    m_compare->SetOriginalPath(m_original);
    m_compare->SetChangedPath(m_edited);
    ASSERT_TRUE(m_compare->CompareCommand()->CanExecute());
    const auto result = AwaitInTest(m_compare->CompareAsync());
    ASSERT_TRUE(result.has_value());
    // Each of the three pages has one word replaced, so a page counts as changed once even though
    // it has both a removal and an addition.
    EXPECT_EQ(m_compare->Summary(), QStringLiteral("3 of 3 pages changed"));
    ASSERT_EQ(m_compare->Pages().Count(), 3);
    EXPECT_EQ(m_compare->Pages().At(0)->Detail(), QStringLiteral("1 word removed \u00B7 1 word added"));
    EXPECT_EQ(m_compare->Pages().At(0)->Words(), QStringLiteral("\u2212 beta   + delta"));
    // The first changed page is selected without any action by the user.
    EXPECT_EQ(m_compare->SelectedPage(), m_compare->Pages().At(0));

    // Plain, turned and cropped: the picture has the page's displayed shape and every box covers ink.
    const std::pair<int, double> shapes[] = {{0, 792.0 / 612}, {1, 612.0 / 792}, {2, 660.0 / 512}};
    for (const auto &[row, aspect] : shapes) {
        SCOPED_TRACE(row);
        Show(row);
        // The height follows from the displayed shape: the turned page is 612 / 792, wider than
        // tall, and the cropped one takes its shape from the visible box and not from the full
        // page.
        EXPECT_NEAR(m_compare->ChangedHeight(), ComparePageViewModel::DisplayWidth * aspect, 0.01);
        EXPECT_NEAR(m_compare->OriginalHeight(), ComparePageViewModel::DisplayWidth * aspect, 0.01);
        // Removed words are marked on the original and added ones on the copy. Boxes that ignored
        // the turn, or the visible box's start at 50, 100, would miss the words and fall on paper.
        ExpectOverInk(m_compare->OriginalPicture(), m_compare->OriginalMarks(), QStringLiteral("removed"));
        ExpectOverInk(m_compare->ChangedPicture(), m_compare->ChangedMarks(), QStringLiteral("added"));
    }
    EXPECT_TRUE(Notes(true).isEmpty()) << Notes(true).join(QLatin1Char('\n')).toStdString();
}

TEST_F(CompareWorkerTest, ComparesTheFilesItOpenedAndKeepsTheLastResultUntilANewOneSucceeds)
{
    // A byte for byte copy of the original. Comparing with it would find no changes, so a summary
    // of 3 changed pages proves that the edited copy was used.
    const QString same = vellix::testing::WriteTestFile(m_dir, QStringLiteral("same.pdf"), [this] {
        QFile file(m_original);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }());
    m_compare->SetOriginalPath(m_original);
    m_compare->SetChangedPath(m_edited);
    // The user picks another file while the run opens the first ones: the run still compares with the
    // edited copy it opened.
    QCoro::Task<std::optional<quorin::pdfengine::conversion::PdfComparison>> run = m_compare->CompareAsync();
    // A QCoro task starts running when it is called, so the run has already begun with the first
    // two paths when this line changes one of them.
    m_compare->SetChangedPath(same);
    ASSERT_TRUE(AwaitInTest(std::move(run)).has_value());
    EXPECT_EQ(m_compare->Summary(), QStringLiteral("3 of 3 pages changed"));
    // The later pick is kept in the page although the result on show belongs to the earlier file.
    EXPECT_EQ(m_compare->ChangedPath(), same);

    // A run that fails leaves the result and its open documents: the pages still show.
    m_compare->SetChangedPath(m_dir.filePath(QStringLiteral("missing.pdf")));
    // A failed run gives no value and adds a single error note, while the three listed pages stay.
    EXPECT_FALSE(AwaitInTest(m_compare->CompareAsync()).has_value());
    EXPECT_EQ(Notes(true).size(), 1);
    EXPECT_TRUE(Notes(true).front().startsWith(QStringLiteral("The documents could not be compared | ")));
    EXPECT_EQ(m_compare->Pages().Count(), 3);
    // Row 2 has not been selected in this test before, so showing it needs both documents of the
    // earlier run to be still open in the worker.
    Show(2);
    EXPECT_FALSE(m_compare->OriginalPicture().isNull());
    EXPECT_FALSE(m_compare->ChangedPicture().isNull());
    // Still the one error of the failed run: showing the page has added none.
    EXPECT_EQ(Notes(true).size(), 1) << Notes(true).join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(m_compare->IsBusy());
}

TEST_F(CompareWorkerTest, TheReaderHandsItsWorkingCopyToTheComparePage)
{
    // This is the app's own compare page, not m_compare. Two readers take part as well: m_reader
    // shows what is sent, and the app's reader shows what the page does with it.
    auto *compare = m_app->PageOf<ComparePageViewModel>();
    ASSERT_NE(compare, nullptr);
    // The module's own reader is wired to its compare page.
    auto *reader = m_app->PageOf<ReaderPageViewModel>();
    QString handed;
    QObject::connect(
        m_reader->Exporting(), &ExportController::CompareRequested, [&handed](const QString &path) { handed = path; });
    PdfTabViewModel *tab = AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(m_original, std::nullopt, true));
    ASSERT_NE(tab, nullptr);
    m_reader->Exporting()->CompareWith();
    // What is handed over is the tab's working file, not the path the user opened.
    EXPECT_EQ(handed, tab->WorkingPath());
    // Raised by hand to test the connection alone. The path becomes the original, the other side
    // stays empty for the user to pick, and no comparison starts.
    Q_EMIT reader->Exporting()->CompareRequested(m_edited);
    EXPECT_EQ(compare->OriginalPath(), m_edited);
    EXPECT_TRUE(compare->ChangedPath().isEmpty());
    EXPECT_FALSE(compare->IsBusy());
}

} // namespace
