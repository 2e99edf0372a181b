/*
 * Drives text selection through a tab over a fake worker whose pages carry scripted characters. A
 * press sets the anchor, a drag moves the other end, possibly to another page, and the tests then
 * read the joined text, each page's rectangles and the quads. Points are written in PDF points and
 * converted to view coordinates just before each call, so they hold at the tab's current zoom and
 * rotation. The fourth page stays without characters to cover the empty case.
 */
#include "app/Reader/Text/TextSelection.h"

#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "engine/PdfException.h"
#include "tests/app/Reader/ReaderTabs.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using lumivelle::reader::PageQuads;
using lumivelle::reader::PdfTabViewModel;
using quorin::pdfengine::PdfPageText;
using quorin::pdfengine::PdfRect;
using namespace vellix::testing;

namespace {

const QString path = QStringLiteral("/docs/select.pdf");

// Lines of 10-point-wide characters from x = 100, the first with its baseline at 700 and each further
// line 20 points lower; CR and LF get no box.
PdfPageText Lines(const QString &text)
{
    PdfPageText page {text, {}};
    double x = 100;
    double bottom = 700;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            page.Boxes.push_back(PdfRect {});
            // Only the line feed moves to the next line, so a CR LF pair lowers the baseline once,
            // not twice.
            if (c == QLatin1Char('\n')) {
                x = 100;
                bottom -= 20;
            }
            continue;
        }
        page.Boxes.push_back(PdfRect {x, bottom, x + 10, bottom + 12});
        x += 10;
    }
    return page;
}

class TextSelectionTest : public ::testing::Test
{
protected:
    TextSelectionTest()
    {
        // The script is moved into the tab when it opens, so the characters of the pages have to
        // be set before that.
        FakeDocument script = FakeDocument::WithPages(4);
        script.Pages[0].Characters = Lines(QStringLiteral("first page\r\nline two"));
        script.Pages[1].Characters = Lines(QStringLiteral("middle"));
        script.Pages[2].Characters = Lines(QStringLiteral("we can't stop\nthe end"));
        m_tab = OpenFakeTab(*m_client, path, std::move(script));
        m_tab->SetViewport(800, 600);
    }

    // Presses on page (0-based) at a point in PDF points.
    bool Press(int page, double x, double y, int clicks = 1)
    {
        const QPointF at = m_tab->ToView(*m_tab->Pages()[page], x, y);
        return AwaitInTest(m_tab->Selection().BeginSelectionAsync(m_tab->Pages()[page], at.x(), at.y(), clicks));
    }

    // Needs an earlier Press, whose anchor stays in place while repeated drags move the other end.
    void Drag(int page, double x, double y)
    {
        const QPointF at = m_tab->ToView(*m_tab->Pages()[page], x, y);
        AwaitInTest(m_tab->Selection().ExtendSelectionAsync(m_tab->Pages()[page], at.x(), at.y()));
    }

    // Declared before the tab so that it is created first and outlives it: members are destroyed
    // in reverse order.
    std::shared_ptr<FakePdfWorkerClient> m_client = FakePdfWorkerClient::Create();
    std::unique_ptr<PdfTabViewModel> m_tab;
};

TEST_F(TextSelectionTest, APressPlacesACaretOnlyOnTextAndShowsNothing)
{
    EXPECT_FALSE(Press(0, 300, 100)); // far below the text
    EXPECT_FALSE(Press(3, 100, 700)); // a page without characters
    EXPECT_TRUE(Press(0, 104, 705));
    EXPECT_EQ(m_tab->SelectedText(), QString());
    EXPECT_EQ(m_tab->Pages()[0]->SelectionModel()->Count(), 0);
}

TEST_F(TextSelectionTest, DoubleAndTripleClicksSelectTheWordAndTheLine)
{
    struct Case {
        const char *Name;
        double X;
        double Y;
        int Clicks;
        QString Selected;
    };
    // In "we can't stop" x = 155 falls on the n, the sixth character (150 to 160), and x = 125 on
    // the space (120 to 130). The cases share one tab, so each press also has to replace the
    // selection of the case before.
    const std::vector<Case> cases {
        {"WordWithApostrophe", 155, 705, 2, QStringLiteral("can't")},
        {"Space", 125, 705, 2, QStringLiteral(" ")},
        {"Line", 155, 705, 3, QStringLiteral("we can't stop")},
        {"SecondLine", 105, 685, 3, QStringLiteral("the end")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(Press(2, c.X, c.Y, c.Clicks));
        EXPECT_EQ(m_tab->SelectedText(), c.Selected);
    }
    EXPECT_EQ(m_tab->Pages()[2]->SelectionModel()->Count(), 1);
}

TEST_F(TextSelectionTest, DraggingBackAcrossPagesJoinsThePiecesWithLineFeeds)
{
    // The space after "we" covers 120 to 130, so 121 is in its left half and the caret lands
    // before it, at 2.
    ASSERT_TRUE(Press(2, 121, 705)); // after "we"
    Drag(0, 131, 685); // after "lin" on the first page's second line
    // The text reads in page order although the drag went backwards: the end of the first page,
    // the whole second page, then the start of the third up to the anchor.
    EXPECT_EQ(m_tab->SelectedText(), QStringLiteral("e two\nmiddle\nwe"));
    EXPECT_EQ(m_tab->Pages()[0]->SelectionModel()->Count(), 1);
    EXPECT_EQ(m_tab->Pages()[1]->SelectionModel()->Count(), 1);

    // A page without characters ends the selection at its start or end.
    Drag(3, 100, 700);
    // The anchor after "we" still holds, so the selection now runs forwards from it and the first
    // two pages drop out. The empty page adds no trailing line feed.
    EXPECT_EQ(m_tab->SelectedText(), QStringLiteral(" can't stop\nthe end"));

    m_tab->Selection().ClearSelection();
    EXPECT_FALSE(m_tab->HasTextSelection());
    for (const auto *page : m_tab->Pages()) {
        EXPECT_EQ(page->SelectionModel()->Count(), 0);
    }
}

TEST_F(TextSelectionTest, SelectingAPageTakesAllItsTextWithLineFeedsAndGivesQuadsPerLine)
{
    AwaitInTest(m_tab->Selection().SelectPageAsync());
    // The page's CR LF comes out as a single line feed.
    EXPECT_EQ(m_tab->SelectedText(), QStringLiteral("first page\nline two"));
    const std::vector<PageQuads> quads = m_tab->Selection().SelectionQuads();
    ASSERT_EQ(quads.size(), 1U);
    EXPECT_EQ(quads[0].Page, 0);
    // Eight numbers per line, as x and y of the top left, top right, bottom left and bottom right
    // corners. "first page" has 10 characters and ends at 200, "line two" has 8 and ends at 180,
    // 20 points lower.
    EXPECT_EQ(quads[0].Quads,
        (std::vector<double> {100, 712, 200, 712, 100, 700, 200, 700, 100, 692, 180, 692, 100, 680, 180, 680}));
}

TEST_F(TextSelectionTest, AFailedPageTextCountsAsNoText)
{
    m_client->FailNext(FakeCall::Characters,
        quorin::pdfengine::PdfException(quorin::pdfengine::PdfError::Unknown, QStringLiteral("Unreadable.")));
    EXPECT_FALSE(Press(0, 104, 705));
    EXPECT_FALSE(Press(0, 104, 705)); // cached like a real answer
}

TEST_F(TextSelectionTest, TheSelectionFollowsTheZoomAndTheViewRotation)
{
    AwaitInTest(m_tab->Selection().SelectPageAsync());
    // Read anew on each call, because the rectangle changes with the zoom and the rotation.
    const auto rectangle = [this] { return m_tab->Pages()[0]->Selection().At(0); };
    const double width = rectangle().Width;
    m_tab->SetZoom(m_tab->Zoom() * 2);
    EXPECT_NEAR(rectangle().Width, 2 * width, 0.01);
    m_tab->Rotate(1); // the line now runs down the page
    EXPECT_NEAR(rectangle().Height, 2 * width, 0.01);
}

} // namespace
