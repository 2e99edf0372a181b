// The presentation window loaded offscreen over a tab of the scripted worker, driven by real key and
// pointer events.

#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "tests/app/Reader/ReaderTabs.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/support/RunUntil.h"
#include "tests/support/WorkerProcessTest.h"
#include "tests/ui/QmlHarness.h"
#include "tests/ui/theming/ThemeFixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using lumivelle::reader::PdfTabViewModel;
using quorin::core::settings::ThemePreference;
using quorin::ui::theming::ThemeResources;
using namespace vellix::testing;

namespace {

const QUrl windowUrl(QStringLiteral("qrc:/Lumivelle/Presentation/PresentationWindow.qml"));

// The members depend on their order: the client exists before the tab opened from it, and the view
// is destroyed first, while the tab and the theme it uses are still alive.
class PresentationWindowTest : public ::testing::Test
{
protected:
    // Runs before a test calls Load, so the window opens on page three.
    void SetUp() override { m_tab->GoToPage(3); }

    // The theme is applied first so that the window is created with it. The tab is handed over as
    // an initial property, which the QML needs from the start.
    void Load(ThemePreference theme)
    {
        m_theme.Apply(theme);
        m_view.Load(windowUrl, {{QStringLiteral("tab"), QVariant::fromValue<QObject *>(m_tab.get())}});
        m_view.Window()->showFullScreen(); // as the reader's view shows it
        Settle();
    }

    void Settle()
    {
        // One pass can queue further work, such as a new picture that changes the layout, so the
        // harness settles several times.
        for (int i = 0; i < 3; ++i) {
            m_view.Settle();
        }
    }

    // Sends the key through the window, so the QML key handling is tested along with the show.
    void Key(Qt::Key key)
    {
        QTest::keyClick(m_view.Window(), key);
        Settle();
    }

    // Reads the text the user sees, not the view model's value.
    [[nodiscard]] QString Counter() const { return m_view.Read(QStringLiteral("counter"), "text").toString(); }

    CurrentTheme m_theme;
    std::shared_ptr<FakePdfWorkerClient> m_client = FakePdfWorkerClient::Create();
    std::unique_ptr<PdfTabViewModel> m_tab
        = OpenFakeTab(*m_client, QStringLiteral("/docs/slides.pdf"), FakeDocument::WithPages(12, {400, 300}));
    QmlHarness m_view;
};

TEST_F(PresentationWindowTest, KeysAndPressesTurnThePagesAndEscapeLeavesTheTabThere)
{
    Load(ThemePreference::Light);
    QQuickWindow *window = m_view.Window();
    EXPECT_EQ(window->visibility(), QWindow::FullScreen);
    EXPECT_EQ(window->title(), m_tab->Title());
    EXPECT_EQ(window->color(), QColor(Qt::black)); // in every theme
    EXPECT_EQ(Counter(), QStringLiteral("3 / 12"));
    auto *slide = qobject_cast<QQuickItem *>(m_view.Find(QStringLiteral("slide")));
    ASSERT_NE(slide, nullptr);
    // The page fits the window, touching two of its sides.
    EXPECT_LE(slide->width(), window->width() + 0.5);
    // Half a unit allows for rounding when the picture's pixels are turned into DIP.
    EXPECT_LE(slide->height(), window->height() + 0.5);
    // The smaller of the two margins must be almost nothing; a slide with room on both axes would
    // be too small.
    EXPECT_LT(std::min(window->width() - slide->width(), window->height() - slide->height()), 1);

    Key(Qt::Key_Right);
    Key(Qt::Key_Space);
    EXPECT_EQ(Counter(), QStringLiteral("5 / 12"));
    // The right button goes back from five to four, and three left presses then go on to seven.
    QTest::mouseClick(window, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(Counter(), QStringLiteral("4 / 12"));
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(Counter(), QStringLiteral("7 / 12"));
    Key(Qt::Key_5); // not a key of the show
    EXPECT_EQ(Counter(), QStringLiteral("7 / 12"));

    Key(Qt::Key_Escape);
    // Escape has to hide the window itself, and the tab takes over the page reached in the show.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(m_tab->CurrentPage(), 7);
}

// A page of a real manual, to look at: sharp at the screen's own pixels, centred on black, the counter
// in the corner.
class PresentationScreenshotTest : public WorkerProcessTest
{
};

TEST_F(PresentationScreenshotTest, ScreenshotOfAManualPage)
{
    LoadApplicationStrings();
    // This fixture sets up no theme, so the test makes one and keeps it alive until the current
    // theme is cleared below.
    const std::unique_ptr<ThemeResources> theme = MakeThemeResources();
    ThemeResources::SetCurrent(theme.get());
    PdfTabViewModel tab(
        AwaitInTest(m_client->OpenAsync(WorkerRealPdf(m_dir, QStringLiteral("bzip2/manual.pdf")))), nullptr);
    tab.GoToPage(2);
    {
        // The inner scope destroys the window before the tab it shows is disposed.
        QmlHarness view;
        view.Load(windowUrl, {{QStringLiteral("tab"), QVariant::fromValue<QObject *>(&tab)}});
        view.Window()->showFullScreen();
        // A real worker renders in its own time; the slide has no width until its first picture is
        // there.
        ASSERT_TRUE(RunUntil([&] { return view.Find(QStringLiteral("slide"))->property("width").toDouble() > 0; }));
        view.Settle();
        // Writes an image for a person to look at; nothing is compared.
        view.Screenshot(QStringLiteral("presentation.png"));
    }
    AwaitInTest(tab.DisposeAsync());
    // The theme is destroyed when the test returns, so the global pointer must not go on referring
    // to it.
    ThemeResources::SetCurrent(nullptr);
}

} // namespace
