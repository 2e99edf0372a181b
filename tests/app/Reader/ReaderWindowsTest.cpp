/*
 * Tests that a tab moved out of a reader gets a window with a reader of its own, and that closing
 * this window takes both away. The window manager watches the first reader, loads a small QML file
 * in place of the real page, and the test reaches the second reader through that file's viewModel
 * property. Closing is tried twice, refused and then agreed to, with scripted answers.
 */
#include "app/Reader/ReaderWindows.h"

#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Tabs/TabsController.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/QmlHarness.h"
#include "tests/ui/theming/ThemeFixture.h"
#include "ui/shell/SecondaryWindow.h"

#include <QCoreApplication>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

using lumivelle::ReaderPageViewModel;
using lumivelle::ReaderWindows;
using lumivelle::reader::PdfTabViewModel;
using vellix::testing::AwaitInTest;

namespace {

// A stand-in for the reader view: it shows which reader it was given.
constexpr const char *viewText = R"qml(
import QtQuick
Item {
    required property QtObject viewModel
    objectName: "readerView"
}
)qml";

class ReaderWindowsTest : public ::testing::Test
{
protected:
    // The view file is written here, after m_windows was given its URL. That is early enough,
    // because it is loaded when a tab is moved. The local QFile closes at the end of the
    // constructor, which puts the text on disk.
    ReaderWindowsTest()
    {
        m_app.Context->SetDialogs(m_dialogs);
        QCoreApplication::processEvents();
        QFile view(m_app.Root.filePath(QStringLiteral("ReaderView.qml")));
        EXPECT_TRUE(view.open(QIODevice::WriteOnly));
        view.write(viewText);
    }

    // Every name gets a scripted document of two pages before the open, and the result is the tab
    // in the given reader.
    PdfTabViewModel *Open(ReaderPageViewModel &reader, const QString &name)
    {
        const QString path = m_app.PlainFile(name);
        m_client->AddDocument(path, vellix::testing::FakeDocument::WithPages(2));
        return AwaitInTest(reader.TabsFeature()->OpenPathAsync(path, std::nullopt, true));
    }

    // Objects released with deleteLater are not reliably destroyed by processEvents alone, so
    // their deletion is sent explicitly. Several rounds are made because destroying one object can
    // post work or deletions for others.
    static void Settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The windows are the product's and read their brushes from the current theme.
    vellix::testing::CurrentTheme m_theme;
    vellix::testing::QmlHarness m_harness;
    vellix::testing::AppTestContext m_app;
    std::shared_ptr<vellix::testing::FakePdfWorkerClient> m_client = vellix::testing::FakePdfWorkerClient::Create();
    std::shared_ptr<vellix::testing::ScriptedDialogService> m_dialogs
        = std::make_shared<vellix::testing::ScriptedDialogService>();
    ReaderPageViewModel m_reader {*m_app.Context, m_client, false};
    // Last, so the windows go before the reader they watch and the engine they are built with.
    ReaderWindows m_windows {
        m_harness.Engine(), QUrl::fromLocalFile(m_app.Root.filePath(QStringLiteral("ReaderView.qml")))};
};

TEST_F(ReaderWindowsTest, AMovedTabGetsAWindowThatClosesWithItsReader)
{
    m_windows.Watch(m_reader);
    Open(m_reader, QStringLiteral("stays.pdf"));
    PdfTabViewModel *moved = Open(m_reader, QStringLiteral("moves.pdf"));
    // Clears itself when the tab is destroyed, which the end of the test relies on.
    QPointer<PdfTabViewModel> watched(moved);

    m_reader.CommandAs<quorin::ui::RelayCommand>("tabs.openInNewWindowCommand")
        ->Execute(QVariant::fromValue<QObject *>(moved));
    Settle();

    ASSERT_EQ(m_windows.Windows().size(), 1U);
    quorin::ui::shell::SecondaryWindow &window = *m_windows.Windows().front();
    EXPECT_TRUE(window.Window()->isVisible());
    auto *secondary = qobject_cast<ReaderPageViewModel *>(window.Content()->property("viewModel").value<QObject *>());
    ASSERT_NE(secondary, nullptr);
    // The very same tab object is in the second reader: it was handed over, not opened again.
    EXPECT_EQ(secondary->Tabs(), QList<PdfTabViewModel *> {moved});
    QPointer<ReaderPageViewModel> watchedReader(secondary);
    // The window is named after its document, with the changed mark once it changes.
    EXPECT_EQ(window.Window()->title(), QStringLiteral("moves.pdf \u2013 Vellix"));

    // A modified tab asks first: refused, the window stays open with it.
    moved->SetIsNew(true);
    // Marking the tab as new makes it count as changed, which puts the dot in the title and makes
    // the close ask.
    EXPECT_EQ(window.Window()->title(), QStringLiteral("moves.pdf \u2022 \u2013 Vellix"));
    m_dialogs->ChoiceAnswers.push_back(quorin::ui::services::DialogChoice::Cancel);
    window.Window()->close();
    Settle();
    EXPECT_EQ(m_windows.Windows().size(), 1U);
    EXPECT_TRUE(window.Window()->isVisible());

    // This answer lets the window close without saving. From here on the reference to the window
    // must not be used, since the list drops it.
    m_dialogs->ChoiceAnswers.push_back(quorin::ui::services::DialogChoice::Secondary);
    window.Window()->close();
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return m_windows.Windows().empty(); }));
    Settle();
    // Both the second reader and its tab are gone, while the first reader keeps the one tab that
    // was never moved.
    EXPECT_FALSE(watchedReader);
    EXPECT_FALSE(watched);
    EXPECT_EQ(m_reader.Tabs().size(), 1);
}

} // namespace
