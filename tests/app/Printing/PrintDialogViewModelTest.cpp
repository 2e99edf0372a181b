/*
 * Tests the print dialog's model without a window or real printers: which printer it picks, how
 * sheet and page are laid out in the preview, what the summary counts, and when printing is
 * allowed or refused. A fake backend supplies printers and paper, and a fake renderer paints solid
 * pages and records its calls. A test scripts the backend, builds a model with Make or Loaded, and
 * settles before it reads what depends on paper or preview, because that work ends asynchronously.
 * Page numbers are 1-based in texts and ranges but 0-based in Pages and renderer calls.
 */
#include "app/Printing/PrintDialogViewModel.h"

#include "app/Printing/PrinterPropertiesSheet.h"
#include "engine/PdfException.h"
#include "tests/app/kit/FakePrinterBackend.h"
#include "tests/app/kit/StringTables.h"
#include "tests/support/RunUntil.h"
#include "tests/ui/QtPrinters.h"
#include "tests/ui/SignalCounter.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using lumivelle::printing::PageRenderer;
using lumivelle::printing::PrintDialogViewModel;
using lumivelle::printing::PrintScale;
using quorin::pdfengine::PdfPageSize;
using vellix::testing::FakePrinterBackend;
using vellix::testing::RunUntil;
using vellix::testing::SignalCounter;

namespace {

// Pages rendered as one solid colour (blue, green, red, alpha), each call recorded; a page in Failing
// fails as a damaged page would.
struct FakeRenderer {
    struct Call {
        int Page;
        int Width;
        int Height;
        int Turns;
    };
    std::vector<Call> Calls;
    std::set<int> Failing;
    std::array<char, 4> Colour {0, 0, char(255), char(255)}; // pure red

    // The function captures this, so the renderer must outlive the models that use it and must not
    // move. The fixture owns it, and the tests' models are locals that go first.
    [[nodiscard]] PageRenderer Function()
    {
        // There is no co_await inside, so with QCoro's eager start the call is recorded and the
        // pixels are finished, or the exception is stored in the task, before the caller gets the
        // task back.
        return [this](int page, int width, int height, int turns, std::stop_token) -> QCoro::Task<QByteArray> {
            Calls.push_back({page, width, height, turns});
            if (Failing.count(page) > 0) {
                throw quorin::pdfengine::PdfException(quorin::pdfengine::PdfError::InvalidFormat,
                    QStringLiteral("The file is not a valid PDF or is damaged."));
            }
            // The cast comes first so that the product is computed in qsizetype, not int. Rows are
            // packed without padding: 2 x 3 pixels give 24 bytes.
            QByteArray pixels(qsizetype(width) * height * 4, '\0');
            for (qsizetype i = 0; i < pixels.size(); i += 4) {
                std::copy(Colour.begin(), Colour.end(), pixels.begin() + i);
            }
            co_return pixels;
        };
    }
};

class PrintDialogViewModelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { vellix::testing::AddStringTables(); }

    // A model over a document of count A4 pages, current page current.
    std::unique_ptr<PrintDialogViewModel> Make(int count = 5, int current = 1)
    {
        // The model is given the backend that m_backend points to now, so a test that swaps it
        // must do so before this call. current is 1-based, and the pages are 595 x 842 points
        // each.
        return std::make_unique<PrintDialogViewModel>(m_backend, QStringLiteral("Report.pdf"),
            std::vector<PdfPageSize>(count, PdfPageSize {595, 842}), current, m_renderer.Function());
    }

    // Waits until no load, refresh or preview render runs.
    static void Settle(const PrintDialogViewModel &model)
    {
        // A fatal assertion leaves only this helper, not the test that called it; if the wait
        // fails, the test goes on and its checks run on an unsettled model.
        ASSERT_TRUE(RunUntil([&] { return model.IsSettled(); }));
    }

    std::unique_ptr<PrintDialogViewModel> Loaded(int count = 5, int current = 1)
    {
        auto model = Make(count, current);
        model->load();
        Settle(*model);
        return model;
    }

    void SetUp() override
    {
        // Home, the default, is added second, so that picking the default differs from picking the
        // first in the list.
        m_backend->Add(QStringLiteral("Office"));
        m_backend->Add(QStringLiteral("Home"));
        m_backend->SetDefault(QStringLiteral("Home"));
    }

    std::shared_ptr<FakePrinterBackend> m_backend = std::make_shared<FakePrinterBackend>();
    FakeRenderer m_renderer;
};

TEST_F(PrintDialogViewModelTest, LoadsTheDefaultPrinterAndPreviewsItsFirstSheet)
{
    const auto model = Loaded();

    EXPECT_EQ(model->Printers(), QStringList({"Office", "Home"}));
    EXPECT_EQ(model->SelectedPrinter(), QStringLiteral("Home"));
    EXPECT_FALSE(model->IsLoading());
    EXPECT_FALSE(model->HasProblem());
    EXPECT_TRUE(model->PrintCommand()->CanExecute());
    // A4 at 600 dpi: the sheet is fitted into 400 x 520.
    const double l = std::min(400.0 / 4960, 520.0 / 7016);
    // 400 / 4960 is about 0.0806 and 520 / 7016 about 0.0741, so the height limits the fit: the
    // sheet is 520 high and about 367.6 wide.
    EXPECT_NEAR(model->SheetWidth(), 4960 * l, 1e-9);
    EXPECT_DOUBLE_EQ(model->SheetHeight(), 520);
    EXPECT_EQ(model->PrintableArea(), QRectF(100 * l, 101 * l, 4760 * l, 6814 * l));
    // The page is placed as the printer will place it: 4760 x 6736 at (0, 39) on the printable area.
    EXPECT_DOUBLE_EQ(model->ImageLeft(), 100 * l);
    // The width limits the page: 4760 / 595 = 8 dots a point gives 842 x 8 = 6736 dots of height,
    // and the 78 left of 6814 are split into 39 above and 39 below. The 101 is the printable
    // area's own offset on the sheet.
    EXPECT_DOUBLE_EQ(model->ImageTop(), (39 + 101) * l);
    EXPECT_DOUBLE_EQ(model->ImageWidth(), 4760 * l);
    // Rendered at twice the displayed size.
    ASSERT_FALSE(m_renderer.Calls.empty());
    EXPECT_EQ(m_renderer.Calls.back().Page, 0);
    EXPECT_EQ(m_renderer.Calls.back().Width, int(2 * 4760 * l));
    EXPECT_EQ(model->PreviewImage().size(), QSize(m_renderer.Calls.back().Width, m_renderer.Calls.back().Height));
    EXPECT_EQ(model->PreviewText(), QStringLiteral("Sheet 1 of 5 · page 1"));
}

TEST_F(PrintDialogViewModelTest, WithoutPrintersItOffersSaveAsPdfWhichAsksForTheFile)
{
    m_backend = std::make_shared<FakePrinterBackend>();
    m_backend->Change(QString(), {}); // the PDF printer, which every print system has
    const auto model = Make();
    std::vector<QString> suggested;
    std::optional<QString> answer; // the file chooser's answer: cancelled at first
    // answer is captured by reference, so the value a step sets in the loop below is what the next
    // call returns.
    model->SetFileChooser([&](QString name) -> QCoro::Task<std::optional<QString>> {
        suggested.push_back(name);
        co_return answer;
    });
    model->SetDocumentPath(QStringLiteral("/docs/Report.pdf"));
    model->load();
    Settle(*model);

    EXPECT_EQ(model->Printers(), QStringList({"Save as PDF"}));
    EXPECT_EQ(model->SelectedPrinter(), QStringLiteral("Save as PDF"));
    EXPECT_FALSE(model->HasProblem()) << model->Problem().toStdString();
    EXPECT_FALSE(model->PreviewImage().isNull());
    ASSERT_TRUE(model->PrintCommand()->CanExecute());
    const SignalCounter closes(model.get(), &PrintDialogViewModel::closeRequested);

    struct Step {
        const char *Name;
        std::optional<QString> Answer;
        bool Closes;
    };
    const Step steps[] = {
        {"CancelledChooserKeepsTheDialogOpen", std::nullopt, false},
        {"TheDocumentItselfIsRefused", QStringLiteral("/docs/Report.pdf"), false},
        {"ANewFileIsTheJobsOutput", QStringLiteral("/docs/Report (printed).pdf"), true},
    };
    // step must be a reference into the array, since its address gives the index used for the
    // copies: the steps set 1, 2 and 3.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.Name);
        answer = step.Answer;
        model->SetCopies(1.0 + double(&step - steps)); // a change refreshes, which clears an earlier refusal
        Settle(*model);
        model->PrintCommand()->Execute();
        Settle(*model);
        // The counter runs over all the steps, which works because only the last one closes the
        // dialog; steps added after it would need another count.
        EXPECT_EQ(closes.count(), step.Closes ? 1 : 0);
        EXPECT_EQ(model->Result().has_value(), step.Closes);
    }
    EXPECT_EQ(suggested.front(), QStringLiteral("Report (printed).pdf"));
    ASSERT_TRUE(model->Result().has_value());
    EXPECT_EQ(model->Result()->Printer, QString());
    EXPECT_EQ(model->Result()->OutputFile, QStringLiteral("/docs/Report (printed).pdf"));
    EXPECT_EQ(model->Result()->Pages, std::vector<int>({0, 1, 2, 3, 4}));
}

TEST_F(PrintDialogViewModelTest, RefusingTheDocumentItselfSaysWhy)
{
    m_backend = std::make_shared<FakePrinterBackend>();
    m_backend->Change(QString(), {});
    const auto model = Make();
    model->SetFileChooser([](QString) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("/d/a.pdf"); });
    model->SetDocumentPath(QStringLiteral("/d/a.pdf"));
    model->load();
    Settle(*model);

    model->PrintCommand()->Execute();
    Settle(*model);

    EXPECT_EQ(model->Problem(),
        QStringLiteral("The original files are never overwritten. Save the result under a new name."));
    EXPECT_FALSE(model->Result().has_value());
}

TEST_F(PrintDialogViewModelTest, ThePropertiesSheetOffersThePrintersChoicesUnderTheDialogsOwn)
{
    using lumivelle::printing::PrinterOptions;
    FakePrinterBackend::Printer home;
    // In order: the paper sizes, the sources as id and shown name, and the resolutions in dpi. The
    // settings later hold the id, Tray2, while the list shows Tray 2.
    home.Options = PrinterOptions {{QPageSize(QPageSize::A4), QPageSize(QPageSize::Letter), QPageSize(QPageSize::A5)},
        {{"Tray1", "Tray 1"}, {"Tray2", "Tray 2"}}, {300, 600}};
    m_backend->Change(QStringLiteral("Home"), home);
    const auto model = Loaded();
    model->SetCopies(3);
    model->SetColorIndex(1);
    Settle(*model);
    lumivelle::printing::PrinterPropertiesSheet &sheet = *model->PropertiesSheet();

    // Opened at the current settings: A4, the printer's own source and quality.
    model->PrinterPropertiesCommand()->Execute();
    ASSERT_TRUE(RunUntil([&] { return sheet.IsOpen(); }));
    EXPECT_EQ(sheet.PaperSizeNames(), QStringList({"A4", "Letter / ANSI A", "A5"}));
    EXPECT_EQ(sheet.SourceNames(), QStringList({"Printer's default", "Tray 1", "Tray 2"}));
    EXPECT_EQ(sheet.QualityNames(), QStringList({"Printer's default", "300 dpi", "600 dpi"}));
    EXPECT_EQ(sheet.PaperIndex(), 0);
    EXPECT_EQ(sheet.SourceIndex(), 0);

    // Cancelled: nothing changes and nothing is read again.
    const int reads = m_backend->PaperReads();
    sheet.SetPaperIndex(2);
    sheet.CancelCommand()->Execute();
    Settle(*model);
    EXPECT_FALSE(sheet.IsOpen());
    EXPECT_EQ(m_backend->PaperReads(), reads);
    EXPECT_EQ(model->Settings()->PaperSize.id(), QPageSize::A4);

    // Accepted: the sheet's paper, source and quality, with the dialog's copies and colour over them.
    model->PrinterPropertiesCommand()->Execute();
    ASSERT_TRUE(RunUntil([&] { return sheet.IsOpen(); }));
    sheet.SetPaperIndex(1);
    // Index 0 of sources and qualities is the printer's default, so 2 means Tray 2 and 600 dpi;
    // the paper list has no such entry, so 1 above is Letter.
    sheet.SetSourceIndex(2);
    sheet.SetQualityIndex(2);
    sheet.AcceptCommand()->Execute();
    Settle(*model);
    const std::optional<lumivelle::printing::PrinterSettings> read = m_backend->LastPaperSettings();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->PaperSize.id(), QPageSize::Letter);
    EXPECT_EQ(read->Source, QStringLiteral("Tray2"));
    EXPECT_EQ(read->Resolution, 600);
    EXPECT_EQ(read->Copies, 3);
    EXPECT_FALSE(read->Color);
    model->PrintCommand()->Execute();
    ASSERT_TRUE(model->Result().has_value());
    EXPECT_EQ(model->Result()->Settings, read);
}

TEST_F(PrintDialogViewModelTest, PrintingThatCannotBeLoadedSaysWhyAndCannotPrint)
{
    m_backend->FailListing(QStringLiteral("The printing module vellix-printing.so could not be loaded."));
    const auto model = Loaded();

    EXPECT_EQ(model->Problem(), QStringLiteral("The printing module vellix-printing.so could not be loaded."));
    EXPECT_FALSE(model->IsLoading());
    EXPECT_FALSE(model->PrintCommand()->CanExecute());
}

TEST_F(PrintDialogViewModelTest, AnUnreachablePrinterBlocksPrintingUntilARefreshFindsItsPaper)
{
    // The second field is the paper; without it the printer counts as unreachable.
    m_backend->Change(QStringLiteral("Home"), {{}, std::nullopt});
    const auto model = Loaded();
    EXPECT_EQ(model->Problem(), QStringLiteral("The printer \"Home\" cannot be reached."));
    EXPECT_FALSE(model->PrintCommand()->CanExecute());
    EXPECT_TRUE(model->PreviewImage().isNull());
    EXPECT_FALSE(model->IsLoading());

    m_backend->Change(QStringLiteral("Home"), {});
    model->SetCopies(2);
    Settle(*model);

    EXPECT_FALSE(model->HasProblem());
    EXPECT_TRUE(model->PrintCommand()->CanExecute());
    EXPECT_FALSE(model->PreviewImage().isNull());
}

// A print system that fails while the paper is read must not leave the dialog loading for ever.
TEST_F(PrintDialogViewModelTest, ABackendFailureEndsTheLoadingAndShowsTheProblem)
{
    FakePrinterBackend::Printer failing;
    // With PaperThrows the backend throws instead of reporting no paper; the model must show the
    // same message as for an unreachable printer and stop loading all the same.
    failing.PaperThrows = true;
    m_backend->Change(QStringLiteral("Home"), failing);
    const auto model = Loaded();

    EXPECT_FALSE(model->IsLoading());
    EXPECT_EQ(model->Problem(), QStringLiteral("The printer \"Home\" cannot be reached."));
    EXPECT_FALSE(model->PrintCommand()->CanExecute());

    model->SetSelectedPrinter(QStringLiteral("Office"));
    Settle(*model);
    EXPECT_FALSE(model->HasProblem());
    EXPECT_FALSE(model->IsLoading());
}

TEST_F(PrintDialogViewModelTest, TheCurrentPageIsClampedToTheDocument)
{
    // given is the 1-based current page of a 10-page document and expected the 0-based result: 12
    // is clamped to 10 and gives 9, 0 is raised to 1 and gives 0, and 4 gives 3.
    for (const auto &[given, expected] : std::vector<std::pair<int, int>> {{12, 9}, {0, 0}, {4, 3}}) {
        SCOPED_TRACE(given);
        const auto model = Make(10, given);
        model->SetPagesIndex(1);
        EXPECT_EQ(model->Pages(), std::vector<int>({expected}));
    }
}

TEST_F(PrintDialogViewModelTest, TheSummaryCountsPagesCopiesAndSheets)
{
    struct Case {
        const char *Name;
        std::optional<double> Copies;
        int Duplex;
        const char *Expected;
    };
    // Sheets are counted for one copy and then multiplied: 5 pages two-sided need 3 sheets, so 2
    // copies need 6, not the 5 that 10 printed sides would fill. Duplex 1 and 2 are both
    // two-sided.
    const Case cases[] = {
        {"TwoCopiesTwoSided", 2, 1, "5 pages · 2 copies · 6 sheets of paper"},
        {"TwoCopiesOneSided", 2, 0, "5 pages · 2 copies · 10 sheets of paper"},
        {"ClearedCountsOne", std::nullopt, 0, "5 pages · 1 copy · 5 sheets of paper"},
        {"FractionTruncated", 2.7, 2, "5 pages · 2 copies · 6 sheets of paper"},
        {"TooManyClamped", 5000, 0, "5 pages · 999 copies · 4995 sheets of paper"},
    };
    // One model serves all the cases, so each sets both copies and duplex to keep the case before
    // from leaking in. It is not loaded, since the summary needs no paper.
    const auto model = Make(5);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        model->SetCopies(c.Copies);
        model->SetDuplexIndex(c.Duplex);
        EXPECT_EQ(model->SummaryText(), QString::fromUtf8(c.Expected));
    }
    model->SetPagesIndex(2);
    // Page 9 lies outside the 5 pages, so nothing is selected; the 999 copies remain from the last
    // case.
    model->SetRangeText(QStringLiteral("9"));
    EXPECT_EQ(model->SummaryText(), QStringLiteral("0 pages · 999 copies · 0 sheets of paper"));
    EXPECT_EQ(model->PreviewText(), QString());
}

TEST_F(PrintDialogViewModelTest, ARangeIsPreviewedSheetBySheet)
{
    const auto model = Loaded(10);
    model->SetPagesIndex(2);
    EXPECT_TRUE(model->IsRange());
    EXPECT_TRUE(model->Pages().empty());
    EXPECT_FALSE(model->PrintCommand()->CanExecute());

    model->SetRangeText(QStringLiteral("3-5"));
    Settle(*model);
    EXPECT_EQ(model->Pages(), std::vector<int>({2, 3, 4}));
    EXPECT_EQ(model->PreviewText(), QStringLiteral("Sheet 1 of 3 · page 3"));
    EXPECT_FALSE(model->PreviousPageCommand()->CanExecute());

    model->NextPageCommand()->Execute();
    Settle(*model);
    EXPECT_EQ(model->PreviewText(), QStringLiteral("Sheet 2 of 3 · page 4"));
    EXPECT_EQ(m_renderer.Calls.back().Page, 3);
    model->NextPageCommand()->Execute();
    Settle(*model);
    EXPECT_EQ(model->PreviewText(), QStringLiteral("Sheet 3 of 3 · page 5"));
    EXPECT_FALSE(model->NextPageCommand()->CanExecute());
    EXPECT_TRUE(model->PreviousPageCommand()->CanExecute());

    // A new range starts the preview over without reading the paper again.
    const int reads = m_backend->PaperReads();
    // The preview stood on its third sheet, a position that a range of two pages does not have, so
    // it must go back to 0.
    model->SetRangeText(QStringLiteral("1, 7"));
    Settle(*model);
    EXPECT_EQ(model->PreviewPosition(), 0);
    EXPECT_EQ(model->PreviewText(), QStringLiteral("Sheet 1 of 2 · page 1"));
    EXPECT_EQ(m_renderer.Calls.back().Page, 0);
    EXPECT_EQ(m_backend->PaperReads(), reads);
}

TEST_F(PrintDialogViewModelTest, AScaleChangeOnlyRendersThePreviewAgain)
{
    const auto model = Loaded();
    const int reads = m_backend->PaperReads();
    const size_t renders = m_renderer.Calls.size();

    // Index 1 is actual size. The scale does not affect the paper, so one more render is expected
    // and no backend read.
    model->SetScaleIndex(1);
    Settle(*model);

    EXPECT_EQ(m_backend->PaperReads(), reads);
    EXPECT_EQ(m_renderer.Calls.size(), renders + 1);
    // At actual size the A4 page overflows the printable area: 4958 x 7017 at (-99, -101).
    const double l = std::min(400.0 / 4960, 520.0 / 7016);
    // At 600 dpi a point is 600 / 72 dots, so 595 x 842 points become 4958 x 7017 dots. Centring
    // gives (4760 - 4958) / 2 = -99 and (6814 - 7017) / 2 = -101.5, cut to -101. Adding the
    // printable area's offset leaves 1 dot on the left and 0 at the top.
    EXPECT_DOUBLE_EQ(model->ImageLeft(), (-99 + 100) * l);
    EXPECT_DOUBLE_EQ(model->ImageTop(), (-101 + 101) * l);
}

TEST_F(PrintDialogViewModelTest, SettingChangesAreWrittenIntoThePrintersSettings)
{
    const auto model = Loaded();
    // The five changes follow one another without settling, so a refresh may start while an
    // earlier one still runs.
    model->SetCopies(3);
    model->SetOrientationIndex(2);
    model->SetColorIndex(1);
    model->SetDuplexIndex(1);
    model->SetCollate(false);
    Settle(*model);

    // The refreshes overlap on the pool; the latest one's settings are kept.
    const auto applied = model->Settings();
    ASSERT_TRUE(applied.has_value());
    EXPECT_EQ(applied->Copies, 3);
    EXPECT_EQ(applied->PaperOrientation, QPageLayout::Landscape);
    EXPECT_FALSE(applied->Color);
    EXPECT_EQ(applied->Duplex, lumivelle::printing::PrintDuplex::LongEdge);
    EXPECT_FALSE(applied->Collate);
}

TEST_F(PrintDialogViewModelTest, BlackAndWhiteShowsThePreviewInGrey)
{
    const auto model = Loaded();
    EXPECT_EQ(model->PreviewImage().pixel(3, 3), qRgb(255, 0, 0));

    // Red becomes 255 x 0.299, about 76, in all three channels; 0x4c in the byte check below is
    // the same value.
    model->SetColorIndex(1);
    Settle(*model);

    EXPECT_EQ(model->PreviewImage().pixel(3, 3), qRgb(76, 76, 76));
    // White stays white; a trailing partial pixel is left alone.
    const QByteArray grey = PrintDialogViewModel::Grayscale(QByteArray("\xff\xff\xff\x80\x00\x00\xff\xff\x10\x20", 10));
    // Bytes are blue, green, red, alpha, and alpha is kept: the first pixel still has 0x80. The
    // explicit length of 10 is needed because the data holds zero bytes, and it leaves 2 bytes
    // after two whole pixels.
    EXPECT_EQ(grey, QByteArray("\xff\xff\xff\x80\x4c\x4c\x4c\xff\x10\x20", 10));
}

TEST_F(PrintDialogViewModelTest, APageThatCannotBeRenderedBlocksPrintingUntilTheNextRefresh)
{
    m_renderer.Failing = {1};
    const auto model = Loaded();
    model->NextPageCommand()->Execute();
    Settle(*model);

    EXPECT_EQ(model->Problem(), QStringLiteral("The file is not a valid PDF or is damaged."));
    EXPECT_TRUE(model->PreviewImage().isNull());
    EXPECT_FALSE(model->PrintCommand()->CanExecute());
    EXPECT_FALSE(model->IsLoading());

    model->PreviousPageCommand()->Execute(); // moving through the preview does not clear it
    Settle(*model);
    EXPECT_TRUE(model->HasProblem());

    // The preview is back on the first page, which does render, so the refresh ends without a new
    // problem.
    model->SetCopies(2);
    Settle(*model);
    EXPECT_FALSE(model->HasProblem());
    EXPECT_TRUE(model->PrintCommand()->CanExecute());
}

TEST_F(PrintDialogViewModelTest, PrintMakesTheJobAndCancelMakesNone)
{
    const auto model = Loaded(5, 4);
    model->SetPagesIndex(1);
    model->SetScaleIndex(1);
    model->SetCopies(2);
    Settle(*model);
    const SignalCounter closes(model.get(), &PrintDialogViewModel::closeRequested);

    // With a real printer no file has to be chosen, so the result is there when Execute returns
    // and needs no settling.
    model->PrintCommand()->Execute();

    EXPECT_EQ(closes.count(), 1);
    ASSERT_TRUE(model->Result().has_value());
    EXPECT_EQ(model->Result()->Printer, QStringLiteral("Home"));
    EXPECT_EQ(model->Result()->Pages, std::vector<int>({3}));
    EXPECT_EQ(model->Result()->Scale, PrintScale::ActualSize);
    ASSERT_TRUE(model->Result()->Settings.has_value());
    EXPECT_EQ(model->Result()->Settings->Copies, 2);

    const auto other = Loaded();
    const SignalCounter otherCloses(other.get(), &PrintDialogViewModel::closeRequested);
    other->CancelCommand()->Execute();
    EXPECT_EQ(otherCloses.count(), 1);
    EXPECT_FALSE(other->Result().has_value());
}

TEST_F(PrintDialogViewModelTest, APrinterWithoutDefaultsPrintsWithItsOwnSettings)
{
    // The first field is the printer's default settings, the second its paper: the printer is
    // reachable but has no defaults to start from. The model must then pass on no settings rather
    // than make some up.
    m_backend->Change(QStringLiteral("Home"), {std::nullopt, FakePrinterBackend::A4At600Dpi()});
    const auto model = Loaded();

    EXPECT_FALSE(model->HasProblem());
    EXPECT_FALSE(m_backend->LastPaperSettings().has_value());
    model->PrintCommand()->Execute();
    ASSERT_TRUE(model->Result().has_value());
    EXPECT_FALSE(model->Result()->Settings.has_value());
}

TEST_F(PrintDialogViewModelTest, ReleaseFreesThePreview)
{
    const auto model = Loaded();
    ASSERT_FALSE(model->PreviewImage().isNull());
    // Created after loading, so that it counts only the signal sent by release.
    const SignalCounter changes(model.get(), &PrintDialogViewModel::PreviewImageChanged);

    model->release();

    EXPECT_TRUE(model->PreviewImage().isNull());
    EXPECT_EQ(changes.count(), 1);
}

} // namespace
