/*
 * Drives the view model of the dialog that makes new PDFs and checks the request it hands back,
 * without writing a PDF. The tests set the inputs, call Create() or a command and read Result(),
 * which holds a blank, images or text request according to the kind chosen. Files and pictures are
 * real ones in a temporary folder, while the file picker is answered from a script queued
 * beforehand. Previews are decoded in the background, so those tests have to let work and events
 * finish before they look.
 */
#include "app/CreatePdf/CreatePdfViewModel.h"
#include "app/CreatePdf/CreateImageItem.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/app/kit/StringTables.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "ui/RelayCommand.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

using lumivelle::creation::CreatePdfViewModel;
using quorin::pdfengine::creation::BlankPdfRequest;
using quorin::pdfengine::creation::ImagesPdfRequest;
using quorin::pdfengine::creation::TextPdfRequest;
using vellix::testing::AwaitInTest;

namespace {

class CreatePdfViewModelTest : public ::testing::Test
{
protected:
    // The tests compare visible texts such as "Untitled" and "Choose images", so the string tables
    // are added once before the first of them.
    static void SetUpTestSuite() { vellix::testing::AddStringTables(); }

    // Returning destroys the QFile, which flushes and closes it, so the bytes are on disk before
    // the caller loads the path.
    [[nodiscard]] QString File(const QString &name, const QByteArray &bytes) const
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // QImage::save picks the format from the extension, so "a.jpg" really is a JPEG and "b.png" a
    // PNG.
    [[nodiscard]] QString Picture(const QString &name) const
    {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // Runs Create() and returns a copy of the request, which a later Create() cannot change.
    // std::get throws if the result is of another kind, so a wrong kind ends the test.
    template<typename Request>
    [[nodiscard]] Request Created()
    {
        m_model.Create();
        EXPECT_TRUE(m_model.Result().has_value());
        EXPECT_TRUE(std::holds_alternative<Request>(*m_model.Result()));
        return std::get<Request>(*m_model.Result());
    }

    // The order matters: the model is given the dialogs by reference, so they are built before it
    // and destroyed after it.
    QTemporaryDir m_dir;
    vellix::testing::ScriptedDialogService m_dialogs;
    CreatePdfViewModel m_model {m_dialogs};
};

TEST_F(CreatePdfViewModelTest, BlankPagesTakeTheirPaperOrientationAndClampedCount)
{
    struct Case {
        const char *Name;
        int Paper;
        bool Landscape;
        std::optional<double> Pages;
        BlankPdfRequest Expected;
    };
    // Sizes are in points, 72 to the inch. A page 210 mm wide gives 210 / 25.4 * 72 = 595.28, and
    // 8.5 x 11 inches gives 612 x 792, swapped for landscape. The count is held between 1 and
    // 10000, an empty field counts as 1, and 2.7 loses its fraction. A paper index past the list
    // still gives a real size.
    const Case cases[] = {
        {"Defaults", 0, false, 1, {595.28, 841.89, 1}},
        {"LetterLandscape", 1, true, 3, {792, 612, 3}},
        {"Empty", 0, false, std::nullopt, {595.28, 841.89, 1}},
        {"Zero", 0, false, 0, {595.28, 841.89, 1}},
        {"TooMany", 0, false, 20000, {595.28, 841.89, 10000}},
        {"Fraction", 0, false, 2.7, {595.28, 841.89, 2}},
        {"PaperPastTheList", 9, false, 1, {419.53, 595.28, 1}},
    };
    // The cases share one model, so each sets all three inputs and nothing carries over from the
    // case before.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        m_model.SetPaperIndex(c.Paper);
        m_model.SetLandscape(c.Landscape);
        m_model.SetPageCount(c.Pages);
        const BlankPdfRequest request = Created<BlankPdfRequest>();
        EXPECT_NEAR(request.Width, c.Expected.Width, 0.01);
        EXPECT_NEAR(request.Height, c.Expected.Height, 0.01);
        EXPECT_EQ(request.Pages, c.Expected.Pages);
        EXPECT_EQ(m_model.ResultName(), QStringLiteral("Untitled"));
    }
}

TEST_F(CreatePdfViewModelTest, PicturesKeepTheirOrderPaperMarginAndFirstName)
{
    m_model.SetKindIndex(1);
    EXPECT_FALSE(m_model.CreateCommand()->CanExecute());
    // The names are out of alphabetical order on purpose: "b" stays first and names the result,
    // which sorting would change.
    m_dialogs.OpenFilesAnswers.push_back({Picture(QStringLiteral("b.png")), Picture(QStringLiteral("a.jpg"))});
    AwaitInTest(m_model.AddImagesAsync());
    // Pictures added directly go after those from the picker, which makes three.
    m_model.AddImages({Picture(QStringLiteral("c.png"))});
    EXPECT_TRUE(m_model.CreateCommand()->CanExecute());
    ASSERT_EQ(m_model.Images().Count(), 3);
    EXPECT_EQ(m_dialogs.Asked.front().Title, QStringLiteral("Choose images"));
    EXPECT_TRUE(m_dialogs.Asked.front().AllowMultiple);

    ImagesPdfRequest request = Created<ImagesPdfRequest>();
    EXPECT_EQ(request.Images.size(), 3);
    EXPECT_NEAR(request.PaperWidth, 595.28, 0.01);
    // The margin is set in millimetres and requested in points: 10 mm is 10 * 72 / 25.4, about
    // 28.35.
    EXPECT_NEAR(request.Margin, 10 * 72 / 25.4, 1e-9);
    EXPECT_EQ(m_model.ResultName(), QStringLiteral("b"));

    // Each page fits its picture; an empty or negative margin is none; the name stays after removal.
    m_model.SetImagePageIndex(0);
    m_model.SetImageMargin(-5);
    // Removing index 0 takes out b.png, so a.jpg must now lead the request.
    m_model.SetSelectedIndex(0);
    m_model.RemoveImageCommand()->Execute();
    request = Created<ImagesPdfRequest>();
    EXPECT_EQ(request.PaperWidth, 0);
    EXPECT_EQ(request.PaperHeight, 0);
    EXPECT_EQ(request.Margin, 0);
    EXPECT_EQ(request.Images.front(), m_dir.filePath(QStringLiteral("a.jpg")));
    EXPECT_EQ(m_model.ResultName(), QStringLiteral("b"));
}

TEST_F(CreatePdfViewModelTest, RemovingAndMovingFollowTheSelection)
{
    m_model.AddImages(
        {Picture(QStringLiteral("1.png")), Picture(QStringLiteral("2.png")), Picture(QStringLiteral("3.png"))});
    EXPECT_FALSE(m_model.MoveImageUpCommand()->CanExecute());
    m_model.SetSelectedIndex(0);
    m_model.MoveImage(-1); // the first cannot move earlier
    EXPECT_EQ(m_model.Images().At(0)->Name(), QStringLiteral("1.png"));
    // The selection moves with its picture: 1.png goes from index 0 to 1 and stays selected, so a
    // repeated move carries on with the same picture.
    m_model.MoveImage(1);
    EXPECT_EQ(m_model.Images().At(1)->Name(), QStringLiteral("1.png"));
    EXPECT_EQ(m_model.SelectedIndex(), 1);
    m_model.SetSelectedIndex(2);
    m_model.RemoveImage();
    EXPECT_EQ(m_model.SelectedIndex(), 1); // the new last one
    m_model.RemoveImage();
    m_model.RemoveImage();
    EXPECT_EQ(m_model.SelectedImage(), nullptr);
    EXPECT_FALSE(m_model.HasImages());
    EXPECT_FALSE(m_model.RemoveImageCommand()->CanExecute());
}

TEST_F(CreatePdfViewModelTest, PreviewsArriveForListedPicturesOnlyAndGoWithTheRelease)
{
    m_model.AddImages({Picture(QStringLiteral("kept.png")), Picture(QStringLiteral("removed.png"))});
    // A QPointer turns null when its object is deleted, so the check below holds whether the
    // removed item is already gone or still waiting for deletion.
    QPointer<lumivelle::creation::CreateImageItem> removed = m_model.Images().At(1);
    m_model.SetSelectedIndex(1);
    m_model.RemoveImage(); // before its preview could arrive
    ASSERT_TRUE(vellix::testing::RunUntil([this] { return !m_model.Images().At(0)->Thumbnail().isNull(); }));
    EXPECT_EQ(m_model.Images().At(0)->Thumbnail().width(), CreatePdfViewModel::ThumbnailWidth);
    EXPECT_TRUE(!removed || removed->Thumbnail().isNull());

    // After the release the previews are gone, and one still being decoded is dropped on arrival.
    m_model.AddImages({Picture(QStringLiteral("late.png"))});
    m_model.Release();
    EXPECT_TRUE(m_model.Images().At(0)->Thumbnail().isNull());
    // The decoding has to finish and its events have to be delivered first. Otherwise the last
    // check could pass merely because the late preview had not arrived yet.
    QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(m_model.Images().At(1)->Thumbnail().isNull());
}

TEST_F(CreatePdfViewModelTest, TextTakesItsFileTitleSizeAndMargin)
{
    m_model.SetKindIndex(2);
    // Text of nothing but white space counts as empty, so there is nothing to create.
    m_model.SetText(QStringLiteral(" \n\t"));
    EXPECT_FALSE(m_model.CreateCommand()->CanExecute());
    m_model.SetText(QStringLiteral("Hello"));
    m_model.SetDocumentTitle(QStringLiteral("  Report  "));
    struct Case {
        const char *Name;
        std::optional<double> Size;
        double Expected;
    };
    // Sizes are held between 6 and 48, fractions are kept, and an empty field gives 11.
    for (const Case &c : {Case {"Small", 4, 6}, Case {"Large", 60, 48}, Case {"Fraction", 10.5, 10.5},
             Case {"Empty", std::nullopt, 11}}) {
        SCOPED_TRACE(c.Name);
        m_model.SetFontSize(c.Size);
        const TextPdfRequest request = Created<TextPdfRequest>();
        EXPECT_EQ(request.FontSize, c.Expected);
        EXPECT_EQ(request.Title, QStringLiteral("Report"));
        EXPECT_NEAR(request.Margin, 20 * 72 / 25.4, 1e-9);
        EXPECT_EQ(m_model.ResultName(), QStringLiteral("Report"));
    }

    // A loaded file names the result, sets Markdown by its extension and keeps a typed title.
    AwaitInTest(m_model.LoadTextFileAsync(File(QStringLiteral("notes.TXT"), "\xEF\xBB\xBFplain text")));
    EXPECT_EQ(m_model.Text(), QStringLiteral("plain text"));
    EXPECT_FALSE(m_model.Markdown());
    AwaitInTest(m_model.LoadTextFileAsync(File(QStringLiteral("readme.md"), "# Read me")));
    EXPECT_TRUE(m_model.Markdown());
    // The typed title is kept with its spaces; they are trimmed only in the request.
    EXPECT_EQ(m_model.DocumentTitle(), QStringLiteral("  Report  "));
    EXPECT_EQ(Created<TextPdfRequest>().Text, QStringLiteral("# Read me"));
    // The loaded file's name now wins over the title "Report", which named the result before.
    EXPECT_EQ(m_model.ResultName(), QStringLiteral("readme"));
}

TEST_F(CreatePdfViewModelTest, ATextFileAboveTwentyMegabytesIsRefusedUnread)
{
    m_model.SetText(QStringLiteral("kept"));
    // Each 'a' is one byte and one character, so the limit can be checked from both sides: one
    // byte more is refused and keeps the old text, the exact size loads whole.
    const QByteArray limit(CreatePdfViewModel::MaxTextFileBytes, 'a');
    AwaitInTest(m_model.LoadTextFileAsync(File(QStringLiteral("big.md"), limit + 'a')));
    EXPECT_EQ(m_model.Text(), QStringLiteral("kept"));
    EXPECT_EQ(m_model.Problem(),
        QStringLiteral("This file is larger than 20 MB. Open it in a text editor and paste the part you need."));
    AwaitInTest(m_model.LoadTextFileAsync(File(QStringLiteral("exact.md"), limit)));
    EXPECT_EQ(m_model.Text().size(), CreatePdfViewModel::MaxTextFileBytes);
}

TEST_F(CreatePdfViewModelTest, CancelLeavesNoResult)
{
    int closes = 0;
    QObject::connect(&m_model, &CreatePdfViewModel::closeRequested, [&closes] { ++closes; });
    m_model.CancelCommand()->Execute();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(m_model.Result().has_value());
}

} // namespace
