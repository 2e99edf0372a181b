// The presentation window loaded offscreen over a tab of the scripted worker, driven by real key and
// pointer events.

#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/Reader/ReaderTabs.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/support/RunUntil.h"
#include "tests/ui/QmlHarness.h"
#include "tests/ui/theming/ThemeFixture.h"
#include "ui/RelayCommand.h"
#include "ui/theming/ThemeManager.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using lumivelle::reader::PdfTabViewModel;
using quorin::core::settings::ThemePreference;
using quorin::ui::theming::ThemeResources;
using namespace vellix::testing;

namespace {

const QUrl windowUrl(QStringLiteral("qrc:/Lumivelle/Presentation/PresentationWindow.qml"));

class PresentationWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ThemeResources::SetCurrent(m_theme.get());
        m_tab->GoToPage(3);
    }

    void TearDown() override { ThemeResources::SetCurrent(nullptr); }

    void Load(ThemePreference theme)
    {
        quorin::ui::theming::ThemeManager::ApplyAppearance(m_theme.get(), Appearance(theme), QStringLiteral("#D63B3B"));
        m_view.Load(windowUrl, {{QStringLiteral("tab"), QVariant::fromValue<QObject *>(m_tab.get())}});
        m_view.Window()->showFullScreen(); // as the reader's view shows it
        Settle();
    }

    void Settle()
    {
        for (int i = 0; i < 3; ++i) {
            m_view.Settle();
        }
    }

    void Key(Qt::Key key)
    {
        QTest::keyClick(m_view.Window(), key);
        Settle();
    }

    [[nodiscard]] QString Counter() const { return m_view.Read(QStringLiteral("counter"), "text").toString(); }

    std::unique_ptr<ThemeResources> m_theme = MakeThemeResources();
    std::shared_ptr<FakePdfWorkerClient> m_client = FakePdfWorkerClient::Create();
    std::unique_ptr<PdfTabViewModel> m_tab
        = OpenFakeTab(*m_client, QStringLiteral("/docs/slides.pdf"), FakeDocument::WithPages(12, {400, 300}));
    QmlHarness m_view;
};

TEST_F(PresentationWindowTest, KeysAndPressesTurnThePagesAndEscapeLeavesTheTabThere)
{
    Load(ThemePreference::Dark);
    QQuickWindow *window = m_view.Window();
    EXPECT_EQ(window->visibility(), QWindow::FullScreen);
    EXPECT_EQ(window->title(), m_tab->Title());
    EXPECT_EQ(Counter(), QStringLiteral("3 / 12"));
    auto *slide = qobject_cast<QQuickItem *>(m_view.Find(QStringLiteral("slide")));
    ASSERT_NE(slide, nullptr);
    // The page fits the window, touching two of its sides.
    EXPECT_LE(slide->width(), window->width() + 0.5);
    EXPECT_LE(slide->height(), window->height() + 0.5);
    EXPECT_LT(std::min(window->width() - slide->width(), window->height() - slide->height()), 1);

    Key(Qt::Key_Right);
    Key(Qt::Key_Space);
    EXPECT_EQ(Counter(), QStringLiteral("5 / 12"));
    QTest::mouseClick(window, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(Counter(), QStringLiteral("4 / 12"));
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(Counter(), QStringLiteral("7 / 12"));
    Key(Qt::Key_5); // not a key of the show
    EXPECT_EQ(Counter(), QStringLiteral("7 / 12"));

    Key(Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(m_tab->CurrentPage(), 7);
}

TEST_F(PresentationWindowTest, ScreenshotOfAPage)
{
    Load(ThemePreference::Light);
    ASSERT_TRUE(RunUntil([&] { return m_view.Find(QStringLiteral("slide"))->property("width").toDouble() > 0; }));
    m_view.Screenshot(QStringLiteral("presentation.png"));
}

// The reader's page answers the present command with the window, full screen over its own window.
TEST(ReaderPresentationTest, ThePresentCommandOpensTheShowAndClosingItLeavesTheTabAtItsPage)
{
    LoadApplicationStrings();
    const std::unique_ptr<ThemeResources> theme = MakeThemeResources();
    ThemeResources::SetCurrent(theme.get());
    AppTestContext app;
    QCoreApplication::processEvents(); // the module's reader finishes its start
    const auto client = FakePdfWorkerClient::Create();
    lumivelle::ReaderPageViewModel reader(*app.Context, client, true);
    const QString path = app.PlainFile(QStringLiteral("slides.pdf"));
    client->AddDocument(path, FakeDocument::WithPages(5));
    PdfTabViewModel *tab = AwaitInTest(reader.OpenPathAsync(path, std::nullopt, true));
    ASSERT_NE(tab, nullptr);
    QmlHarness view;
    view.Load(QUrl(QStringLiteral("qrc:/Lumivelle/Reader/ReaderPageView.qml")),
        {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(&reader)}});

    EXPECT_EQ(reader.SelectedDocument(), tab);
    QSignalSpy requested(&reader, &lumivelle::ReaderPageViewModel::presentationRequested);
    reader.PresentCommand()->Execute();
    EXPECT_EQ(requested.count(), 1);
    QWindow *show = nullptr;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->objectName() == QStringLiteral("presentationWindow") && window->isVisible()) {
            show = window;
        }
    }
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->visibility(), QWindow::FullScreen);
    EXPECT_EQ(show->transientParent(), view.Window());
    // It asked for the foreground.
    ASSERT_TRUE(RunUntil([&] { return QGuiApplication::focusWindow() == show; }));
    auto *quick = qobject_cast<QQuickWindow *>(show);
    ASSERT_NE(quick, nullptr);
    ASSERT_NE(quick->activeFocusItem(), nullptr);
    EXPECT_EQ(quick->activeFocusItem()->objectName(), QStringLiteral("stage"));
    QTest::keyClick(show, Qt::Key_End);
    EXPECT_EQ(
        quick->findChild<QObject *>(QStringLiteral("counter"))->property("text").toString(), QStringLiteral("5 / 5"));
    QTest::keyClick(show, Qt::Key_Escape);
    view.Settle();
    EXPECT_EQ(tab->CurrentPage(), 5);
    EXPECT_TRUE(RunUntil([] {
        const auto windows = QGuiApplication::topLevelWindows();
        return std::none_of(windows.cbegin(), windows.cend(),
            [](const QWindow *window) { return window->objectName() == QStringLiteral("presentationWindow"); });
    }));
    AwaitInTest(tab->DisposeAsync());
    ThemeResources::SetCurrent(nullptr);
}

} // namespace
