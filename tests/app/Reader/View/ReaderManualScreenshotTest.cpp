// The reader page over a real manual opened by a real worker process, for a person to look at: at fit
// width and at 200 %, in the light, dark and high-contrast themes, with text selected by a drag, marks in the accent's
// own blue and the canvas menu opened by a right press on one of them, which selects it, so that its
// frame shows against it. The 2x run of the screenshot tests shows whether the text is sharp on a
// high-density screen.

#include "app/Marks/MarksController.h"
#include "app/Reader/MarkStyle.h"
#include "app/Reader/Marks/MarkTool.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "tests/app/Reader/View/ReaderViewFixture.h"
#include "tests/support/RunUntil.h"
#include "tests/support/WorkerTestFiles.h"

#include <QQuickWindow>
#include <QTest>

using lumivelle::reader::MarkTool;
using lumivelle::reader::PdfPageViewModel;
using lumivelle::reader::PdfTabViewModel;
using quorin::core::settings::ThemePreference;
using namespace vellix::testing;

namespace {

// The manual's first page is a US Letter page, 612 points wide.
constexpr double pageWidthPoints = 612;

class ReaderManualScreenshotTest : public ReaderViewFixture
{
protected:
    ReaderManualScreenshotTest()
        : ReaderViewFixture(quorin::pdfengine::worker::PdfWorkerStarters::Process(WorkerProgram()))
    { }

    void SetUp() override
    {
        ReaderViewFixture::SetUp();
        OpenFiles({WorkerRealPdf(m_app.Root, QStringLiteral("bzip2/manual.pdf"))});
        Load();
    }

    [[nodiscard]] PdfTabViewModel *Tab() const { return m_reader->SelectedDocument(); }
    [[nodiscard]] PdfPageViewModel *FirstPage() const { return Tab()->Pages().front(); }

    // A point of the first page given in the page's points from its top-left corner, in the window.
    [[nodiscard]] QPoint AtPoints(double x, double y) const
    {
        const double k = FirstPage()->Width() / pageWidthPoints;
        return Item(QStringLiteral("sheet0"))->mapToScene(QPointF(x * k, y * k)).toPoint();
    }

    // Draws marks on the title: a blue rectangle around the first line and a blue ellipse around the author
    // line, both given in DIP of the page at the current zoom.
    void MarkTheTitle()
    {
        m_reader->Marks()->MarkStyle()->SetColorIndex(3);
        const double k = FirstPage()->Width() / pageWidthPoints;
        ASSERT_TRUE(AwaitInTest(m_reader->Marks()->AddDrawnMarkAsync(
            FirstPage(), MarkTool::Ellipse, {QPointF(170 * k, 270 * k), QPointF(440 * k, 300 * k)})));
        ASSERT_TRUE(AwaitInTest(m_reader->Marks()->AddDrawnMarkAsync(
            FirstPage(), MarkTool::Rectangle, {QPointF(110 * k, 66 * k), QPointF(500 * k, 100 * k)})));
    }

    // Selects the subtitle by dragging across it, as a hand would. The press reaches the worker first (is
    // there a mark under it?), so the pointer keeps moving at the end until the selection shows.
    void SelectTheSubtitle()
    {
        const QPoint from = AtPoints(92, 125);
        const QPoint to = AtPoints(300, 126);
        QTest::mousePress(m_view.Window(), Qt::LeftButton, {}, from);
        constexpr int steps = 8;
        for (int step = 1; step <= steps; ++step) {
            QTest::mouseMove(m_view.Window(), from + (to - from) * step / steps);
            Settle();
        }
        int nudge = 0;
        const bool selected = RunUntil([&] {
            QTest::mouseMove(m_view.Window(), to + QPoint(0, ++nudge % 2));
            Settle();
            return Tab()->HasTextSelection();
        });
        QTest::mouseRelease(m_view.Window(), Qt::LeftButton, {}, to);
        Settle();
        ASSERT_TRUE(selected);
    }

    // Opens the canvas menu with a right press on the filled rectangle, which selects it (its frame shows)
    // and keeps the text selection, and saves the window.
    void Shoot(ThemePreference theme, const QString &name)
    {
        ApplyTheme(theme);
        Settle();
        ASSERT_TRUE(PagesSharp(*Tab())) << name.toStdString();
        QTest::mouseClick(m_view.Window(), Qt::RightButton, {}, AtPoints(300, 90));
        ASSERT_TRUE(RunUntil([this] {
            Settle();
            return m_reader->Marks()->HasSelectedMark() && FirstPage()->Frame().has_value();
        }));
        QObject *menu = m_view.Find(QStringLiteral("canvasMenu"));
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->property("visible").toBool());
        EXPECT_TRUE(Tab()->HasTextSelection()) << "a right press keeps the text selection";
        EXPECT_TRUE(Item(QStringLiteral("ctx.copy"))->isEnabled());
        EXPECT_TRUE(Item(QStringLiteral("ctx.highlight"))->isVisible());
        EXPECT_TRUE(Item(QStringLiteral("ctx.deleteMark"))->isVisible());
        m_view.Screenshot(name);
        QTest::keyClick(m_view.Window(), Qt::Key_Escape);
        Settle();
    }
};

TEST_F(ReaderManualScreenshotTest, ScreenshotsOfAMarkedManualWithASelectionAndTheCanvasMenu)
{
    // The window's density reaches the tab, so that pages render for the screen's pixels.
    EXPECT_DOUBLE_EQ(Tab()->RenderScaling(), m_view.Window()->effectiveDevicePixelRatio());
    ASSERT_TRUE(PagesSharp(*Tab()));
    MarkTheTitle();
    for (const auto &[theme, suffix] : vellix::testing::screenshotThemes) {
        SCOPED_TRACE(suffix);
        Tab()->Fit(lumivelle::reader::FitMode::Width);
        Settle();
        SelectTheSubtitle();
        Shoot(theme, QStringLiteral("reader-manual-fit-width-%1.png").arg(QLatin1String(suffix)));
        Tab()->SetZoom(2);
        Settle();
        SelectTheSubtitle();
        Shoot(theme, QStringLiteral("reader-manual-200-%1.png").arg(QLatin1String(suffix)));
    }
}

} // namespace
