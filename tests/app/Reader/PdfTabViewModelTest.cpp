/*
 * Checks page layout, zoom, rotation, scrolling, status texts and coordinate mapping of a reader
 * tab against a scripted worker. A test describes a FakeDocument, opens it through the fake client
 * and then drives the tab as a view would, reporting viewport sizes and scroll positions. Results
 * come back through getters and through ScrollRequested, whose latest offset the fixture keeps for
 * comparison. Layout lengths are in DIP at 96 per inch while page sizes are in points at 72, so a
 * 612 x 792 page measures 816 x 1056 at zoom 1.
 */
#include "app/Reader/PdfTabViewModel.h"

#include "app/Reader/EditHistory.h"
#include "app/Reader/PdfPageViewModel.h"
#include "engine/PdfException.h"
#include "engine/marks/PdfMark.h"
#include "tests/app/Reader/ReaderTabs.h"
#include "tests/app/kit/AppFixturePdfs.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/SignalCounter.h"
#include "ui/shell/ObjectRefListModel.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using lumivelle::reader::EditHistory;
using lumivelle::reader::FitMode;
using lumivelle::reader::MarkFrame;
using lumivelle::reader::PdfPageViewModel;
using lumivelle::reader::PdfTabViewModel;
using quorin::pdfengine::PdfMark;
using quorin::pdfengine::PdfMarkKind;
using quorin::pdfengine::PdfPageGeometry;
using quorin::pdfengine::PdfPageSize;
using namespace vellix::testing;

namespace {

const QString path = QStringLiteral("/docs/manual.pdf");

// Tabs are locals of the tests, so they are destroyed before the fixture whose m_scroll their
// signal handler writes to.
class PdfTabViewModelTest : public ::testing::Test
{
protected:
    void SetUp() override { LoadApplicationStrings(); }

    // The handler is connected once the tab is open, so m_scroll holds only offsets requested by
    // later calls. Tabs opened in one test share the client, m_errors and m_scroll.
    std::unique_ptr<PdfTabViewModel> Open(FakeDocument script)
    {
        auto tab = OpenFakeTab(*m_client, path, std::move(script), &m_errors);
        QObject::connect(tab.get(), &PdfTabViewModel::ScrollRequested, [this](double offset) { m_scroll = offset; });
        return tab;
    }

    std::shared_ptr<FakePdfWorkerClient> m_client = FakePdfWorkerClient::Create();
    QStringList m_errors;
    // Starts at -1, which no test expects, so a scroll request that never came shows up as a
    // mismatch.
    double m_scroll = -1;
};

// A script of pages of the given sizes.
FakeDocument Pages(std::initializer_list<PdfPageSize> sizes)
{
    // The page count comes from the list itself, which keeps the index below within Pages.
    FakeDocument script = FakeDocument::WithPages(static_cast<int>(sizes.size()));
    int i = 0;
    for (const PdfPageSize size : sizes) {
        script.Pages[static_cast<std::size_t>(i++)].Size = size;
    }
    return script;
}

// The first top is 18 and the next follows after the page height and a gap of 14: 18 + 1056 + 14 =
// 1088. The extent closes with another 18, so 18 + 2 * 1070 + 18 = 2176, and its width is 816 +
// 48. Width mode still has zoom 1 because no viewport was set.
TEST_F(PdfTabViewModelTest, LaysOutEveryPageAtZoomOneInFitWidthMode)
{
    const auto tab = Open(FakeDocument::WithPages(2));

    EXPECT_EQ(tab->Zoom(), 1);
    EXPECT_EQ(tab->FitMode(), FitMode::Width);
    EXPECT_EQ(tab->Pages()[0]->Width(), 816);
    EXPECT_EQ(tab->Pages()[1]->Height(), 1056);
    EXPECT_EQ(tab->OffsetOf(0), 18);
    EXPECT_EQ(tab->OffsetOf(1), 1088);
    EXPECT_EQ(tab->ExtentHeight(), 2176);
    EXPECT_EQ(tab->ExtentWidth(), 864);
    EXPECT_EQ(tab->DisplayedPages()->Count(), 2);
    EXPECT_EQ(tab->Path(), path);
    EXPECT_EQ(tab->History().Original(), path);
}

TEST_F(PdfTabViewModelTest, AFittedTabFollowsTheViewportAndKeepsThePlaceInThePage)
{
    const auto tab = Open(FakeDocument::WithPages(3));
    // Fitting the width keeps 50 DIP free, so 1000 - 50 = 950 is divided by the unzoomed page
    // width of 816.
    tab->SetViewport(1000, 700);
    EXPECT_NEAR(tab->Zoom(), 950.0 / 816, 1e-12);

    // Half way down the second page.
    tab->OnScrolled(tab->OffsetOf(1) + tab->Pages()[1]->Height() / 2);
    ASSERT_EQ(tab->CurrentPage(), 2);
    const SignalCounter zoom(tab.get(), &PdfTabViewModel::ZoomChanged);
    // A change of less than one DIP in both directions must not refit the pages.
    tab->SetViewport(1000.4, 700.3);
    EXPECT_EQ(zoom.count(), 0);

    tab->SetViewport(1201, 700);
    EXPECT_EQ(zoom.count(), 1);
    EXPECT_NEAR(tab->Zoom(), 1151.0 / 816, 1e-12);
    // The refit changes the page heights, so the old offset would show another place. The tab has
    // to ask for the offset that again lies half way down page two, and to hold the same value
    // itself.
    EXPECT_NEAR(m_scroll, tab->OffsetOf(1) + tab->Pages()[1]->Height() / 2, 1e-9);
    EXPECT_EQ(tab->ScrollOffset(), m_scroll);
}

// Page mode takes the smaller of the two ratios, with 50 DIP kept free across and 36 down. In a
// 1000 x 800 viewport a portrait page gets min(950 / 816, 764 / 1056), so the height decides; a
// landscape page gets min(950 / 1056, 764 / 816), so the width decides.
TEST_F(PdfTabViewModelTest, FitsWidthAndPageForPortraitAndLandscapePages)
{
    struct Case {
        const char *Name;
        PdfPageSize Size;
        FitMode Mode;
        double Zoom;
        double PageWidth; // DIP after the fit
    };
    const Case cases[] {
        {"PortraitWidth", {612, 792}, FitMode::Width, 950.0 / 816, 950},
        {"LandscapeWidth", {792, 612}, FitMode::Width, 950.0 / 1056, 950},
        {"PortraitPage", {612, 792}, FitMode::Page, 764.0 / 1056, 590},
        {"LandscapePage", {792, 612}, FitMode::Page, 950.0 / 1056, 950},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const auto tab = Open(Pages({c.Size, c.Size}));
        tab->SetViewport(1000, 800);
        tab->Fit(c.Mode);
        EXPECT_EQ(tab->FitMode(), c.Mode);
        EXPECT_NEAR(tab->Zoom(), c.Zoom, 1e-12);
        // Page widths are whole DIP: 816 * 764 / 1056 is 590.4 and is laid out as 590.
        EXPECT_EQ(tab->Pages()[0]->Width(), c.PageWidth);
        // Only page mode limits the height; 1e9 makes the check pass in width mode, where a page
        // may be taller than the viewport.
        EXPECT_LE(tab->Pages()[0]->Height(), c.Mode == FitMode::Page ? 800 - 36 : 1e9);
    }
}

TEST_F(PdfTabViewModelTest, ZoomStepsLeaveFitModeAndStopAtTheEnds)
{
    const auto tab = Open(FakeDocument::WithPages(1));
    // 0.996 is close enough to 100% to count as that step, so zooming in goes on to 110% and not
    // to a barely visible change to 100%.
    tab->SetZoom(0.996);
    tab->ZoomIn();
    EXPECT_DOUBLE_EQ(tab->Zoom(), 1.1);
    EXPECT_EQ(tab->FitMode(), FitMode::None);
    EXPECT_EQ(tab->ZoomText(), QStringLiteral("110%"));

    // Zoom is held between 0.1 and 8, both when it is set directly and when it is stepped.
    tab->SetZoom(30);
    EXPECT_EQ(tab->Zoom(), 8);
    tab->ZoomIn();
    EXPECT_EQ(tab->Zoom(), 8);
    tab->SetZoom(0.01);
    tab->ZoomOut();
    EXPECT_EQ(tab->Zoom(), 0.1);
    tab->SetZoom(0.33);
    EXPECT_EQ(tab->ZoomText(), QStringLiteral("33%"));
}

TEST_F(PdfTabViewModelTest, WheelZoomKeepsThePointUnderThePointer)
{
    const auto tab = Open(FakeDocument::WithPages(5));
    tab->SetViewport(900, 600);
    // Setting a zoom ends the width fit, which would otherwise give (900 - 50) / 816, and makes
    // the tops in the comment below hold.
    tab->SetZoom(1);
    const double pointer = 100;
    tab->OnScrolled(3000);
    const double before = 3000 + pointer;
    const int page = 2; // 3100 lies in the third page (tops 18, 1088, 2158, 3228)
    // The place is kept as a share of the page height, here (3100 - 2158) / 1056 or about 0.89,
    // since the same share must lie under the pointer after the zoom.
    const double fraction = (before - tab->OffsetOf(page)) / tab->Pages()[page]->Height();

    tab->ZoomAt(true, pointer);
    EXPECT_DOUBLE_EQ(tab->Zoom(), 1.1);
    EXPECT_EQ(tab->FitMode(), FitMode::None);
    EXPECT_NEAR(m_scroll + pointer, tab->OffsetOf(page) + fraction * tab->Pages()[page]->Height(), 1e-9);
}

TEST_F(PdfTabViewModelTest, RotationTurnsTheLayoutBackAndForth)
{
    const auto tab = Open(Pages({{612, 792}, {792, 612}}));
    tab->SetZoom(1);
    tab->GoToPage(2);
    // Quarter turns wrap within 0 to 3: 0 - 1 gives 3, and 3 + 5 = 8 gives 0 again.
    tab->Rotate(-1);
    EXPECT_EQ(tab->Rotation(), 3);
    EXPECT_EQ(tab->Pages()[0]->Width(), 1056);
    EXPECT_EQ(tab->Pages()[0]->Height(), 816);
    EXPECT_EQ(tab->Pages()[1]->Width(), 816);
    // The layout is rebuilt with the turned heights, and the current page is brought back to the
    // top of the viewport.
    EXPECT_EQ(m_scroll, tab->OffsetOf(1));
    tab->Rotate(5);
    EXPECT_EQ(tab->Rotation(), 0);
    EXPECT_EQ(tab->Pages()[0]->Width(), 816);
}

// A top exactly on the line counts as reached: 888 + 200 = 1088 makes page two current, while 887
// + 200 = 1087 leaves page one.
TEST_F(PdfTabViewModelTest, TheCurrentPageIsTheLastWhoseTopLiesAboveAProbeLine)
{
    const auto tab = Open(FakeDocument::WithPages(4));
    tab->SetViewport(800, 900);
    tab->SetZoom(1);
    const SignalCounter status(tab.get(), &PdfTabViewModel::PageStatusChanged);
    // The probe lies 200 DIP below the viewport top (a third of 900 is more).
    tab->OnScrolled(1088 - 200);
    EXPECT_EQ(tab->CurrentPage(), 2);
    tab->OnScrolled(1088 - 201);
    EXPECT_EQ(tab->CurrentPage(), 1);
    // One signal for each of the two page changes above.
    EXPECT_EQ(status.count(), 2);
    EXPECT_EQ(tab->PageStatus(), QStringLiteral("Page 1 of 4"));

    // Page numbers outside the document are clamped to the first or last page. The requested
    // offset leaves 9 DIP visible above the page, hence 18 - 9 = 9.
    tab->GoToPage(0);
    EXPECT_EQ(tab->CurrentPage(), 1);
    EXPECT_EQ(m_scroll, 9);
    tab->GoToPage(99);
    EXPECT_EQ(tab->CurrentPage(), 4);
    EXPECT_EQ(m_scroll, tab->OffsetOf(3) - 9);

    // The current page follows a restored offset too: 1100 + 200 = 1300 lies between the tops 1088
    // and 2158.
    tab->KeepScroll(1100);
    EXPECT_EQ(tab->CurrentPage(), 2);
    EXPECT_EQ(m_scroll, 1100);
}

TEST_F(PdfTabViewModelTest, SinglePageModeShowsTheCurrentPageAlone)
{
    const auto tab = Open(FakeDocument::WithPages(4));
    tab->GoToPage(3);
    tab->SetSinglePage(true);
    EXPECT_TRUE(tab->IsSinglePage());
    ASSERT_EQ(tab->DisplayedPages()->Count(), 1);
    EXPECT_EQ(tab->DisplayedPages()->ObjectAt(0), tab->Pages()[2]);
    EXPECT_EQ(m_scroll, 0);
    // A page shown alone starts at the top margin whatever its index, instead of below the pages
    // before it.
    EXPECT_EQ(tab->OffsetOf(3), 18);

    // Scrolling must not change the current page here, as the other pages are not laid out; only
    // navigation swaps the page shown.
    tab->OnScrolled(5000);
    EXPECT_EQ(tab->CurrentPage(), 3);
    tab->GoToPage(4);
    EXPECT_EQ(tab->DisplayedPages()->ObjectAt(0), tab->Pages()[3]);

    tab->SetSinglePage(false);
    EXPECT_EQ(tab->DisplayedPages()->Count(), 4);
    // Back in the continuous layout the tab scrolls to the page that was shown alone.
    EXPECT_EQ(m_scroll, tab->OffsetOf(3));
}

TEST_F(PdfTabViewModelTest, ANewTabTakesOverTheViewOfTheTabItReplaces)
{
    const auto old = Open(FakeDocument::WithPages(6));
    old->SetRenderScaling(2);
    old->SetIsPinned(true);
    old->Rotate(1);
    old->SetViewport(700, 500);
    old->SetZoom(1.5);
    old->SetSinglePage(true);

    const auto tab = Open(FakeDocument::WithPages(6));
    // The page is counted from 1, so 5 selects Pages()[4]. It is passed separately and need not be
    // the old tab's current page, which is still 1 here.
    tab->CopyViewFrom(*old, 5);
    EXPECT_EQ(tab->RenderScaling(), 2);
    EXPECT_TRUE(tab->IsPinned());
    EXPECT_EQ(tab->Rotation(), 1);
    EXPECT_EQ(tab->ViewportWidth(), 700);
    EXPECT_EQ(tab->Zoom(), 1.5);
    EXPECT_EQ(tab->FitMode(), FitMode::None);
    EXPECT_TRUE(tab->IsSinglePage());
    EXPECT_EQ(tab->CurrentPage(), 5);
    EXPECT_EQ(tab->DisplayedPages()->ObjectAt(0), tab->Pages()[4]);
}

TEST_F(PdfTabViewModelTest, TheTitleMarksAModifiedDocument)
{
    auto history = std::make_shared<EditHistory>(path);
    m_client->AddDocument(path, FakeDocument::WithPages(1));
    // The tab is built by hand because it needs its own history and a display path that differs
    // from the opened file; the title takes its name from that display path.
    PdfTabViewModel tab(AwaitInTest(m_client->OpenAsync(path)), nullptr, QStringLiteral("/docs/Report.pdf"), history);
    EXPECT_EQ(tab.Title(), QStringLiteral("Report.pdf"));

    const SignalCounter modified(&tab, &PdfTabViewModel::IsModifiedChanged);
    tab.SetIsNew(false);
    EXPECT_EQ(modified.count(), 1);
    // Pushing another file onto the history is what makes the document modified, and the title
    // then gains a bullet.
    history->Push(QStringLiteral("/tmp/copy.pdf"));
    EXPECT_TRUE(tab.IsModified());
    EXPECT_EQ(tab.Title(), QStringLiteral("Report.pdf \u2022"));
}

TEST_F(PdfTabViewModelTest, StatusTextsDescribeThePageTheFileAndItsProtection)
{
    QTemporaryDir dir;
    const QString file = FixturePlainPdf(dir);
    FakeDocument script = Pages({{595.28, 841.89}});
    m_client->AddDocument(file, script);
    // Built without Open, which always uses the fixed path, because the file size is read from a
    // real file on disk.
    const auto tab = std::make_unique<PdfTabViewModel>(AwaitInTest(m_client->OpenAsync(file)), nullptr);
    // Points become millimetres by 25.4 / 72: 595.28 gives 210 and 841.89 gives 297.
    EXPECT_EQ(tab->CurrentPageSizeText(), QStringLiteral("210 \u00D7 297 mm (595 \u00D7 842 pt)"));
    EXPECT_EQ(tab->FileSizeText(), QStringLiteral("1 KB"));
    EXPECT_EQ(tab->SecurityText(), QStringLiteral("Not protected"));
    // The size is looked up again on each call, and a file that is gone gives an empty text, not
    // an error.
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_EQ(tab->FileSizeText(), QString());

    FakeDocument locked = FakeDocument::WithPages(1);
    locked.Info.IsEncrypted = true;
    locked.Info.CanPrint = true;
    const auto protectedTab = Open(locked);
    EXPECT_EQ(protectedTab->SecurityText(),
        QStringLiteral("Password protected \u00B7 printing allowed \u00B7 copying not allowed"));
}

TEST_F(PdfTabViewModelTest, ViewToPdfToViewRoundTripsThroughTheTabForEveryRotationAndZoom)
{
    FakeDocument script = Pages({{792, 612}});
    // The 612 x 792 box is stored turned and away from the origin, so the mapping has to deal with
    // both besides the tab's own rotation.
    script.Pages[0].Geometry = PdfPageGeometry {1, 20, 30, 612, 792};
    const auto tab = Open(script);
    PdfPageViewModel &page = *tab->Pages()[0];
    // The geometry is loaded on demand and must be there before points are mapped.
    AwaitInTest(tab->EnsureGeometryAsync(&page));
    ASSERT_EQ(page.Geometry(), script.Pages[0].Geometry);
    for (int rotation = 0; rotation < 4; ++rotation) {
        for (const double zoom : {0.1, 0.33, 1.0, 1.75, 4.0, 8.0}) {
            tab->SetZoom(zoom);
            for (const QPointF view :
                {QPointF(0, 0), QPointF(page.Width() / 3, page.Height() * 0.9), QPointF(page.Width(), page.Height())}) {
                // Checks that the two mappings undo each other, not where the PDF point lies. The
                // view points depend on the page size, so they are taken anew for each zoom and
                // rotation.
                const auto pdf = tab->ToPdf(page, view.x(), view.y());
                const QPointF back = tab->ToView(page, pdf.X, pdf.Y);
                ASSERT_NEAR(back.x(), view.x(), 1e-9) << rotation << " " << zoom;
                ASSERT_NEAR(back.y(), view.y(), 1e-9) << rotation << " " << zoom;
            }
        }
        tab->Rotate(1);
    }
}

TEST_F(PdfTabViewModelTest, AGeometryThatCannotBeReadMapsAsAPlainBox)
{
    FakeDocument script = FakeDocument::WithPages(1);
    script.Pages[0].Geometry = PdfPageGeometry {2, 5, 5, 612, 792};
    const auto tab = Open(script);
    // The failure is set before the request it should hit. The page then falls back to an
    // unrotated box of its own size, and the user sees no error.
    m_client->FailNext(FakeCall::Geometry, quorin::pdfengine::PdfException::PageNotFound(0));
    AwaitInTest(tab->EnsureGeometryAsync(tab->Pages()[0]));
    EXPECT_EQ(tab->Pages()[0]->Geometry(), PdfPageGeometry::Plain(612, 792));
    EXPECT_TRUE(m_errors.isEmpty());
}

TEST_F(PdfTabViewModelTest, FramesAMarkResizableOnlyForTheKindsTheReaderResizes)
{
    const auto tab = Open(FakeDocument::WithPages(1));
    // Zoom 1.5 makes one point 1.5 * 96 / 72 = 2 DIP. The frame is measured from the top left: x =
    // 72 * 2 = 144, y = (792 - 742) * 2 = 100, width 72 * 2 = 144, height 50 * 2 = 100.
    tab->SetZoom(1.5);
    PdfMark mark;
    mark.Left = 72;
    mark.Bottom = 692;
    mark.Right = 144;
    mark.Top = 742;
    struct Case {
        const char *Name;
        PdfMarkKind Kind;
        bool Foreign;
        bool Resizable;
    };
    const Case cases[] {
        {"TextBox", PdfMarkKind::TextBox, false, true},
        {"Ink", PdfMarkKind::Ink, false, true},
        {"Redact", PdfMarkKind::Redact, false, true},
        {"Highlight", PdfMarkKind::Highlight, false, false},
        {"ForeignRectangle", PdfMarkKind::Rectangle, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        mark.Kind = c.Kind;
        // The mark is reused by all cases, so kind and origin are both set each time.
        mark.Foreign = c.Foreign;
        EXPECT_EQ(tab->FrameOf(*tab->Pages()[0], mark), (MarkFrame {144, 100, 144, 100, c.Resizable}));
    }
}

// With no page to clamp to or measure, navigation, zoom, rotation and fitting must still return
// normally; the first top stays at the margin.
TEST_F(PdfTabViewModelTest, ADocumentWithoutPagesNeverFails)
{
    const auto tab = Open(FakeDocument::WithPages(0));
    tab->SetViewport(800, 600);
    tab->GoToPage(3);
    tab->KeepScroll(40);
    tab->ZoomIn();
    tab->Rotate(1);
    tab->SetSinglePage(true);
    tab->Fit(FitMode::Page);
    EXPECT_EQ(tab->OffsetOf(0), 18);
    EXPECT_EQ(tab->CurrentPageSizeText(), QString());
    EXPECT_EQ(tab->PageCount(), 0);
}

} // namespace
