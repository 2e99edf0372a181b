// The reader's page over the real reader model and a tab of the scripted worker: what the view does
// with the reader's requests to present a document and to focus the search box.

#include "app/Panels/PanelsController.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Search/SearchController.h"
#include "app/Tabs/TabsController.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/Reader/ReaderTabs.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/support/RunUntil.h"
#include "tests/ui/QmlHarness.h"
#include "tests/ui/theming/ThemeFixture.h"
#include "ui/RelayCommand.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using lumivelle::ReaderPageViewModel;
using lumivelle::reader::PdfTabViewModel;
using namespace vellix::testing;

namespace {

class ReaderViewNavigationTest : public ::testing::Test
{
protected:
    // The script is registered under the path before the reader opens it, and the view is loaded
    // last, over a reader that already has its tab selected for showing.
    void SetUp() override
    {
        LoadApplicationStrings();
        QCoreApplication::processEvents(); // the module's reader finishes its start
        const QString path = m_app.PlainFile(QStringLiteral("slides.pdf"));
        m_client->AddDocument(path, FakeDocument::WithPages(5));
        m_tab = AwaitInTest(m_reader.TabsFeature()->OpenPathAsync(path, std::nullopt, true));
        ASSERT_NE(m_tab, nullptr);
        m_view.Load(QUrl(QStringLiteral("qrc:/Lumivelle/Reader/ReaderPageView.qml")),
            {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(&m_reader)}});
    }

    // The tab is disposed while the reader, the client and the application still exist. Left to
    // the destructors, its asynchronous closing would have nobody to wait for it.
    void TearDown() override { AwaitInTest(m_tab->DisposeAsync()); }

    // Looks the show up among the application's top-level windows by object name, since the page
    // makes it and hands out no pointer. Null means that no show is open.
    [[nodiscard]] static QWindow *Presentation()
    {
        const auto windows = QGuiApplication::topLevelWindows();
        const auto found = std::find_if(windows.cbegin(), windows.cend(),
            [](const QWindow *window) { return window->objectName() == QStringLiteral("presentationWindow"); });
        return found == windows.cend() ? nullptr : *found;
    }

    // The order matters: the reader is built from the context and the client above it, and the
    // view, bound to the reader, comes last so that it is destroyed first.
    CurrentTheme m_theme;
    AppTestContext m_app;
    std::shared_ptr<FakePdfWorkerClient> m_client = FakePdfWorkerClient::Create();
    ReaderPageViewModel m_reader {*m_app.Context, m_client, true};
    PdfTabViewModel *m_tab = nullptr;
    QmlHarness m_view;
};

// The command only raises a request on the model; the window appears because the loaded page
// answers it. The show is a child of the page's window in the sense of transientParent, so it
// stays with it.
TEST_F(ReaderViewNavigationTest, PresentOpensTheShowFullScreenAndClosingItLeavesTheTabAtItsPage)
{
    qobject_cast<quorin::ui::RelayCommand *>(m_reader.Panels()->Command("presentCommand"))->Execute();
    QWindow *show = Presentation();
    ASSERT_NE(show, nullptr);
    EXPECT_TRUE(show->isVisible());
    EXPECT_EQ(show->visibility(), QWindow::FullScreen);
    EXPECT_EQ(show->transientParent(), m_view.Window());
    // It asked for the foreground.
    ASSERT_TRUE(RunUntil([&] { return QGuiApplication::focusWindow() == show; }));

    // End goes to the last page and Escape closes the show. With five pages, counted from one, the
    // tab must stand at 5 afterwards, so the position carries over from the show.
    QTest::keyClick(show, Qt::Key_End);
    QTest::keyClick(show, Qt::Key_Escape);
    m_view.Settle();
    EXPECT_EQ(m_tab->CurrentPage(), 5);
    EXPECT_TRUE(RunUntil([] { return Presentation() == nullptr; })); // made for one show
}

TEST_F(ReaderViewNavigationTest, FindFocusesTheSearchBox)
{
    auto *box = qobject_cast<QQuickItem *>(m_view.Find(QStringLiteral("SearchBox")));
    ASSERT_NE(box, nullptr);
    // Checked first, or the test would pass with a box that had the focus from the start.
    EXPECT_FALSE(box->hasActiveFocus());
    m_reader.Search()->FocusSearch();
    EXPECT_TRUE(box->hasActiveFocus());
}

} // namespace
