#include "app/Navigation/NavigationController.h"
#include "app/Reader/PdfTabViewModel.h"
#include "tests/app/Reader/View/ReaderViewFixture.h"
#include "tests/support/TestSupport.h"

#include <QFileInfo>
#include <QQuickItem>

#include <gtest/gtest.h>

using lumivelle::reader::PdfTabViewModel;
using namespace vellix::testing;

namespace {

// The page canvas of the real reader over an in-process worker.
class PageCanvasOverTheReaderTest : public ReaderViewFixture
{
protected:
    [[nodiscard]] PdfTabViewModel *Tab() const { return m_reader->SelectedDocument(); }
};

// A document whose second page lies landscape, zoomed in until that page is wider than the view: the
// horizontal scroll bar shows and the canvas scrolls sideways to the page's right edge.
TEST_F(PageCanvasOverTheReaderTest, ALandscapePageWiderThanTheViewScrollsSideways)
{
    const QString portrait = m_app.PagesPdf(QStringLiteral("portrait.pdf"), 3);
    const QString mixed = QFileInfo(portrait).absolutePath() + QStringLiteral("/mixed.pdf");
    const ProgramResult turned
        = RunProgram(QStringLiteral("qpdf"), {portrait, QStringLiteral("--rotate=+90:2"), QStringLiteral("--"), mixed});
    ASSERT_EQ(turned.ExitCode, 0) << turned.Output.toStdString();
    OpenFiles({mixed});
    Load();
    auto *canvas = Item(QStringLiteral("Pages"));
    ASSERT_NE(canvas, nullptr);
    m_reader->Navigation()->ActualSize();
    m_reader->Navigation()->ZoomIn();
    m_reader->Navigation()->ZoomIn();
    Tab()->GoToPage(2);
    Settle();

    const double viewWidth = canvas->width();
    const double contentWidth = canvas->property("contentWidth").toDouble();
    ASSERT_GT(contentWidth, viewWidth);
    auto *bar = Item(QStringLiteral("pagesHorizontalBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    canvas->setProperty("contentX", contentWidth - viewWidth);
    Settle();
    EXPECT_NEAR(canvas->property("contentX").toDouble(), contentWidth - viewWidth, 1);
}

} // namespace
