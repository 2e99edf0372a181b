#include "app/Reader/PdfTabViewModel.h"
#include "app/Tabs/TabsController.h"
#include "tests/app/Reader/View/ReaderViewFixture.h"
#include "tests/support/RunUntil.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using lumivelle::reader::PdfTabViewModel;
using quorin::core::settings::ThemePreference;
using namespace vellix::testing;

namespace {

// The reader page over the real reader with documents it opened, for the strip of open documents: the
// tabs are pressed, middle-pressed and right-pressed with real pointer events.
class DocumentTabStripTest : public ReaderViewFixture
{
protected:
    [[nodiscard]] QQuickItem *TabItem(int row) const { return Item(QStringLiteral("docTab%1").arg(row)); }

    // Waits until the closed tab has been disposed of, so that no close outlives the test.
    [[nodiscard]] static bool Disposed(const QPointer<PdfTabViewModel> &tab)
    {
        return RunUntil([&tab] { return tab.isNull(); });
    }

    [[nodiscard]] QStringList Titles() const
    {
        QStringList titles;
        for (const PdfTabViewModel *tab : m_reader->Tabs()) {
            titles.append(tab->FileName());
        }
        return titles;
    }

    // Opens count documents named "Quarterly report 1.pdf" and on.
    void OpenReports(int count)
    {
        QStringList names;
        for (int i = 1; i <= count; ++i) {
            names.append(QStringLiteral("Quarterly report %1.pdf").arg(i));
        }
        Open(names);
    }

    [[nodiscard]] bool MenuOpen() const { return m_view.Find(QStringLiteral("tabMenu"))->property("visible").toBool(); }

    [[nodiscard]] bool EntryEnabled(const char *name) const
    {
        auto *entry = qobject_cast<QQuickItem *>(m_view.Find(QString::fromLatin1(name)));
        EXPECT_NE(entry, nullptr) << name;
        return entry && entry->isVisible() && entry->isEnabled();
    }
};

TEST_F(DocumentTabStripTest, TheStripFollowsTheSelectedDocumentAndAClickSelectsATab)
{
    Load();
    EXPECT_FALSE(Item(QStringLiteral("DocTabs"))->isVisible());

    Open({QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("c.pdf")});
    Settle();
    auto *strip = Item(QStringLiteral("DocTabs"));
    EXPECT_TRUE(strip->isVisible());
    EXPECT_GT(strip->height(), 0);
    EXPECT_EQ(strip->property("currentIndex").toInt(), m_reader->Tabs().indexOf(m_reader->SelectedDocument()));
    EXPECT_EQ(Within(QStringLiteral("tabTitle"), TabItem(1))->property("text").toString(), QStringLiteral("b.pdf"));

    Press(TabItem(0), Qt::LeftButton);
    EXPECT_EQ(m_reader->SelectedDocument(), m_reader->Tabs().at(0));
    EXPECT_EQ(strip->property("currentIndex").toInt(), 0);

    m_reader->SetSelectedDocument(m_reader->Tabs().at(2));
    Settle();
    EXPECT_EQ(strip->property("currentIndex").toInt(), 2);

    // The keyboard moves the selection too.
    strip->forceActiveFocus();
    QTest::keyClick(m_view.Window(), Qt::Key_Left);
    Settle();
    EXPECT_EQ(m_reader->SelectedDocument(), m_reader->Tabs().at(1));
}

TEST_F(DocumentTabStripTest, AMiddlePressClosesTheTabUnderThePointerWithoutSelectingIt)
{
    Open({QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("c.pdf")});
    Load();
    m_reader->SetSelectedDocument(m_reader->Tabs().at(0));
    Settle();

    const QPointer<PdfTabViewModel> b = m_reader->Tabs().at(1);
    Press(TabItem(1), Qt::MiddleButton);
    ASSERT_TRUE(Disposed(b));
    EXPECT_EQ(Titles(), (QStringList {QStringLiteral("a.pdf"), QStringLiteral("c.pdf")}));
    EXPECT_EQ(m_reader->SelectedDocument(), m_reader->Tabs().at(0));
    Settle();
    EXPECT_EQ(Item(QStringLiteral("DocTabs"))->property("currentIndex").toInt(), 0);
}

TEST_F(DocumentTabStripTest, TheCloseButtonClosesItsOwnTabAndAPinnedTabShowsUnpinInItsPlace)
{
    Open({QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("c.pdf")});
    Load();
    m_reader->SetSelectedDocument(m_reader->Tabs().at(0));
    Settle();

    const QPointer<PdfTabViewModel> c = m_reader->Tabs().at(2);
    Press(Within(QStringLiteral("tabClose"), TabItem(2)), Qt::LeftButton);
    ASSERT_TRUE(Disposed(c));
    EXPECT_EQ(Titles(), (QStringList {QStringLiteral("a.pdf"), QStringLiteral("b.pdf")}));
    EXPECT_EQ(m_reader->SelectedDocument()->FileName(), QStringLiteral("a.pdf"));

    PdfTabViewModel *b = m_reader->Tabs().at(1);
    m_reader->TabsFeature()->TogglePin(b); // pinned tabs lead the strip
    Settle();
    EXPECT_EQ(Titles(), (QStringList {QStringLiteral("b.pdf"), QStringLiteral("a.pdf")}));
    QQuickItem *pinned = TabItem(0);
    EXPECT_FALSE(Within(QStringLiteral("tabClose"), pinned)->isVisible());
    QQuickItem *unpin = Within(QStringLiteral("tabUnpin"), pinned);
    ASSERT_TRUE(unpin->isVisible());
    EXPECT_EQ(unpin->property("toolTip").toString(), QStringLiteral("Unpin tab"));

    Press(unpin, Qt::LeftButton);
    EXPECT_FALSE(b->IsPinned());
    EXPECT_TRUE(Within(QStringLiteral("tabClose"), TabItem(m_reader->Tabs().indexOf(b)))->isVisible());
}

TEST_F(DocumentTabStripTest, TheTabMenuIsFilledForTheTabUnderTheRightPress)
{
    Open({QStringLiteral("a.pdf"), QStringLiteral("b.pdf")});
    Load();

    Press(TabItem(1), Qt::RightButton);
    ASSERT_TRUE(MenuOpen());
    EXPECT_TRUE(EntryEnabled("tabMenu.close"));
    EXPECT_TRUE(EntryEnabled("tabMenu.closeOthers"));
    EXPECT_FALSE(EntryEnabled("tabMenu.closeRight")); // nothing right of the last tab
    EXPECT_TRUE(EntryEnabled("tabMenu.closeAll"));
    EXPECT_TRUE(EntryEnabled("tabMenu.reveal")); // a file of the user's
    EXPECT_TRUE(EntryEnabled("tabMenu.print"));
    EXPECT_EQ(m_view.Read(QStringLiteral("tabMenu.pin"), "text").toString(), QStringLiteral("Pin tab"));
    m_view.Screenshot(QStringLiteral("reader-tab-menu.png"));

    // The pin entry acts on the tab under the press, not on the selected one.
    PdfTabViewModel *b = m_reader->Tabs().at(1);
    m_reader->SetSelectedDocument(m_reader->Tabs().at(0));
    Press(Item(QStringLiteral("tabMenu.pin")), Qt::LeftButton);
    EXPECT_TRUE(b->IsPinned());
    EXPECT_FALSE(MenuOpen());

    // Pinned first now; with every tab pinned the bulk close entries have nothing to close.
    m_reader->TabsFeature()->TogglePin(m_reader->Tabs().at(1));
    Settle();
    Press(TabItem(0), Qt::RightButton);
    ASSERT_TRUE(MenuOpen());
    EXPECT_EQ(m_view.Read(QStringLiteral("tabMenu.pin"), "text").toString(), QStringLiteral("Unpin tab"));
    EXPECT_FALSE(EntryEnabled("tabMenu.closeOthers"));
    EXPECT_FALSE(EntryEnabled("tabMenu.closeRight"));
    EXPECT_FALSE(EntryEnabled("tabMenu.closeAll"));
    QTest::keyClick(m_view.Window(), Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(MenuOpen());

    // A right press on the strip beside the tabs opens nothing.
    auto *strip = Item(QStringLiteral("DocTabs"));
    const QPoint empty = strip->mapToScene(QPointF(strip->width() - 20, strip->height() / 2)).toPoint();
    QTest::mouseClick(m_view.Window(), Qt::RightButton, {}, empty);
    Settle();
    EXPECT_FALSE(MenuOpen());
}

TEST_F(DocumentTabStripTest, WithASingleTabTheOtherTabsEntriesAreDisabledAndTheKeyboardOpensTheMenu)
{
    Open({QStringLiteral("only.pdf")});
    Load();
    Item(QStringLiteral("DocTabs"))->forceActiveFocus();
    QTest::keyClick(m_view.Window(), Qt::Key_F10, Qt::ShiftModifier);
    Settle();
    ASSERT_TRUE(MenuOpen());
    EXPECT_FALSE(EntryEnabled("tabMenu.closeOthers"));
    EXPECT_FALSE(EntryEnabled("tabMenu.closeRight"));
    EXPECT_TRUE(EntryEnabled("tabMenu.closeAll"));

    const QPointer<PdfTabViewModel> only = m_reader->Tabs().at(0);
    Press(Item(QStringLiteral("tabMenu.close")), Qt::LeftButton);
    ASSERT_TRUE(Disposed(only));
    Settle();
    EXPECT_FALSE(Item(QStringLiteral("DocTabs"))->isVisible());
}

// Many open documents: the strip scrolls sideways instead of shrinking its tabs. For a person to look at
// in the light, dark and high-contrast themes (and, in the 2x run, on a high-density screen).
TEST_F(DocumentTabStripTest, ScreenshotManyTabsScrollSideways)
{
    OpenReports(14);
    m_reader->TabsFeature()->TogglePin(m_reader->Tabs().at(3));
    Load();
    auto *strip = Item(QStringLiteral("DocTabs"));
    EXPECT_GT(strip->property("contentWidth").toDouble(), strip->width());
    const double tabWidth = TabItem(0)->width();
    EXPECT_GT(tabWidth, Within(QStringLiteral("tabTitle"), TabItem(0))->implicitWidth());
    // Selecting the last tab scrolls it into view.
    m_reader->SetSelectedDocument(m_reader->Tabs().back());
    Settle();
    EXPECT_GT(strip->property("contentX").toDouble(), 0);

    for (const auto &[theme, name] : vellix::testing::screenshotThemes) {
        ApplyTheme(theme);
        m_reader->SetSelectedDocument(m_reader->Tabs().at(1));
        Settle();
        m_view.HoverOver(QStringLiteral("docTab2"));
        Settle();
        m_view.Screenshot(QStringLiteral("reader-tabs-many-%1.png").arg(QLatin1String(name)));
    }
}

// Many open documents in a window of a common size and of the smallest: the first tab's name is never out
// of reach. The back arrow scrolls the strip to its start, where the first tab shows whole, and the list
// of all tabs, opened with a click, chooses a document with the keyboard.
TEST_F(DocumentTabStripTest, ManyTabsAreReachedWithTheArrowsAndTheListOfAllTabs)
{
    OpenReports(14);
    Load();
    for (const QSize size : {QSize(1280, 720), QSize(760, 600)}) {
        SCOPED_TRACE(size.width());
        m_view.Window()->resize(size);
        qobject_cast<QQuickItem *>(m_view.Root())->setSize(size);
        m_reader->SetSelectedDocument(m_reader->Tabs().back());
        Settle();
        auto *strip = Item(QStringLiteral("DocTabs"));
        auto *back = Item(QStringLiteral("tabScrollBack"));
        auto *forward = Item(QStringLiteral("tabScrollForward"));
        ASSERT_TRUE(back->isVisible());
        ASSERT_TRUE(forward->isVisible());
        EXPECT_TRUE(back->isEnabled());
        EXPECT_FALSE(forward->isEnabled()); // the last tab is selected: the strip is at its end
        // The last tab shows whole between the arrows.
        const QRectF shown = strip->mapRectToScene(QRectF(0, 0, strip->width(), strip->height()));
        const QQuickItem *last = TabItem(13);
        EXPECT_LE(last->mapToScene(QPointF(last->width(), 0)).x(), shown.right() + 0.5);

        for (int press = 0; press < 40 && back->isEnabled(); ++press) {
            Press(back, Qt::LeftButton);
            Settle();
        }
        EXPECT_FALSE(back->isEnabled());
        EXPECT_TRUE(forward->isEnabled());
        EXPECT_GE(TabItem(0)->mapToScene(QPointF(0, 0)).x(), shown.left() - 0.5);
        EXPECT_EQ(m_reader->SelectedDocument(), m_reader->Tabs().back()); // scrolling selects nothing

        // The list names every document; the keyboard moves through it and Enter chooses.
        Press(Item(QStringLiteral("tabListButton")), Qt::LeftButton);
        Settle();
        ASSERT_TRUE(m_view.Find(QStringLiteral("tabList"))->property("visible").toBool());
        EXPECT_EQ(m_view.Read(QStringLiteral("tabList0"), "text").toString(), QStringLiteral("Quarterly report 1.pdf"));
        EXPECT_EQ(
            m_view.Read(QStringLiteral("tabList13"), "text").toString(), QStringLiteral("Quarterly report 14.pdf"));
        for (int up = 0; up < 6; ++up) {
            QTest::keyClick(m_view.Window(), Qt::Key_Up);
        }
        QTest::keyClick(m_view.Window(), Qt::Key_Return);
        Settle();
        EXPECT_FALSE(m_view.Find(QStringLiteral("tabList"))->property("visible").toBool());
        EXPECT_EQ(m_reader->SelectedDocument(), m_reader->Tabs().at(7));
        // The chosen tab scrolled into view.
        const QQuickItem *chosen = TabItem(7);
        EXPECT_GE(chosen->mapToScene(QPointF(0, 0)).x(), shown.left() - 0.5);
        EXPECT_LE(chosen->mapToScene(QPointF(chosen->width(), 0)).x(), shown.right() + 0.5);
    }
}

// The strip with its arrows and the open list of all tabs, in the light and the dark theme.
TEST_F(DocumentTabStripTest, ScreenshotTheListOfAllTabs)
{
    OpenReports(9);
    Load();
    m_view.Window()->resize(QSize(760, 600));
    qobject_cast<QQuickItem *>(m_view.Root())->setSize(QSize(760, 600));
    m_reader->SetSelectedDocument(m_reader->Tabs().at(4));
    Settle();
    for (const auto &[theme, name] : {std::pair {ThemePreference::Light, "light"}, {ThemePreference::Dark, "dark"}}) {
        ApplyTheme(theme);
        Press(Item(QStringLiteral("tabListButton")), Qt::LeftButton);
        Settle();
        ASSERT_TRUE(m_view.Find(QStringLiteral("tabList"))->property("visible").toBool());
        // The list lies inside the window, under the strip's right end.
        auto *list = Item(QStringLiteral("tabList4"));
        const QPointF corner = list->mapToScene(QPointF(list->width(), list->height()));
        EXPECT_LE(corner.x(), 760);
        EXPECT_LE(corner.y(), 600);
        m_view.Screenshot(QStringLiteral("reader-tabs-list-%1.png").arg(QLatin1String(name)));
        QTest::keyClick(m_view.Window(), Qt::Key_Escape);
        Settle();
    }
}

// The strip builds headers only for the tabs in view and hands a header that scrolls out to a tab that
// scrolls in: a header taken over by another tab shows that tab's title, and its close or unpin button by
// that tab's pin, whichever tab it showed before.
TEST_F(DocumentTabStripTest, AHeaderTakenOverByAnotherTabShowsThatTab)
{
    OpenReports(20);
    m_reader->TabsFeature()->TogglePin(m_reader->Tabs().at(10));
    m_reader->TabsFeature()->TogglePin(m_reader->Tabs().at(11));
    Load();
    m_view.Window()->resize(QSize(760, 600));
    qobject_cast<QQuickItem *>(m_view.Root())->setSize(QSize(760, 600));
    m_reader->SetSelectedDocument(m_reader->Tabs().front());
    Settle();
    auto *strip = Item(QStringLiteral("DocTabs"));
    const auto header = [strip](int row) {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(strip, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, row));
        return item;
    };
    const auto expectShows = [&](int row) {
        SCOPED_TRACE(row);
        QQuickItem *item = header(row);
        ASSERT_NE(item, nullptr);
        const PdfTabViewModel *tab = m_reader->Tabs().at(row);
        EXPECT_EQ(item->property("text").toString(), tab->FileName());
        EXPECT_EQ(Within(QStringLiteral("tabTitle"), item)->property("text").toString(), tab->FileName());
        EXPECT_EQ(Within(QStringLiteral("tabClose"), item)->isVisible(), !tab->IsPinned());
        EXPECT_EQ(Within(QStringLiteral("tabUnpin"), item)->isVisible(), tab->IsPinned());
    };
    // The selected tab's header stays; the one beside it, pinned too, goes to a tab that scrolls in.
    const QQuickItem *pinnedHeader = header(1);
    ASSERT_TRUE(m_reader->Tabs().at(1)->IsPinned());

    auto *forward = Item(QStringLiteral("tabScrollForward"));
    for (int press = 0; press < 40 && forward->isEnabled(); ++press) {
        Press(forward, Qt::LeftButton);
        Settle();
    }
    ASSERT_FALSE(forward->isEnabled());
    EXPECT_EQ(header(1), nullptr);
    bool takenOver = false;
    for (int row = 19; header(row) != nullptr; --row) {
        expectShows(row);
        takenOver = takenOver || header(row) == pinnedHeader;
    }
    EXPECT_TRUE(takenOver);

    // Scrolled back to an early tab, and after a tab in view closed, every header shows its own tab and
    // bears its own row's name, which no header waiting in the pool keeps.
    m_reader->SetSelectedDocument(m_reader->Tabs().at(2));
    Settle();
    const QPointer<PdfTabViewModel> closed = m_reader->Tabs().at(3);
    Press(Within(QStringLiteral("tabClose"), header(3)), Qt::LeftButton);
    ASSERT_TRUE(Disposed(closed));
    Settle();
    int shown = 0;
    for (int row = 0; row < static_cast<int>(m_reader->Tabs().size()); ++row) {
        if (header(row) != nullptr) {
            expectShows(row);
            EXPECT_EQ(Item(QStringLiteral("docTab%1").arg(row)), header(row));
            ++shown;
        }
    }
    EXPECT_GT(shown, 2);
}

} // namespace
