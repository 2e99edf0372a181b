/*
 * Drives the QML print dialog with keys and clicks over a real model, and checks what its items
 * show, which settings reach the backend and how the window closes. A test scripts the fake
 * printers first; Load then builds the model, opens the view on it and waits for both. Input goes
 * through the view into the model and its results come back to the items, so a test settles again
 * after input that starts a refresh, before it reads either side.
 */
#include "app/Printing/PrintDialogViewModel.h"
#include "app/Printing/PrintDialogWindow.h"

#include "tests/app/kit/DialogViewFixture.h"
#include "tests/app/kit/FakePrinterBackend.h"
#include "tests/support/RunUntil.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using lumivelle::printing::PrintDialogViewModel;
using quorin::pdfengine::PdfPageSize;
using vellix::testing::FakePrinterBackend;

namespace {

const QUrl viewUrl(QStringLiteral("qrc:/Lumivelle/Printing/PrintDialog.qml"));

// The print dialog window over a real model, a scripted print system and a renderer that draws a
// page with a dark header band and text-like lines, so that the preview shows where the page lands.
class PrintDialogViewTest : public vellix::testing::DialogViewFixture
{
protected:
    void SetUp() override
    {
        m_backend->Add(QStringLiteral("Office laser"));
        m_backend->Add(QStringLiteral("Front desk"));
        m_backend->SetDefault(QStringLiteral("Office laser"));
    }

    // The printers must be scripted before this call, because the model is given the m_backend of
    // that moment. Nothing here calls load on the model; opening the view leads to it.
    void Load(const QString &title = QStringLiteral("Quarterly report.pdf"))
    {
        std::vector<PdfPageSize> sizes(12, PdfPageSize {612, 792});
        sizes[2] = PdfPageSize {792, 612}; // a landscape page, turned onto the paper
        // 3 is the 1-based current page, the landscape one at index 2. Render is static, so it can
        // be passed as a plain function and needs no fixture object.
        m_model = std::make_unique<PrintDialogViewModel>(m_backend, title, sizes, 3, &PrintDialogViewTest::Render);
        LoadView(viewUrl, m_model.get());
        Settle();
    }

    // The model comes first: its last changes must have arrived before the view is left to finish
    // showing them.
    void Settle()
    {
        ASSERT_TRUE(vellix::testing::RunUntil([&] { return m_model->IsSettled(); }));
        m_view.Settle();
    }

    // The page index and the turns are ignored: pages are drawn upright at whatever size is asked
    // for, so a picture tells about placement and size, not about which page it is.
    static QCoro::Task<QByteArray> Render(int, int width, int height, int, std::stop_token)
    {
        QImage page(width, height, QImage::Format_ARGB32_Premultiplied);
        page.fill(Qt::white);
        for (int y = 0; y < height; ++y) {
            const bool band = y < height / 8;
            // For a height of 600 the band covers rows 0 to 74, and below row 100 stripes of 10
            // rows alternate, drawn where y / 10 is even. max keeps the divisor above 0 for images
            // lower than 60 rows.
            const bool line = y > height / 6 && (y / std::max(1, height / 60)) % 2 == 0;
            for (int x = width / 10; x < width - width / 10; ++x) {
                if (band || (line && x < width * 8 / 10)) {
                    page.setPixel(x, y, band ? qRgb(30, 80, 160) : qRgb(90, 90, 90));
                }
            }
        }
        // This QByteArray constructor copies the bytes, which it must, as page dies with the
        // coroutine. Four bytes a pixel leave no padding at the row ends, so the size is width x
        // height x 4.
        co_return QByteArray(reinterpret_cast<const char *>(page.constBits()), page.sizeInBytes());
    }

    std::shared_ptr<FakePrinterBackend> m_backend = std::make_shared<FakePrinterBackend>();
    std::unique_ptr<PrintDialogViewModel> m_model;
};

TEST_F(PrintDialogViewTest, OpeningLoadsThePrintersAndShowsThePreview)
{
    Load();
    EXPECT_EQ(m_model->SelectedPrinter(), QStringLiteral("Office laser"));
    EXPECT_EQ(m_view.Read(QStringLiteral("printerBox"), "currentText").toString(), QStringLiteral("Office laser"));
    EXPECT_EQ(m_view.Read(QStringLiteral("previewText"), "text").toString(), QStringLiteral("Sheet 1 of 12 · page 1"));
    EXPECT_EQ(m_view.Read(QStringLiteral("summaryText"), "text").toString(),
        QStringLiteral("12 pages · 1 copy · 12 sheets of paper"));
    EXPECT_FALSE(m_view.Read(QStringLiteral("problemCallout"), "visible").toBool());
    EXPECT_FALSE(m_view.Read(QStringLiteral("rangeBox"), "visible").toBool());
    EXPECT_FALSE(m_view.Read(QStringLiteral("loadingBar"), "visible").toBool());
    // The sheet follows the A4 paper, not the 612 x 792 page, whose shape would be limited by its
    // width and come out about 517.6 high.
    EXPECT_DOUBLE_EQ(m_view.Read(QStringLiteral("sheet"), "height").toDouble(), 520);
    EXPECT_DOUBLE_EQ(m_view.Read(QStringLiteral("pageImage"), "width").toDouble(), m_model->ImageWidth());
    EXPECT_FALSE(m_view.Read(QStringLiteral("previousSheet"), "enabled").toBool());
    EXPECT_TRUE(m_view.Read(QStringLiteral("nextSheet"), "enabled").toBool());
}

TEST_F(PrintDialogViewTest, ADocumentNameIsShownAsPlainTextAndCutWithAnEllipsis)
{
    // The name holds markup. The text property returns the raw string whether or not the markup is
    // interpreted, so textFormat is checked as well.
    const QString name = QStringLiteral("<b>An uncommonly long name for a board meeting's minutes & notes</b>.pdf");
    Load(name);
    EXPECT_EQ(m_view.Read(QStringLiteral("documentTitle"), "text").toString(), name);
    EXPECT_EQ(m_view.Read(QStringLiteral("documentTitle"), "textFormat").toInt(), 0); // Text.PlainText
    EXPECT_TRUE(m_view.Read(QStringLiteral("documentTitle"), "truncated").toBool());
}

TEST_F(PrintDialogViewTest, TypingARangeShowsItsSheets)
{
    Load();
    m_model->SetPagesIndex(2);
    // The range box has to be visible before it is given the focus and the keys below.
    m_view.Settle();
    QQuickItem *range = Item(QStringLiteral("rangeBox"));
    ASSERT_NE(range, nullptr);
    ASSERT_TRUE(range->isVisible());
    range->forceActiveFocus();
    for (const char key : {'3', '-', '5'}) {
        // The keys go to the window, which hands them to the item with the active focus.
        QTest::keyClick(m_view.Window(), key);
    }
    Settle();

    EXPECT_EQ(m_model->RangeText(), QStringLiteral("3-5"));
    EXPECT_EQ(m_view.Read(QStringLiteral("previewText"), "text").toString(), QStringLiteral("Sheet 1 of 3 · page 3"));

    m_model->SetPagesIndex(0);
    m_view.Settle();
    EXPECT_FALSE(range->isVisible());
    EXPECT_EQ(m_model->RangeText(), QStringLiteral("3-5")); // kept while hidden
}

TEST_F(PrintDialogViewTest, EnterPrintsAndClosesTheWindow)
{
    Load();
    // Return reaches Print without a click on the button. The result is there at once, since a
    // real printer asks for no file.
    Press(Qt::Key_Return);
    ASSERT_TRUE(m_model->Result().has_value());
    EXPECT_EQ(m_model->Result()->Printer, QStringLiteral("Office laser"));
    EXPECT_FALSE(m_view.Window()->isVisible());
    EXPECT_TRUE(m_model->PreviewImage().isNull()); // released when the window closed
}

TEST_F(PrintDialogViewTest, EscapeClosesTheWindowWithoutAResult)
{
    Load();
    Press(Qt::Key_Escape);
    EXPECT_FALSE(m_model->Result().has_value());
    EXPECT_FALSE(m_view.Window()->isVisible());
    EXPECT_TRUE(m_model->PreviewImage().isNull());
}

TEST_F(PrintDialogViewTest, EnterDoesNothingWhilePrintingIsNotPossible)
{
    m_backend->Change(QStringLiteral("Office laser"), {{}, std::nullopt});
    Load();
    EXPECT_TRUE(m_view.Read(QStringLiteral("problemCallout"), "visible").toBool());
    EXPECT_EQ(m_view.Read(QStringLiteral("problemText"), "text").toString(),
        QStringLiteral("The printer \"Office laser\" cannot be reached."));
    EXPECT_FALSE(m_view.Read(QStringLiteral("printButton"), "enabled").toBool());

    Press(Qt::Key_Return);

    EXPECT_FALSE(m_model->Result().has_value());
    EXPECT_TRUE(m_view.Window()->isVisible());
}

TEST_F(PrintDialogViewTest, TheWindowIsShownThroughTheDialogServiceAndDeletedAfterwards)
{
    // This test builds its own model and does not call Load, since the window comes from
    // ShowAsync. The unique_ptr keeps the model alive throughout, and only a plain pointer is
    // handed over.
    const auto model = std::make_unique<PrintDialogViewModel>(m_backend, QStringLiteral("a.pdf"),
        std::vector<PdfPageSize>(2, PdfPageSize {612, 792}), 1, &PrintDialogViewTest::Render);
    vellix::testing::ScriptedDialogService dialogs;

    vellix::testing::AwaitInTest(
        lumivelle::printing::PrintDialogWindow::ShowAsync(m_view.Engine(), dialogs, model.get()));

    ExpectShownOnceThenDeleted(dialogs, model.get());
}

// Pictures for a person to look at (build/screenshots); the 2x run repeats this test at double scale.
TEST_F(PrintDialogViewTest, ScreenshotsInEveryContrastTheme)
{
    Load();
    m_model->SetPagesIndex(2);
    // The range starts with page 3, the landscape one, so that is the page previewed in the
    // pictures. Five pages are selected: 3 and 5 to 8.
    m_model->SetRangeText(QStringLiteral("3, 5-8"));
    Settle();
    Screenshots(QStringLiteral("print-dialog"));
}

// "Printer properties…" opens the dialog's own sheet with what the printer offers; the keyboard chooses
// the paper, OK writes it into the printer's settings (the preview's sheet follows), Escape closes only
// the sheet.
TEST_F(PrintDialogViewTest, ThePropertiesLinkOpensTheSheetWhoseChoicesReachThePrinter)
{
    FakePrinterBackend::Printer laser;
    laser.Options = lumivelle::printing::PrinterOptions {
        {QPageSize(QPageSize::A4), QPageSize(QPageSize::A3)}, {{"Tray1", "Tray 1"}, {"Tray2", "Tray 2"}}, {300, 600}};
    m_backend->Change(QStringLiteral("Office laser"), laser);
    Load();
    EXPECT_FALSE(Visible(QStringLiteral("propertiesSheet")));
    EXPECT_EQ(m_view.Read(QStringLiteral("propertiesLink"), "text").toString(), QStringLiteral("Printer properties…"));

    Click(QStringLiteral("propertiesLink"));
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return Visible(QStringLiteral("propertiesSheet")); }));
    m_view.Settle();
    EXPECT_EQ(m_view.Read(QStringLiteral("paperSizeBox"), "currentText").toString(), QStringLiteral("A4"));
    EXPECT_EQ(
        m_view.Read(QStringLiteral("paperSourceBox"), "currentText").toString(), QStringLiteral("Printer's default"));
    // Keys reach only the item with the focus, so each box gets it before its Down. The first Down
    // moves from A4 to A3, the second from the printer's default to Tray 1.
    Item(QStringLiteral("paperSizeBox"))->forceActiveFocus();
    Press(Qt::Key_Down); // A3
    Item(QStringLiteral("paperSourceBox"))->forceActiveFocus();
    Press(Qt::Key_Down); // Tray 1
    EXPECT_EQ(m_view.Read(QStringLiteral("paperSizeBox"), "currentText").toString(), QStringLiteral("A3"));
    Click(QStringLiteral("propertiesOk"));
    // Accepting the sheet makes the model read the paper again, and the checks on
    // LastPaperSettings depend on that read.
    Settle();

    EXPECT_FALSE(Visible(QStringLiteral("propertiesSheet")));
    ASSERT_TRUE(m_backend->LastPaperSettings().has_value());
    EXPECT_EQ(m_backend->LastPaperSettings()->PaperSize.id(), QPageSize::A3);
    EXPECT_EQ(m_backend->LastPaperSettings()->Source, QStringLiteral("Tray1"));

    // Escape in the sheet closes the sheet, not the dialog, and changes nothing.
    Click(QStringLiteral("propertiesLink"));
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return Visible(QStringLiteral("propertiesSheet")); }));
    m_view.Settle();
    Press(Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(Visible(QStringLiteral("propertiesSheet")));
    EXPECT_TRUE(m_view.Window()->isVisible());
    EXPECT_EQ(m_backend->LastPaperSettings()->PaperSize.id(), QPageSize::A3);
}

// Without any printer queue the dialog still previews the pages on the PDF printer's paper, and Print
// asks for the file to write.
TEST_F(PrintDialogViewTest, WithoutPrintersSaveAsPdfPreviewsAndAsksForTheFile)
{
    // Replaces the backend filled by SetUp, so its two printers are gone; this has to happen
    // before Load.
    m_backend = std::make_shared<FakePrinterBackend>();
    m_backend->Change(QString(), {});
    Load();
    std::vector<QString> asked;
    m_model->SetFileChooser([&asked](QString name) -> QCoro::Task<std::optional<QString>> {
        asked.push_back(name);
        co_return QStringLiteral("/tmp/out.pdf");
    });

    EXPECT_EQ(m_view.Read(QStringLiteral("printerBox"), "currentText").toString(), QStringLiteral("Save as PDF"));
    EXPECT_FALSE(Visible(QStringLiteral("problemCallout")));
    EXPECT_FALSE(m_model->PreviewImage().isNull());
    EXPECT_TRUE(m_view.Read(QStringLiteral("printButton"), "enabled").toBool());

    Press(Qt::Key_Return);
    // Print now waits for the chooser's task, so the result is read after settling, unlike with a
    // real printer.
    Settle();

    // The suggested name is the document's with "(printed)" put before the extension; a single
    // entry means the chooser was asked once.
    EXPECT_EQ(asked, std::vector<QString>({"Quarterly report (printed).pdf"}));
    ASSERT_TRUE(m_model->Result().has_value());
    EXPECT_EQ(m_model->Result()->OutputFile, QStringLiteral("/tmp/out.pdf"));
    EXPECT_FALSE(m_view.Window()->isVisible());
}

// The properties sheet over the dialog, for a person to look at in every theme.
TEST_F(PrintDialogViewTest, ScreenshotsOfThePropertiesSheet)
{
    FakePrinterBackend::Printer laser;
    laser.Options = lumivelle::printing::PrinterOptions {{QPageSize(QPageSize::A4), QPageSize(QPageSize::Letter)},
        {{"Tray1", "Tray 1"}, {"Tray2", "Tray 2"}}, {300, 600}};
    m_backend->Change(QStringLiteral("Office laser"), laser);
    Load();
    Click(QStringLiteral("propertiesLink"));
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return Visible(QStringLiteral("propertiesSheet")); }));
    m_view.Settle();
    // The sheet lies inside the window, over its middle.
    QQuickItem *ok = Item(QStringLiteral("propertiesOk"));
    // This is the button's lower right corner in window coordinates; while it lies inside, the
    // button is not cut off at the right or the bottom.
    const QPointF corner = ok->mapToScene(QPointF(ok->width(), ok->height()));
    EXPECT_LT(corner.x(), m_view.Window()->width());
    EXPECT_LT(corner.y(), m_view.Window()->height());
    Screenshots(QStringLiteral("print-properties"));
}

} // namespace
