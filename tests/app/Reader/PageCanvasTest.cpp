/*
 * Drives the page canvas with real keys, wheel and mouse events and checks the view against the
 * tab behind it. Input goes to the window, the canvas passes it on to the tab or scrolls itself,
 * and Settle lets the results arrive before anything is read. The tests cover which pages exist as
 * items, scrolling and zooming, switching or losing the tab, the layers drawn on a page and the
 * context menu. Page numbers of the tab count from one, whereas sheets and page lists count from
 * zero.
 */
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/View/PageColumn.h"
#include "tests/app/Reader/ReaderTabs.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/support/RunUntil.h"
#include "tests/ui/QmlHarness.h"
#include "tests/ui/theming/ThemeFixture.h"
#include "ui/RelayCommand.h"

#include <QQmlPropertyMap>

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using lumivelle::reader::FieldBox;
using lumivelle::reader::MarkFrame;
using lumivelle::reader::PageColumn;
using lumivelle::reader::PageHighlight;
using lumivelle::reader::PdfPageViewModel;
using lumivelle::reader::PdfTabViewModel;
using namespace vellix::testing;

namespace {

const QUrl canvasUrl(QStringLiteral("qrc:/Lumivelle/Reader/PageCanvas.qml"));

// The page canvas over a tab of the fake worker (which renders at once), in an 800 × 600 window.
class PageCanvasTest : public ::testing::Test
{
protected:
    // The command maps are filled before the canvas is loaded, so its bindings find the commands
    // at once. The maps and the canvas receive plain pointers to members of this fixture.
    void SetUp() override
    {
        m_navigation.insert(QStringLiteral("zoomInCommand"), QVariant::fromValue<QObject *>(&m_zoomIn));
        m_navigation.insert(QStringLiteral("fitWidthCommand"), QVariant::fromValue<QObject *>(&m_fitWidth));
        m_reader.insert(QStringLiteral("navigation"), QVariant::fromValue<QObject *>(&m_navigation));
        m_view.Load(canvasUrl,
            {{QStringLiteral("tab"), QVariant::fromValue<QObject *>(m_tab.get())},
                {QStringLiteral("reader"), QVariant::fromValue<QObject *>(&m_reader)},
                {QStringLiteral("implicitWidth"), 800}, {QStringLiteral("implicitHeight"), 600}});
        Settle();
    }

    // Lets the posted scroll requests and the renders arrive, and draws a frame, which lays the page
    // list out for the new position.
    void Settle()
    {
        // One round is not enough: drawing a frame lays out pages for the new position, which can
        // ask for renders that arrive only in the next round.
        for (int i = 0; i < 3; ++i) {
            m_view.Settle();
            (void)m_view.Window()->grabWindow();
        }
    }

    [[nodiscard]] QQuickItem *Canvas() const { return qobject_cast<QQuickItem *>(m_view.Root()); }
    // The root item of the loaded QML is itself the scrolling view, so its contentY is the
    // distance scrolled from the top of the document.
    [[nodiscard]] double ContentY() const { return Canvas()->property("contentY").toDouble(); }
    [[nodiscard]] PageColumn *Column() const
    {
        return qobject_cast<PageColumn *>(m_view.Find(QStringLiteral("PageItems")));
    }
    // Gives null when the page has no item at the moment. The tests rely on this to tell built
    // pages from those let go.
    [[nodiscard]] QQuickItem *Sheet(int index) const
    {
        return qobject_cast<QQuickItem *>(m_view.Find(QStringLiteral("sheet%1").arg(index)));
    }
    [[nodiscard]] PdfPageViewModel *Page(int index) const { return m_tab->Pages()[std::size_t(index)]; }

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(m_view.Window(), key, modifiers);
        Settle();
    }

    // The angle follows Qt's unit of eighths of a degree, so 120 is one notch of a usual wheel. A
    // positive y turns away from the user. The pixel delta is left empty, so the canvas has only
    // the angle to go by.
    void Wheel(QPointF at, QPoint angle, Qt::KeyboardModifiers modifiers = {})
    {
        QWheelEvent event(
            at, m_view.Window()->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        // Delivered directly and synchronously, so the event may live on the stack.
        QCoreApplication::sendEvent(m_view.Window(), &event);
        Settle();
    }

    // The page under a point of the viewport and how far down that page the point lies (0 top, 1 bottom).
    [[nodiscard]] std::pair<int, double> PointAt(double y) const
    {
        const double d = ContentY() + y;
        int index = 0;
        // Stops at the last page that starts at or above the point. A point in the gap below a
        // page still belongs to that page and gives a fraction a little above 1. The first test in
        // the condition keeps the index within the last page.
        while (index + 1 < m_tab->PageCount() && m_tab->OffsetOf(index + 1) <= d) {
            ++index;
        }
        return {index, (d - m_tab->OffsetOf(index)) / Page(index)->Height()};
    }

    // Members are destroyed in reverse order, so the view goes first, while the maps, commands and
    // tab it points to still exist. The tab is opened through the client and therefore has to
    // follow it.
    CurrentTheme m_theme;
    std::shared_ptr<FakePdfWorkerClient> m_client = FakePdfWorkerClient::Create();
    std::unique_ptr<PdfTabViewModel> m_tab
        = OpenFakeTab(*m_client, QStringLiteral("/docs/manual.pdf"), FakeDocument::WithPages(40));
    // The reader offers two of the menu's commands.
    quorin::ui::RelayCommand m_zoomIn {[this] { m_tab->ZoomIn(); }};
    quorin::ui::RelayCommand m_fitWidth {[this] { m_tab->Fit(lumivelle::reader::FitMode::Width); }};
    QQmlPropertyMap m_navigation;
    QQmlPropertyMap m_reader;
    QmlHarness m_view;
};

TEST_F(PageCanvasTest, OnlyThePagesNearTheViewportAreBuiltAndRendered)
{
    ASSERT_NE(Column(), nullptr);
    EXPECT_GT(Column()->LiveCount(), 0);
    // Far fewer items than the 40 pages. The bound leaves room for some neighbours of the visible
    // pages without fixing how many.
    EXPECT_LT(Column()->LiveCount(), 6);
    ASSERT_NE(Sheet(0), nullptr);
    EXPECT_EQ(Sheet(39), nullptr);
    EXPECT_TRUE(Page(0)->IsRealized());
    EXPECT_TRUE(Page(0)->HasImage());
    EXPECT_FALSE(Page(39)->IsRealized());
    // Fitted to the width: the page fills the viewport less the side paddings, centred.
    EXPECT_DOUBLE_EQ(Sheet(0)->width(), Page(0)->Width());
    // Compares the centre of the sheet with the centre of the canvas, with a tolerance of one
    // pixel for rounding.
    EXPECT_NEAR(Sheet(0)->x() + Sheet(0)->width() / 2, Canvas()->width() / 2, 1);
    EXPECT_DOUBLE_EQ(Sheet(0)->y(), PdfTabViewModel::TopPadding);

    Key(Qt::Key_End);
    ASSERT_NE(Sheet(39), nullptr);
    EXPECT_EQ(Sheet(0), nullptr);
    // Leaving the viewport must release the page in the view model too, not just drop its item, or
    // a long document would keep every page it has shown.
    EXPECT_FALSE(Page(0)->IsRealized());
    EXPECT_TRUE(Page(39)->HasImage());
    // The last page is number 40 here and index 39 for the sheet.
    EXPECT_EQ(m_tab->CurrentPage(), 40);
    EXPECT_DOUBLE_EQ(Sheet(39)->y(), m_tab->OffsetOf(39));
}

TEST_F(PageCanvasTest, ScrollRequestsOfTheTabMoveTheView)
{
    m_tab->GoToPage(12);
    Settle();
    // Page 12 is index 11. The tolerance allows a small margin between the scroll position and the
    // page's top edge.
    EXPECT_NEAR(ContentY(), m_tab->OffsetOf(11), 20);
    ASSERT_NE(Sheet(11), nullptr);
    EXPECT_EQ(m_tab->CurrentPage(), 12);
}

TEST_F(PageCanvasTest, TheWheelScrollsAndCtrlWheelZoomsKeepingThePointUnderThePointer)
{
    // Two notches towards the user. Without Ctrl the wheel scrolls, so the offset grows.
    Wheel({400, 300}, {0, -240});
    EXPECT_GT(ContentY(), 100);
    const double zoom = m_tab->Zoom();

    Wheel({400, 300}, {-120, 0}, Qt::ControlModifier); // sideways only: no zoom
    EXPECT_DOUBLE_EQ(m_tab->Zoom(), zoom);

    const QPointF pointer(300, 420);
    // The position is remembered as a page and a fraction of its height, because zooming changes
    // the pixel offsets. The same spot of the document must lie under the pointer afterwards,
    // within one hundredth of a page.
    const auto [page, fraction] = PointAt(pointer.y());
    Wheel(pointer, {0, 120}, Qt::ControlModifier);
    EXPECT_GT(m_tab->Zoom(), zoom);
    const auto [pageAfter, fractionAfter] = PointAt(pointer.y());
    EXPECT_EQ(pageAfter, page);
    EXPECT_NEAR(fractionAfter, fraction, 0.01);

    const double zoomedIn = m_tab->Zoom();
    // The opposite notch must shrink the zoom again. Only the direction is checked, not a return
    // to the exact former value.
    Wheel(pointer, {0, -120}, Qt::ControlModifier);
    EXPECT_LT(m_tab->Zoom(), zoomedIn);
}

TEST_F(PageCanvasTest, PagingKeysTurnPagesInSinglePageModeAndScrollOtherwise)
{
    // Keys reach the canvas only while it has the focus.
    Canvas()->forceActiveFocus();
    const double top = ContentY();
    Key(Qt::Key_PageDown);
    // Page Down moves by nine tenths of the 600 pixel viewport, 540 pixels, so a strip of the old
    // view stays visible.
    EXPECT_NEAR(ContentY(), top + 600 * 0.9, 1);
    Key(Qt::Key_Right); // left to scrolling in continuous mode: nothing turns
    EXPECT_NEAR(ContentY(), top + 600 * 0.9, 1);
    Key(Qt::Key_End);
    EXPECT_EQ(m_tab->CurrentPage(), 40);
    Key(Qt::Key_Home);
    EXPECT_DOUBLE_EQ(ContentY(), 0);
    EXPECT_EQ(m_tab->CurrentPage(), 1);

    m_tab->SetSinglePage(true);
    Settle();
    // Taken after the switch to single page mode, so the steps below are counted from whatever
    // page that mode shows.
    const int first = m_tab->CurrentPage();
    Key(Qt::Key_PageDown);
    EXPECT_EQ(m_tab->CurrentPage(), first + 1);
    Key(Qt::Key_Right);
    EXPECT_EQ(m_tab->CurrentPage(), first + 2);
    // Left and Page Up each go back one page, undoing the two steps forward.
    Key(Qt::Key_Left);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(m_tab->CurrentPage(), first);
    // Only the one page shown exists.
    EXPECT_EQ(Column()->LiveCount(), 1);
    ASSERT_NE(Sheet(first - 1), nullptr);
    // In single page mode a page stands at the top padding whatever its index, rather than at its
    // offset in the whole document.
    EXPECT_DOUBLE_EQ(Sheet(first - 1)->y(), PdfTabViewModel::TopPadding);
}

TEST_F(PageCanvasTest, SwitchingTabsRestoresEachTabsOwnPosition)
{
    // The second tab belongs to this test body. The canvas is given the fixture's tab again before
    // the end, so it does not show this one when it is destroyed.
    auto other = OpenFakeTab(*m_client, QStringLiteral("/docs/other.pdf"), FakeDocument::WithPages(20));
    m_tab->GoToPage(30);
    Settle();
    const double offset = ContentY();
    // Makes sure the position is far from the top. Otherwise the later comparison could pass
    // without anything having been restored.
    ASSERT_GT(offset, 1000);

    Canvas()->setProperty("tab", QVariant::fromValue<QObject *>(other.get()));
    Settle();
    EXPECT_NEAR(ContentY(), PdfTabViewModel::TopPadding, 1); // the first page at the top
    EXPECT_EQ(other->CurrentPage(), 1);
    ASSERT_NE(m_view.Find(QStringLiteral("sheet0")), nullptr);

    Canvas()->setProperty("tab", QVariant::fromValue<QObject *>(m_tab.get()));
    Settle();
    // The position is compared in pixels, not just by page, so returning to the top of page 30
    // from somewhere within it would not be enough.
    EXPECT_NEAR(ContentY(), offset, 1);
    EXPECT_EQ(m_tab->CurrentPage(), 30);
}

// The tab's pages die with it: the column lets their items go without asking the dead tab anything.
TEST_F(PageCanvasTest, ATabDestroyedWhileShownLeavesAnEmptyCanvas)
{
    ASSERT_GT(Column()->LiveCount(), 0);
    // The canvas still shows this tab, so its destruction has to reach the page column by itself.
    // No new tab is set first.
    m_tab.reset();
    Settle();
    EXPECT_EQ(Column()->LiveCount(), 0);
    EXPECT_EQ(Sheet(0), nullptr);
    EXPECT_EQ(Column()->implicitHeight(), 0);
}

TEST_F(PageCanvasTest, TheLayersShowTheirRectanglesInOrderAndTheFrameHasHandlesWhenResizable)
{
    PdfPageViewModel *page = Page(0);
    page->Selection().Reset({PageHighlight {10, 20, 100, 12, false}});
    // The last value of a highlight marks the current hit. One of each kind is given, so the layer
    // list below contains both a hit and a currentHit.
    page->Highlights().Reset({PageHighlight {10, 40, 50, 12, false}, PageHighlight {70, 40, 50, 12, true}});
    page->FieldBoxes().Reset({FieldBox {20, 100, 30, 14, true, false, QStringLiteral("<b>Name</b>"), false}});
    page->SetFrame(MarkFrame {200, 300, 80, 40, true});
    // The layers fill from these models through QML, so their items are looked up only after
    // settling.
    Settle();

    QQuickItem *sheet = Sheet(0);
    ASSERT_NE(sheet, nullptr);
    QStringList layers;
    for (QQuickItem *child : sheet->childItems()) {
        // Children without an object name are skipped, so only the named layers and rectangles
        // take part in the order check.
        if (!child->objectName().isEmpty()) {
            layers.append(child->objectName());
        }
    }
    // Each layer's rectangles stand just before their repeater, so the drawing order is the layers'.
    EXPECT_EQ(layers.join(QLatin1Char(' ')),
        QStringLiteral("pageImage selection selectionLayer hit currentHit hitLayer fieldBox fieldLayer fieldDraftLayer "
                       "frameLayer textDraftLayer"));
    // The label contains markup on purpose. It must appear letter for letter, because field names
    // come from the document and are not meant to be formatted.
    EXPECT_EQ(m_view.Read(QStringLiteral("fieldLabel"), "text").toString(), QStringLiteral("<b>Name</b>"));
    EXPECT_EQ(m_view.Read(QStringLiteral("fieldLabel"), "textFormat").toInt(), 0); // Text.PlainText
    auto *frame = qobject_cast<QQuickItem *>(m_view.Find(QStringLiteral("frameLayer"), sheet));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->position(), QPointF(200, 300));
    auto *handle = qobject_cast<QQuickItem *>(m_view.Find(QStringLiteral("handle2"), sheet));
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(handle->isVisible());
    // Maps the handle's lower right corner into the frame. For a frame of 80 x 40 the result (85,
    // 45) is 5 beyond both edges, so handle2 sits on the lower right corner and reaches outside
    // it.
    EXPECT_EQ(handle->mapToItem(frame, QPointF(handle->width(), handle->height())), QPointF(85, 45));

    // Only the resizable flag changes. The handle found before is hidden rather than rebuilt,
    // which is why the same pointer can be asked again.
    page->SetFrame(MarkFrame {200, 300, 80, 40, false});
    Settle();
    EXPECT_FALSE(handle->isVisible());
    // Without a frame the layer remains as an item and is just not visible.
    page->SetFrame(std::nullopt);
    Settle();
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(PageCanvasTest, TheContextMenuOffersOnlyTheCommandsTheReaderHasAndRunsThem)
{
    EXPECT_EQ(m_view.Find(QStringLiteral("canvasMenu")), nullptr) << "the menu is built when it first opens";
    QTest::mouseClick(m_view.Window(), Qt::RightButton, {}, QPoint(400, 200));
    m_view.AdvanceAnimations(300); // the menu's opening transition
    Settle();
    auto *menu = m_view.Find(QStringLiteral("canvasMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->property("visible").toBool());
    // The item has to exist even when it is expected to be hidden, so a misspelt name fails
    // instead of passing as not shown. The height counts too, since an entry that is not offered
    // must leave no gap in the menu.
    const auto shown = [this](const char *name) {
        auto *item = qobject_cast<QQuickItem *>(m_view.Find(QString::fromLatin1(name)));
        EXPECT_NE(item, nullptr) << name;
        return item && item->isVisible() && item->height() > 0;
    };
    EXPECT_TRUE(shown("ctx.zoomIn"));
    EXPECT_TRUE(shown("ctx.fitWidth"));
    // The reader map holds only the zoom-in and fit-width commands, so entries for other commands
    // are built but not shown.
    EXPECT_FALSE(shown("ctx.zoomOut"));
    EXPECT_FALSE(shown("ctx.copy"));
    EXPECT_FALSE(shown("ctx.rotateLeft"));
    EXPECT_FALSE(shown("ctx.print"));
    // Unlike the entries above, this one is not created at all.
    EXPECT_EQ(m_view.Find(QStringLiteral("ctx.editPages")), nullptr);

    const double zoom = m_tab->Zoom();
    auto *zoomIn = qobject_cast<QQuickItem *>(m_view.Find(QStringLiteral("ctx.zoomIn")));
    // The click goes to the middle of the entry, mapped to window coordinates, so it takes the
    // same way as a user's click.
    QTest::mouseClick(
        m_view.Window(), Qt::LeftButton, {}, zoomIn->mapToScene(zoomIn->boundingRect().center()).toPoint());
    m_view.AdvanceAnimations(300);
    Settle();
    // The larger zoom shows that the entry ran the command, which calls ZoomIn on the tab.
    // Choosing an entry also closes the menu, as the next check shows.
    EXPECT_GT(m_tab->Zoom(), zoom);
    EXPECT_FALSE(menu->property("visible").toBool());

    // The keyboard opens it too.
    Canvas()->forceActiveFocus();
    // The menu object from the first opening is used again, so its visible property can be read
    // without looking it up.
    Key(Qt::Key_F10, Qt::ShiftModifier);
    m_view.AdvanceAnimations(300);
    EXPECT_TRUE(menu->property("visible").toBool());
    m_view.Screenshot(QStringLiteral("reader-canvas-menu.png"));
    Key(Qt::Key_Escape);
    // The closing transition has to finish before the menu counts as not visible.
    m_view.AdvanceAnimations(300);
    EXPECT_FALSE(menu->property("visible").toBool());
}

} // namespace
