/*
 * Drives the bookmarks view with real key presses and clicks, then checks both what the window
 * shows and what the reader's models report. A test opens a PDF through OpenBookmarks, waits with
 * RunUntil until the tree or its empty notice has appeared, and then compares the row titles read
 * from the live items. Filter replaces the text in the filter box, which changes the rows, so a
 * row's number means its place in the tree as it stands at that moment.
 */
#include "app/Panels/PanelsController.h"
#include "app/Reader/PdfTabViewModel.h"
#include "tests/app/Reader/View/ReaderViewFixture.h"
#include "tests/support/RunUntil.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using lumivelle::reader::PdfTabViewModel;
using quorin::core::settings::ThemePreference;
using namespace vellix::testing;

namespace {

// The bookmarks view of the side panel over the real reader: a two-page fixture whose outline is
// "Part A" > "Introduction" > "Goals" (pages 1, 1, 2), "Résumé" (page 2) and an untitled bookmark
// without a target.
class OutlineViewTest : public ReaderViewFixture
{
protected:
    // Opens the file before the view is loaded, since the panel switch that is clicked next exists
    // only in the loaded view. The outline itself may still be on its way when this returns, so
    // callers wait for rows or for the notice.
    void OpenBookmarks(const QString &path)
    {
        OpenFiles({path});
        Load();
        Press(Item(QStringLiteral("panel.bookmarks")), Qt::LeftButton);
        ASSERT_TRUE(m_reader->Panels()->ShowOutlinePanel());
    }

    [[nodiscard]] PdfTabViewModel *Tab() const { return m_reader->SelectedDocument(); }

    [[nodiscard]] bool Shown(const QString &name) const
    {
        // The cast gives null for an item that was not found, so a missing item counts as not
        // shown. isVisible also takes the parents into account: an item inside a hidden panel is
        // not shown either.
        auto *item = qobject_cast<QQuickItem *>(m_view.Find(name));
        return item != nullptr && item->isVisible();
    }

    // The titles of the tree's rows from the top.
    [[nodiscard]] QStringList Rows() const
    {
        // A row whose item is not found adds an empty title instead of being left out, so the list
        // is as long as the row count and a gap shows up in a comparison.
        QStringList titles;
        const int rows = m_view.Read(QStringLiteral("Outline"), "rows").toInt();
        for (int row = 0; row < rows; ++row) {
            auto *item = qobject_cast<QQuickItem *>(m_view.Find(QStringLiteral("bookmark%1").arg(row)));
            titles.append(
                item ? m_view.Find(QStringLiteral("bookmarkTitle"), item)->property("text").toString() : QString());
        }
        return titles;
    }

    void Filter(const QString &text)
    {
        auto *box = Item(QStringLiteral("outlineFilter"));
        box->forceActiveFocus();
        // Select all and delete come first so that the new text replaces the old filter. With an
        // empty text nothing is typed afterwards, which clears the filter.
        QTest::keyClick(m_view.Window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_view.Window(), Qt::Key_Delete);
        for (const char key : text.toLatin1()) {
            QTest::keyClick(m_view.Window(), key);
        }
        Settle();
    }
};

TEST_F(OutlineViewTest, TheTreeShowsTheBookmarksAndAFilterOpensItDownToTheMatches)
{
    OpenBookmarks(FixturePath(QStringLiteral("reader/outline-accents.pdf")));
    // Three rows are the top level alone: "Introduction" and "Goals" lie under the closed "Part
    // A".
    ASSERT_TRUE(RunUntil([this] {
        Settle();
        return Rows().size() == 3;
    }));
    EXPECT_FALSE(Shown(QStringLiteral("Thumbnails")));
    EXPECT_TRUE(Shown(QStringLiteral("outlineFilter")));
    EXPECT_FALSE(Shown(QStringLiteral("outlineNone")));
    EXPECT_EQ(Rows(), (QStringList {QStringLiteral("Part A"), QStringLiteral("Résumé"), QStringLiteral("—")}));
    EXPECT_EQ(m_view.Read(QStringLiteral("bookmarkPage"), "text").toString(), QStringLiteral("1"));

    // Choosing a bookmark goes to its page.
    Press(Item(QStringLiteral("bookmark1")), Qt::LeftButton);
    // Rows are numbered from 0 and pages from 1: bookmark1 is "Résumé", whose target is page 2.
    EXPECT_EQ(Tab()->CurrentPage(), 2);

    // Only "Goals" matches, in spite of the capital letter, and its parents stay as the path to
    // it. That makes three rows again, but different ones, so the titles have to be compared as
    // well as the count.
    Filter(QStringLiteral("goals"));
    ASSERT_TRUE(RunUntil([this] {
        Settle();
        return Rows().size() == 3;
    }));
    EXPECT_EQ(
        Rows(), (QStringList {QStringLiteral("Part A"), QStringLiteral("Introduction"), QStringLiteral("Goals")}));
    EXPECT_EQ(Tab()->OutlineFilter(), QStringLiteral("goals"));

    Filter(QStringLiteral("nothing like it"));
    EXPECT_TRUE(Shown(QStringLiteral("outlineNoMatch")));
    EXPECT_EQ(Rows(), QStringList {});

    // Without a filter the tree is closed again as it was at the start, not left open at the last
    // match.
    Filter(QString());
    EXPECT_FALSE(Shown(QStringLiteral("outlineNoMatch")));
    EXPECT_EQ(Rows(), (QStringList {QStringLiteral("Part A"), QStringLiteral("Résumé"), QStringLiteral("—")}));

    // The thumbnails come back from the switch.
    Press(Item(QStringLiteral("panel.pages")), Qt::LeftButton);
    EXPECT_FALSE(m_reader->Panels()->ShowOutlinePanel());
    EXPECT_TRUE(Shown(QStringLiteral("Thumbnails")));
}

TEST_F(OutlineViewTest, ADocumentWithoutBookmarksSaysSoAndHasNoFilter)
{
    OpenBookmarks(m_app.PagesPdf(QStringLiteral("plain.pdf"), 2));
    ASSERT_TRUE(RunUntil([this] {
        Settle();
        return Shown(QStringLiteral("outlineNone"));
    }));
    // A document without bookmarks and a filter without matches have separate notices; only the
    // first may show here.
    EXPECT_FALSE(Shown(QStringLiteral("outlineFilter")));
    EXPECT_FALSE(Shown(QStringLiteral("outlineNoMatch")));
    EXPECT_EQ(m_view.Read(QStringLiteral("outlineNone"), "text").toString(),
        QStringLiteral("This document has no bookmarks."));
}

// The bookmarks view, filtered, for a person to look at in the light, dark and high-contrast themes (and, in the
// 2x run, on a high-density screen).
TEST_F(OutlineViewTest, ScreenshotBookmarks)
{
    OpenBookmarks(FixturePath(QStringLiteral("reader/outline-accents.pdf")));
    Filter(QStringLiteral("goals"));
    ASSERT_TRUE(RunUntil([this] {
        Settle();
        return Rows().size() == 3;
    }));
    // In the filtered tree row 2 is "Goals", so the pictures are taken after a match has been
    // clicked.
    Press(Item(QStringLiteral("bookmark2")), Qt::LeftButton);
    for (const auto &[theme, name] : vellix::testing::screenshotThemes) {
        ApplyTheme(theme);
        Settle();
        m_view.Screenshot(QStringLiteral("reader-side-bookmarks-%1.png").arg(QLatin1String(name)));
    }
}

} // namespace
