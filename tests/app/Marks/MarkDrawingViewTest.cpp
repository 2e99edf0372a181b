// Drawing and moving marks on the reader page with real pointer events, over a real worker process: the
// live preview while dragging, the new mark selected with its frame after the release, a drag of the
// frame that moves the mark, and screenshots of a page with marks and a selected frame.

#include "app/Marks/MarksController.h"
#include "app/Reader/EditHistory.h"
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
using quorin::pdfengine::PdfMarkKind;
using namespace vellix::testing;

namespace {

class MarkDrawingViewTest : public ReaderViewFixture
{
protected:
    MarkDrawingViewTest()
        : ReaderViewFixture(quorin::pdfengine::worker::PdfWorkerStarters::Process(WorkerProgram()))
    { }

    void SetUp() override
    {
        ReaderViewFixture::SetUp();
        Open({QStringLiteral("marks.pdf")});
        Load();
    }

    // Every change shows the document in a new tab: these are read afresh each time.
    [[nodiscard]] PdfTabViewModel *Tab() const { return m_reader->SelectedDocument(); }
    [[nodiscard]] PdfPageViewModel *FirstPage() const { return Tab()->Pages().front(); }

    // A point of the first page's sheet, in the window.
    [[nodiscard]] QPoint OnSheet(double x, double y) const
    {
        return Item(QStringLiteral("sheet0"))->mapToScene(QPointF(x, y)).toPoint();
    }

    // Waits until the change has been made and the reader shows the new tab with its mark selected.
    [[nodiscard]] bool MarkSelected(int historyCount) const
    {
        return RunUntil([this, historyCount] {
            return !m_reader->IsBusy() && m_reader->SelectedDocument()->History().Count() == historyCount
                && m_reader->Marks()->HasSelectedMark();
        });
    }
};

TEST_F(MarkDrawingViewTest, DraggingWithTheRectangleToolPreviewsTheShapeThenSelectsTheNewMark)
{
    m_reader->Marks()->UseTool(MarkTool::Rectangle);
    Settle();
    Drag(OnSheet(80, 90), OnSheet(230, 190), false);
    QQuickItem *preview = Item(QStringLiteral("drawingPreview"));
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->parentItem(), Item(QStringLiteral("sheet0")));
    QTest::mouseRelease(m_view.Window(), Qt::LeftButton, {}, OnSheet(230, 190));
    Settle();
    EXPECT_FALSE(preview->isVisible());

    ASSERT_TRUE(MarkSelected(2));
    EXPECT_EQ(m_reader->Marks()->SelectedMark()->Kind, PdfMarkKind::Rectangle);
    EXPECT_EQ(m_reader->Marks()->SelectedMark()->Color, m_reader->Marks()->MarkStyle()->Color());
    ASSERT_TRUE(FirstPage()->Frame().has_value());
    const lumivelle::reader::MarkFrame frame = *FirstPage()->Frame();
    EXPECT_NEAR(frame.Left, 80, 1.5);
    EXPECT_NEAR(frame.Top, 90, 1.5);
    EXPECT_NEAR(frame.Width, 150, 2);
    EXPECT_NEAR(frame.Height, 100, 2);
    Settle();
    EXPECT_TRUE(Item(QStringLiteral("frameLayer"))->isVisible());

    // Escape clears the selection, then goes back to the select tool; Delete removes the selected mark.
    QTest::keyClick(m_view.Window(), Qt::Key_Escape);
    EXPECT_FALSE(m_reader->Marks()->HasSelectedMark());
    EXPECT_EQ(m_reader->Marks()->Tool(), MarkTool::Rectangle);
    QTest::keyClick(m_view.Window(), Qt::Key_Escape);
    EXPECT_EQ(m_reader->Marks()->Tool(), MarkTool::Select);
    QTest::mouseClick(m_view.Window(), Qt::LeftButton, {}, OnSheet(81, 140));
    ASSERT_TRUE(RunUntil([this] { return m_reader->Marks()->HasSelectedMark(); }));
    QTest::keyClick(m_view.Window(), Qt::Key_Delete);
    ASSERT_TRUE(
        RunUntil([this] { return !m_reader->IsBusy() && m_reader->SelectedDocument()->History().Count() == 3; }));
    EXPECT_FALSE(m_reader->Marks()->HasSelectedMark());
    EXPECT_TRUE(AwaitInTest(m_reader->Marks()->MarksOfAsync(FirstPage())).empty());
}

TEST_F(MarkDrawingViewTest, ASelectedMarkMovesWithADragOfItsFrameAndNotForLessThanTheThreshold)
{
    m_reader->Marks()->UseTool(MarkTool::Ellipse);
    Drag(OnSheet(100, 100), OnSheet(200, 160));
    ASSERT_TRUE(MarkSelected(2));
    m_reader->Marks()->UseTool(MarkTool::Select);
    ASSERT_TRUE(m_reader->Marks()->HasSelectedMark()) << "choosing Select keeps the selection";
    const double left = m_reader->Marks()->SelectedMark()->Left;

    // 5 DIP in all is below the threshold: nothing is saved.
    Drag(OnSheet(150, 130), OnSheet(153, 132));
    EXPECT_EQ(m_reader->SelectedDocument()->History().Count(), 2);

    Drag(OnSheet(150, 130), OnSheet(190, 150));
    ASSERT_TRUE(MarkSelected(3));
    const double k = m_reader->SelectedDocument()->Zoom() * 96 / 72;
    EXPECT_NEAR(m_reader->Marks()->SelectedMark()->Left, left + 40 / k, 1);

    // A right press selects the mark under it, for the page menu.
    m_reader->Marks()->ClearMarkSelection();
    QTest::mouseClick(m_view.Window(), Qt::RightButton, {}, OnSheet(190, 160));
    EXPECT_TRUE(RunUntil([this] { return m_reader->Marks()->HasSelectedMark(); }));
    QTest::keyClick(m_view.Window(), Qt::Key_Escape);
    Settle();
}

// A quick drag is over before the worker has said what lies under its press: the moves and the release
// wait for the answer, so a mark that was not selected still moves, and text is still selected.
TEST_F(MarkDrawingViewTest, AQuickDragMovesAnUnselectedMarkAndSelectsText)
{
    const double k = Tab()->Zoom() * 96 / 72; // points to DIP
    ASSERT_TRUE(AwaitInTest(m_reader->Marks()->AddDrawnMarkAsync(
        FirstPage(), MarkTool::Rectangle, {QPointF(300 * k, 200 * k), QPointF(420 * k, 280 * k)})));
    m_reader->Marks()->ClearMarkSelection();
    Settle();
    const double left = AwaitInTest(m_reader->Marks()->MarksOfAsync(FirstPage())).front().Left;

    Drag(OnSheet(360 * k, 240 * k), OnSheet(400 * k, 250 * k));
    ASSERT_TRUE(MarkSelected(3));
    EXPECT_NEAR(m_reader->Marks()->SelectedMark()->Left, left + 40, 1);

    // The file's one line, "marks.pdf", starts 72 points from the left with its baseline 72 below the top.
    m_reader->Marks()->ClearMarkSelection();
    Drag(OnSheet(73 * k, 68 * k), OnSheet(250 * k, 68 * k));
    EXPECT_TRUE(RunUntil([this] { return Tab()->SelectedText().trimmed() == QStringLiteral("marks.pdf"); }))
        << Tab()->SelectedText().toStdString();
}

// After a double click the word stays chosen while the held pointer barely moves, and the selection follows
// the pointer once it really moves.
TEST_F(MarkDrawingViewTest, ADoubleClickedWordStaysUntilThePointerReallyMoves)
{
    const double k = Tab()->Zoom() * 96 / 72; // points to DIP
    QQuickWindow *window = m_view.Window();
    const QPoint word = OnSheet(80 * k, 68 * k);
    QTest::mouseClick(window, Qt::LeftButton, {}, word);
    QTest::mousePress(window, Qt::LeftButton, {}, word);
    ASSERT_TRUE(RunUntil([this] { return !Tab()->SelectedText().isEmpty(); }));
    Settle();
    const QString chosen = Tab()->SelectedText();

    QTest::mouseMove(window, word + QPoint(2, 1));
    Settle();
    EXPECT_EQ(Tab()->SelectedText(), chosen);
    QTest::mouseMove(window, OnSheet(250 * k, 68 * k));
    EXPECT_TRUE(RunUntil([&] { return Tab()->SelectedText() != chosen; })) << chosen.toStdString();
    QTest::mouseRelease(window, Qt::LeftButton, {}, OnSheet(250 * k, 68 * k));
    Settle();
}

// A corner handle resizes the selected mark, past the threshold only, keeping the opposite corner; a right
// press on the mark opens the canvas menu with the mark's own entries.
TEST_F(MarkDrawingViewTest, ASelectedRectangleResizesByItsHandleAndItsMenuOffersTheMarksCommands)
{
    m_reader->Marks()->UseTool(MarkTool::Rectangle);
    Drag(OnSheet(100, 100), OnSheet(220, 180));
    ASSERT_TRUE(MarkSelected(2));
    m_reader->Marks()->UseTool(MarkTool::Select);
    const quorin::pdfengine::PdfMark before = *m_reader->Marks()->SelectedMark();
    const lumivelle::reader::MarkFrame frame = *FirstPage()->Frame();
    const QPoint corner = OnSheet(frame.Left + frame.Width, frame.Top + frame.Height);

    Drag(corner, corner + QPoint(3, 2)); // 5 DIP in all: below the threshold
    EXPECT_EQ(m_reader->SelectedDocument()->History().Count(), 2);
    EXPECT_EQ(*FirstPage()->Frame(), frame) << "a drag below the threshold leaves the frame alone";

    Drag(corner, corner + QPoint(40, 30));
    ASSERT_TRUE(MarkSelected(3));
    const quorin::pdfengine::PdfMark &after = *m_reader->Marks()->SelectedMark();
    const double k = m_reader->SelectedDocument()->Zoom() * 96 / 72;
    EXPECT_NEAR(after.Left, before.Left, 0.5);
    EXPECT_NEAR(after.Top, before.Top, 0.5);
    EXPECT_NEAR(after.Right, before.Right + 40 / k, 1);
    EXPECT_NEAR(after.Bottom, before.Bottom - 30 / k, 1); // page space runs upwards
    EXPECT_NEAR(FirstPage()->Frame()->Width, frame.Width + 40, 2);

    m_reader->Marks()->ClearMarkSelection();
    Settle();
    QTest::mouseClick(m_view.Window(), Qt::RightButton, {}, OnSheet(frame.Left + 20, frame.Top + 20));
    ASSERT_TRUE(RunUntil([this] { return m_reader->Marks()->HasSelectedMark(); }));
    Settle();
    QObject *menu = m_view.Find(QStringLiteral("canvasMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->property("visible").toBool());
    const auto shown = [this](const char *name) {
        const QQuickItem *entry = Item(QString::fromLatin1(name));
        return entry != nullptr && entry->isVisible() && entry->height() > 0;
    };
    EXPECT_TRUE(shown("ctx.deleteMark"));
    EXPECT_TRUE(shown("ctx.duplicateMark"));
    EXPECT_FALSE(shown("ctx.editMark")) << "a rectangle has no text to edit";
    EXPECT_FALSE(shown("ctx.highlight")) << "nothing is selected to highlight";
    EXPECT_TRUE(shown("ctx.copy"));
    EXPECT_FALSE(Item(QStringLiteral("ctx.copy"))->isEnabled());
    EXPECT_TRUE(shown("ctx.zoomIn"));

    Press(Item(QStringLiteral("ctx.deleteMark")), Qt::LeftButton);
    ASSERT_TRUE(
        RunUntil([this] { return !m_reader->IsBusy() && m_reader->SelectedDocument()->History().Count() == 4; }));
    EXPECT_FALSE(menu->property("visible").toBool());
    EXPECT_TRUE(AwaitInTest(m_reader->Marks()->MarksOfAsync(FirstPage())).empty());
}

// Where the right press lands decides the canvas menu's groups: the mark's entries only on a mark (a mark
// selected before loses its selection elsewhere), Copy and Highlight only with a text selection, which a
// right press keeps; the page entries always.
TEST_F(MarkDrawingViewTest, TheCanvasMenuShowsTheGroupsOfWhatIsUnderTheRightPress)
{
    enum class Spot { Mark, Text, Empty };
    struct MenuCase {
        const char *Name;
        Spot Where;
        bool TextSelected;
        bool MarkSelectedBefore;
        bool MarkEntries;
    };
    const MenuCase cases[] = {
        {"OnAMark", Spot::Mark, false, false, true},
        {"OnAMarkWithATextSelection", Spot::Mark, true, false, true},
        {"OnText", Spot::Text, false, false, false},
        {"OnTextWithATextSelection", Spot::Text, true, false, false},
        {"OnTextAfterAMarkWasSelected", Spot::Text, false, true, false},
        {"OnEmptyPageArea", Spot::Empty, false, false, false},
        {"OnEmptyPageAreaWithATextSelection", Spot::Empty, true, false, false},
        {"OnEmptyPageAreaAfterAMarkWasSelected", Spot::Empty, false, true, false},
    };
    // In points: the file's one line of text starts 72 from the left and its baseline lies 72 below the top.
    const double k = Tab()->Zoom() * 96 / 72;
    ASSERT_TRUE(AwaitInTest(m_reader->Marks()->AddDrawnMarkAsync(
        FirstPage(), MarkTool::Rectangle, {QPointF(300 * k, 200 * k), QPointF(420 * k, 280 * k)})));
    const auto spot = [this, k](Spot where) {
        switch (where) {
        case Spot::Mark:
            return OnSheet(360 * k, 240 * k);
        case Spot::Text:
            return OnSheet(80 * k, 68 * k);
        case Spot::Empty:
            break;
        }
        return OnSheet(150 * k, 250 * k);
    };
    const auto shown = [this](const char *name) {
        const QQuickItem *entry = Item(QString::fromLatin1(name));
        return entry != nullptr && entry->isVisible() && entry->height() > 0;
    };
    for (const MenuCase &c : cases) {
        SCOPED_TRACE(c.Name);
        m_reader->Marks()->ClearMarkSelection();
        Tab()->clearSelection();
        if (c.TextSelected) {
            Tab()->beginSelection(FirstPage(), 80 * k, 68 * k, 3); // three presses: the whole line
            ASSERT_TRUE(RunUntil([this] { return Tab()->HasTextSelection(); }));
        }
        if (c.MarkSelectedBefore) {
            ASSERT_TRUE(AwaitInTest(m_reader->Marks()->SelectMarkAtAsync(FirstPage(), 360 * k, 240 * k)));
        }
        Settle();

        QTest::mouseClick(m_view.Window(), Qt::RightButton, {}, spot(c.Where));
        // The menu is built when it first opens.
        QObject *menu = nullptr;
        ASSERT_TRUE(RunUntil([&] {
            Settle();
            menu = m_view.Find(QStringLiteral("canvasMenu"));
            return menu != nullptr && menu->property("visible").toBool()
                && m_reader->Marks()->HasSelectedMark() == c.MarkEntries;
        }));
        EXPECT_EQ(shown("ctx.duplicateMark"), c.MarkEntries);
        EXPECT_EQ(shown("ctx.deleteMark"), c.MarkEntries);
        EXPECT_FALSE(shown("ctx.editMark")) << "a rectangle has no text to edit";
        EXPECT_TRUE(shown("ctx.copy"));
        EXPECT_EQ(Item(QStringLiteral("ctx.copy"))->isEnabled(), c.TextSelected);
        EXPECT_EQ(shown("ctx.highlight"), c.TextSelected);
        EXPECT_EQ(Tab()->HasTextSelection(), c.TextSelected) << "a right press keeps the text selection";
        EXPECT_TRUE(shown("ctx.selectPage"));
        EXPECT_TRUE(shown("ctx.duplicatePages"));
        EXPECT_TRUE(shown("ctx.deletePages"));
        EXPECT_TRUE(shown("ctx.zoomIn"));
        EXPECT_EQ(shown("ctx.markGroupEnd"), c.MarkEntries) << "a line divides the mark's entries from the rest";
        EXPECT_TRUE(shown("ctx.viewGroup"));
        QTest::keyClick(m_view.Window(), Qt::Key_Escape);
        Settle();
        ASSERT_FALSE(menu->property("visible").toBool());
    }
}

// A change puts a new tab with new pages in the old one's place: the thumbnail list asks for the new
// pages' thumbnails and shows the mark in the first page's picture.
TEST_F(MarkDrawingViewTest, TheThumbnailIsRedrawnWithANewMark)
{
    const auto thumbnail = [this] {
        QQuickItem *image = Item(QStringLiteral("thumbImage"));
        const QRectF area = image->mapRectToScene(image->boundingRect());
        const qreal ratio = m_view.Window()->effectiveDevicePixelRatio();
        return m_view.Window()->grabWindow().copy(QRectF(area.topLeft() * ratio, area.size() * ratio).toRect());
    };
    ASSERT_TRUE(RunUntil([this] {
        Settle();
        return FirstPage()->HasThumbnail();
    }));
    const QImage before = thumbnail();

    m_reader->Marks()->MarkStyle()->SetFilled(true);
    m_reader->Marks()->UseTool(MarkTool::Rectangle);
    Drag(OnSheet(60, 60), OnSheet(400, 300));
    ASSERT_TRUE(MarkSelected(2));
    ASSERT_TRUE(RunUntil([this] {
        Settle();
        return FirstPage()->HasThumbnail();
    })) << "the new page's thumbnail was never asked for";
    EXPECT_NE(thumbnail(), before);
}

TEST_F(MarkDrawingViewTest, ScreenshotsOfAPageWithMarksAndASelectedFrame)
{
    ASSERT_TRUE(AwaitInTest(m_reader->Marks()->AddDrawnMarkAsync(
        FirstPage(), MarkTool::Pen, {QPointF(60, 300), QPointF(90, 280), QPointF(120, 310), QPointF(150, 285)})));
    // New marks in another colour, filled; the pen stroke keeps its own.
    m_reader->Marks()->ClearMarkSelection();
    m_reader->Marks()->MarkStyle()->SetFilled(true);
    m_reader->Marks()->MarkStyle()->SetColorIndex(3);
    ASSERT_TRUE(AwaitInTest(
        m_reader->Marks()->AddDrawnMarkAsync(FirstPage(), MarkTool::Arrow, {QPointF(260, 320), QPointF(420, 260)})));
    ASSERT_TRUE(AwaitInTest(
        m_reader->Marks()->AddDrawnMarkAsync(FirstPage(), MarkTool::Rectangle, {QPointF(80, 120), QPointF(300, 220)})));
    ASSERT_TRUE(m_reader->Marks()->HasSelectedMark());
    // The rectangle stays selected while an ellipse is being drawn, so that both show.
    m_reader->Marks()->UseTool(MarkTool::Ellipse);
    ASSERT_FALSE(m_reader->Marks()->HasSelectedMark());
    ASSERT_TRUE(AwaitInTest(m_reader->Marks()->SelectMarkAtAsync(FirstPage(), 150, 170)));

    for (const auto &[theme, suffix] : vellix::testing::screenshotThemes) {
        SCOPED_TRACE(suffix);
        ApplyTheme(theme);
        Settle();
        ASSERT_TRUE(RunUntil([this] { return FirstPage()->HasImage(); }));
        Drag(OnSheet(330, 400), OnSheet(460, 470), false);
        EXPECT_TRUE(Item(QStringLiteral("drawingPreview"))->isVisible());
        m_view.Screenshot(QStringLiteral("reader-marks-%1.png").arg(QLatin1String(suffix)));
        QTest::keyClick(m_view.Window(), Qt::Key_Escape);
        QTest::mouseRelease(m_view.Window(), Qt::LeftButton, {}, OnSheet(460, 470));
        Settle();
    }
    EXPECT_FALSE(Item(QStringLiteral("drawingPreview"))->isVisible()) << "Escape ends the drawing";
}

} // namespace
