// The canvas's pointer selection and the search highlights over a tab of the scripted worker, with real
// pointer events in an offscreen window.

#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/Text/TabSearch.h"
#include "tests/app/Reader/ReaderTabs.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/support/RunUntil.h"
#include "tests/ui/QmlHarness.h"
#include "tests/ui/theming/ThemeFixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using lumivelle::reader::PdfTabViewModel;
using quorin::core::settings::ThemePreference;
using quorin::pdfengine::PdfPageText;
using quorin::pdfengine::PdfRect;
using quorin::pdfengine::PdfSearchHit;
using quorin::pdfengine::PdfSearchResult;
using namespace vellix::testing;

namespace {

const QUrl canvasUrl(QStringLiteral("qrc:/Lumivelle/Reader/PageCanvas.qml"));

// Lines of 14-point-wide characters from x = 72, the first 40 points below the top of a 612 x 792 page,
// each further line 30 points lower.
PdfPageText Lines(const QString &text)
{
    PdfPageText page {text, {}};
    double x = 72;
    double bottom = 740;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            // A line break has no visible box but still gets an empty one, so that the box at
            // position i belongs to character i of the text.
            page.Boxes.push_back(PdfRect {});
            x = 72;
            bottom -= 30;
            continue;
        }
        // PDF coordinates grow upwards, so the top edge is the larger y. The first line spans 740
        // to 756, the second 710 to 726.
        page.Boxes.push_back(PdfRect {x, bottom, x + 14, bottom + 16});
        x += 14;
    }
    return page;
}

FakeDocument Script()
{
    FakeDocument script = FakeDocument::WithPages(3);
    script.Pages[0].Characters = Lines(QStringLiteral("Select this line\nand the next one"));
    script.Pages[1].Characters = Lines(QStringLiteral("Second page"));
    PdfSearchResult hits;
    // The rectangles cover the letters "th" as laid out by Lines. In "Select this line" they are
    // characters 7 and 8, so x runs from 72 + 7 * 14 = 170 to 198. In "and the next one" they
    // start at character 4, giving 128 to 156.
    hits.Hits = {PdfSearchHit {0, {PdfRect {170, 740, 198, 756}}}, PdfSearchHit {0, {PdfRect {128, 710, 156, 726}}}};
    script.SearchHits[QStringLiteral("th")] = hits;
    return script;
}

class PageCanvasSelectionTest : public ::testing::Test
{
protected:
    // The theme is applied before the canvas is loaded. This may be called repeatedly in a test:
    // the view is loaded anew while the tab, with its selection and search, stays the same.
    void Load(ThemePreference theme)
    {
        m_theme.Apply(theme);
        m_view.Load(canvasUrl,
            {{QStringLiteral("tab"), QVariant::fromValue<QObject *>(m_tab.get())},
                {QStringLiteral("implicitWidth"), 700}, {QStringLiteral("implicitHeight"), 500}});
        Settle();
    }

    // Grabbing the window forces a frame to be drawn, and the image is thrown away. The rounds
    // repeat because drawing can trigger further layout and requests that need another pass.
    void Settle()
    {
        for (int i = 0; i < 3; ++i) {
            m_view.Settle();
            (void)m_view.Window()->grabWindow();
        }
    }

    // A point of the window over a point (in PDF points) of a page.
    [[nodiscard]] QPoint At(int page, double x, double y) const
    {
        auto *sheet = qobject_cast<QQuickItem *>(m_view.Find(QStringLiteral("sheet%1").arg(page)));
        EXPECT_NE(sheet, nullptr);
        // Two conversions are needed: ToView turns upward-growing PDF points into the page's own
        // view coordinates, then the sheet item maps those to the window, including scrolling and
        // centring.
        const QPointF onPage = m_tab->ToView(*m_tab->Pages()[std::size_t(page)], x, y);
        return sheet->mapToScene(onPage).toPoint();
    }

    // The order of these members matters. The tab is opened through the client, so the client
    // comes first, and the view holds a plain pointer to the tab, so it comes last and is
    // destroyed first.
    CurrentTheme m_theme;
    std::shared_ptr<FakePdfWorkerClient> m_client = FakePdfWorkerClient::Create();
    std::unique_ptr<PdfTabViewModel> m_tab = OpenFakeTab(*m_client, QStringLiteral("/docs/lines.pdf"), Script());
    QmlHarness m_view;
};

TEST_F(PageCanvasSelectionTest, DraggingOverTextSelectsItAndAPressElsewhereClearsIt)
{
    Load(ThemePreference::Light);
    QQuickWindow *window = m_view.Window();
    // x = 73 lies just inside the first character, whose box starts at 72, and y = 748 is the
    // middle of the first line. The selection therefore starts before the "S".
    QTest::mousePress(window, Qt::LeftButton, {}, At(0, 73, 748));
    // The pointer passes over the first line before dropping to the second, so the press is
    // followed by real movement, as in a drag.
    QTest::mouseMove(window, At(0, 120, 748));
    QTest::mouseMove(window, At(0, 129, 718)); // after "and " on the next line
    QTest::mouseRelease(window, Qt::LeftButton, {}, At(0, 129, 718));
    // The selection is polled for because it need not be complete when the mouse events return.
    // The text after the timeout is printed to show how far it got.
    ASSERT_TRUE(RunUntil([&] { return m_tab->SelectedText() == QStringLiteral("Select this line\nand "); }))
        << m_tab->SelectedText().toStdString();
    Settle();
    // One rectangle per line touched: the drag covers the whole first line and the start of the
    // second.
    EXPECT_EQ(m_tab->Pages()[0]->SelectionModel()->Count(), 2);

    QTest::mouseClick(window, Qt::LeftButton, {}, At(0, 400, 600)); // far from any text
    ASSERT_TRUE(RunUntil([&] { return !m_tab->HasTextSelection(); }));
}

TEST_F(PageCanvasSelectionTest, ADoubleClickSelectsAWordAndATripleClickTheLine)
{
    Load(ThemePreference::Light);
    QQuickWindow *window = m_view.Window();
    // (190 - 72) / 14 is about 8.4, so the point lies on character 8, the "h" of "this".
    const QPoint onThis = At(0, 190, 748);
    QTest::mouseDClick(window, Qt::LeftButton, {}, onThis);
    ASSERT_TRUE(RunUntil([&] { return m_tab->SelectedText() == QStringLiteral("this"); }))
        << m_tab->SelectedText().toStdString();
    // This click must hit the same point directly after the double click, as that is what makes it
    // count as the third of a series.
    QTest::mouseClick(window, Qt::LeftButton, {}, onThis);
    ASSERT_TRUE(RunUntil([&] { return m_tab->SelectedText() == QStringLiteral("Select this line"); }))
        << m_tab->SelectedText().toStdString();
}

TEST_F(PageCanvasSelectionTest, ScreenshotOfSearchHitsAndASelection)
{
    for (const auto &[theme, name] : vellix::testing::screenshotThemes) {
        SCOPED_TRACE(name);
        Load(theme);
        AwaitInTest(m_tab->Search().SearchAsync(QStringLiteral("th"), false));
        QQuickWindow *window = m_view.Window();
        // (205 - 72) / 14 = 9.5 falls on character 9 of the second line, the "e" of "next". That
        // word is not a search hit, so selection and hits appear side by side in the picture.
        QTest::mouseDClick(window, Qt::LeftButton, {}, At(0, 205, 718));
        ASSERT_TRUE(RunUntil([&] { return m_tab->SelectedText() == QStringLiteral("next"); }));
        Settle();
        EXPECT_EQ(m_view.Find(QStringLiteral("currentHit")) != nullptr, true);
        m_view.Screenshot(QStringLiteral("reader-search-selection-%1.png").arg(QLatin1String(name)));
        // The tab outlives the loop pass, so search and selection are cleared. Otherwise the next
        // theme would start with the previous state.
        m_tab->Search().ClearSearch();
        m_tab->clearSelection();
    }
}

} // namespace
