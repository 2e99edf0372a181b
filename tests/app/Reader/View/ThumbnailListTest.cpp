#include "app/Editing/EditingController.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "tests/app/Reader/View/ReaderViewFixture.h"
#include "tests/support/RunUntil.h"
#include "tests/support/WorkerTestFiles.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using lumivelle::reader::PdfPageViewModel;
using lumivelle::reader::PdfTabViewModel;
using quorin::core::settings::ThemePreference;
using namespace vellix::testing;

namespace {

// The side panel's thumbnail list of the real reader, driven with real pointer and key events.
class ThumbnailListTest : public ReaderViewFixture
{
protected:
    // Opens a document whose pages read "Page 1", "Page 2" … and loads the page.
    void OpenPages(int count)
    {
        OpenFiles({m_app.PagesPdf(QStringLiteral("pages.pdf"), count)});
        LoadTall();
    }

    [[nodiscard]] PdfTabViewModel *Tab() const { return m_reader->SelectedDocument(); }
    [[nodiscard]] QQuickItem *Thumb(int index) const { return Item(QStringLiteral("thumb%1").arg(index)); }

    [[nodiscard]] QList<int> Selection() const
    {
        return m_view.Read(QStringLiteral("thumbState"), "selection").value<QList<int>>();
    }

    [[nodiscard]] int Realized() const
    {
        const auto &pages = Tab()->Pages();
        return static_cast<int>(std::count_if(
            pages.cbegin(), pages.cend(), [](const PdfPageViewModel *page) { return page->IsThumbnailRealized(); }));
    }

    [[nodiscard]] bool MenuOpen() const
    {
        return m_view.Find(QStringLiteral("thumbMenu"))->property("visible").toBool();
    }
};

TEST_F(ThumbnailListTest, CtrlAndShiftClicksSelectSeveralPagesAndASingleClickGoesToItsPage)
{
    OpenPages(6);
    EXPECT_EQ(Selection(), QList<int> {0}); // the current page

    Press(Thumb(2), Qt::LeftButton);
    EXPECT_EQ(Selection(), QList<int> {2});
    EXPECT_EQ(Tab()->CurrentPage(), 3);

    Press(Thumb(0), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(Selection(), (QList<int> {2, 0}));
    Press(Thumb(2), Qt::LeftButton, Qt::ControlModifier); // Ctrl takes a selected page out again
    EXPECT_EQ(Selection(), QList<int> {0});
    EXPECT_EQ(Tab()->CurrentPage(), 1); // one page selected: it becomes the current page

    Press(Thumb(3), Qt::LeftButton, Qt::ShiftModifier); // a range from the selected page
    EXPECT_EQ(Selection(), (QList<int> {0, 1, 2, 3}));
    EXPECT_EQ(Tab()->CurrentPage(), 1); // several pages: no page to go to

    // Paging through the document keeps a multiple selection.
    Tab()->GoToPage(6);
    Settle();
    EXPECT_EQ(Selection(), (QList<int> {0, 1, 2, 3}));

    // A plain click on a page of the selection keeps it until the release, which leaves that page alone.
    QTest::mousePress(m_view.Window(), Qt::LeftButton, {}, Centre(Thumb(1)));
    Settle();
    EXPECT_EQ(Selection(), (QList<int> {0, 1, 2, 3}));
    QTest::mouseRelease(m_view.Window(), Qt::LeftButton, {}, Centre(Thumb(1)));
    Settle();
    EXPECT_EQ(Selection(), QList<int> {1});
    EXPECT_EQ(Tab()->CurrentPage(), 2);

    // With one page selected the selection follows the current page.
    Tab()->GoToPage(5);
    Settle();
    EXPECT_EQ(Selection(), QList<int> {4});

    // The keyboard: Shift+Up extends from the current page.
    Item(QStringLiteral("Thumbnails"))->forceActiveFocus();
    QTest::keyClick(m_view.Window(), Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(m_view.Window(), Qt::Key_Up, Qt::ShiftModifier);
    Settle();
    EXPECT_EQ(Selection(), (QList<int> {4, 3, 2}));
}

TEST_F(ThumbnailListTest, ARightPressSelectsAnUnselectedPageAloneAndKeepsASelectionItFallsIn)
{
    OpenPages(5);
    Press(Thumb(0), Qt::LeftButton);
    Press(Thumb(2), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(Selection(), (QList<int> {0, 1, 2}));

    Press(Thumb(1), Qt::RightButton);
    EXPECT_TRUE(MenuOpen());
    EXPECT_EQ(Selection(), (QList<int> {0, 1, 2}));
    EXPECT_EQ(m_reader->Editing()->SelectedPages(), (std::vector<int> {0, 1, 2})); // what the menu's commands act on
    QTest::keyClick(m_view.Window(), Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(MenuOpen());

    Press(Thumb(3), Qt::RightButton);
    EXPECT_TRUE(MenuOpen());
    EXPECT_EQ(Selection(), QList<int> {3});
    EXPECT_EQ(Tab()->CurrentPage(), 4);
    QTest::keyClick(m_view.Window(), Qt::Key_Escape);
    Settle();
}

// The canvas menu's page entries act on the page under the right press: a page outside the selection
// becomes the selection, in the thumbnail list too; a page inside it keeps the selection.
TEST_F(ThumbnailListTest, ARightPressOnTheCanvasSelectsItsPageUnlessTheSelectionHasIt)
{
    OpenPages(3);
    Press(Thumb(0), Qt::LeftButton);
    Press(Thumb(1), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(Selection(), (QList<int> {0, 1}));
    const auto rightPressOn = [this](int index) {
        const QQuickItem *sheet = Item(QStringLiteral("sheet%1").arg(index));
        ASSERT_NE(sheet, nullptr);
        QTest::mouseClick(m_view.Window(), Qt::RightButton, {}, sheet->mapToScene(QPointF(300, 40)).toPoint());
        Settle();
        EXPECT_TRUE(m_view.Find(QStringLiteral("canvasMenu"))->property("visible").toBool());
        QTest::keyClick(m_view.Window(), Qt::Key_Escape);
        Settle();
    };

    rightPressOn(1);
    EXPECT_EQ(Selection(), (QList<int> {0, 1}));
    EXPECT_EQ(m_reader->Editing()->SelectedPages(), (std::vector<int> {0, 1}));

    Tab()->GoToPage(3);
    Settle();
    rightPressOn(2);
    EXPECT_EQ(m_reader->Editing()->SelectedPages(), std::vector<int> {2});
    EXPECT_TRUE(RunUntil([this] {
        Settle();
        return Selection() == QList<int> {2};
    }));
    EXPECT_EQ(Tab()->CurrentPage(), 3);
}

TEST_F(ThumbnailListTest, OnlyTheThumbnailsInViewAreBuiltAndRendered)
{
    OpenPages(300);
    auto *list = Item(QStringLiteral("Thumbnails"));
    const int built = static_cast<int>(list->property("contentItem").value<QQuickItem *>()->childItems().size());
    EXPECT_LT(built, 20);
    EXPECT_LT(Realized(), 20);
    EXPECT_GT(Realized(), 0);
    ASSERT_TRUE(RunUntil([this] { return Tab()->Pages().front()->HasThumbnail(); }));
    EXPECT_FALSE(Tab()->Pages().back()->HasThumbnail());

    Tab()->GoToPage(300); // the single selection follows and scrolls into view
    Settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the items scrolled away
    EXPECT_TRUE(Tab()->Pages().back()->IsThumbnailRealized());
    EXPECT_FALSE(Tab()->Pages().front()->IsThumbnailRealized());
    ASSERT_TRUE(RunUntil([this] { return Tab()->Pages().back()->HasThumbnail(); }));
    EXPECT_LT(Realized(), 20);
}

// A tab that is already at a later page when the list is built (a restored session, a tab switched to)
// shows that page's thumbnail in view, selected, without any scrolling by the user.
TEST_F(ThumbnailListTest, AListBuiltForATabAtALaterPageShowsThatPage)
{
    OpenFiles({m_app.PagesPdf(QStringLiteral("pages.pdf"), 120)});
    Tab()->GoToPage(90);
    LoadTall();
    Settle();

    EXPECT_EQ(Selection(), QList<int>({89}));
    auto *list = Item(QStringLiteral("Thumbnails"));
    QQuickItem *thumb = Thumb(89);
    ASSERT_NE(thumb, nullptr);
    const QRectF shown = thumb->mapRectToItem(list, QRectF(0, 0, thumb->width(), thumb->height()));
    EXPECT_GE(shown.top(), -0.5);
    EXPECT_LE(shown.bottom(), list->height() + 0.5);
}

// The side panel with the thumbnails of a real manual, a selection and a drop line, for a person to look
// at in the light, dark and high-contrast themes (and, in the 2x run, on a high-density screen).
TEST_F(ThumbnailListTest, ScreenshotThumbnails)
{
    QTemporaryDir dir;
    OpenFiles({WorkerRealPdf(dir, QStringLiteral("bzip2/manual.pdf"))});
    Load();
    Press(Thumb(1), Qt::LeftButton);
    Press(Thumb(2), Qt::LeftButton, Qt::ControlModifier);
    Tab()->Pages().at(3)->SetIsDropBefore(true);
    ASSERT_TRUE(RunUntil([this] {
        Settle();
        return Tab()->Pages().at(0)->HasThumbnail() && Tab()->Pages().at(3)->HasThumbnail();
    }));
    for (const auto &[theme, name] : vellix::testing::screenshotThemes) {
        ApplyTheme(theme);
        Settle();
        m_view.Screenshot(QStringLiteral("reader-side-thumbnails-%1.png").arg(QLatin1String(name)));
    }
}

} // namespace
