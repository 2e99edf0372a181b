/*
 * Exercises SecondaryWindow with a real QML engine, context, shell view model and dialog service.
 * SetUp builds these around a visible main window, and most tests then put content into a new
 * window through Open(). Activating such a window moves the owner of dialogs and the active toast
 * list to it, and closing it gives both back to the main window, so the tests read the service and
 * the shell side by side. Window changes and close questions take effect through the event loop,
 * which is why Settle() runs before the results are checked.
 */
#include "ui/shell/SecondaryWindow.h"

#include "platform/core/Errors.h"
#include "platform/localization/Localizer.h"
#include "platform/localization/StringTable.h"
#include "tests/ui/QmlHarness.h"
#include "tests/ui/shell/ShellDoubles.h"
#include "tests/ui/theming/ThemeFixture.h"
#include "ui/QmlEngineSetup.h"
#include "ui/QuickItems.h"
#include "ui/services/DialogService.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellViewModel.h"
#include "ui/theming/ThemeManager.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace quorin::ui::shell;
using quorin::localization::Localizer;
using quorin::localization::StringTable;
using quorin::ui::FindItem;
using quorin::ui::services::DialogService;
using quorin::ui::theming::ThemePreference;

namespace {

class SecondaryWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The software renderer draws without a GPU, so the windows and the screenshots need no
        // graphics driver.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        quorin::ui::ConfigureQmlEngine(engine);
        themes = vellix::testing::MakeThemeResources();
        // Only a raw pointer is handed over. The fixture keeps ownership in themes, so TearDown
        // has to clear the pointer before that member is destroyed.
        quorin::ui::theming::ThemeResources::SetCurrent(themes.get());
        quorin::ui::theming::ThemeManager::ApplyAppearance(
            themes.get(), vellix::testing::Appearance(ThemePreference::Light), QStringLiteral("#2F6FEB"));
        Localizer::Current().SetCulture(QStringLiteral("en"));
        // A failed assertion here ends SetUp and skips the test body, but TearDown still runs,
        // with no windows and a null shell.
        ASSERT_TRUE(fixture.Root.isValid());
        fixture.Create();
        shell = std::make_unique<ShellViewModel>(*fixture.Context, vellix::testing::TestFooterPages(), timer.Call());
        mainWindow.resize(800, 600);
        mainWindow.show();
        auto dialogs = std::make_shared<DialogService>(&mainWindow);
        // The raw pointer is kept for reading Owner(). It stays valid through the context's share,
        // because the local shared_ptr ends with SetUp.
        service = dialogs.get();
        fixture.Context->SetDialogs(dialogs);
    }

    void TearDown() override
    {
        // The windows go first, while the shell, the context and the engine still exist.
        windows.clear();
        shell.reset();
        quorin::ui::theming::ThemeResources::SetCurrent(nullptr);
    }

    // The returned reference stays valid when later calls grow the vector, since only the
    // unique_ptr moves and not the window it points to.
    SecondaryWindow &Open(const QString &text = QStringLiteral("Torn-off content"))
    {
        auto *content = new QQuickItem();
        content->setObjectName(QStringLiteral("content"));
        content->setProperty("label", text);
        windows.push_back(SecondaryWindow::Create(engine, fixture.Context.get(), content, &dataContext));
        SecondaryWindow &window = *windows.back();
        window.Window()->show();
        Settle();
        return window;
    }

    // Activation is only requested here. The window system reports it later as an event, so
    // nothing has changed owner until Settle() has run.
    static void Activate(QWindow *window)
    {
        window->requestActivate();
        Settle();
    }

    // processEvents() leaves out objects waiting on deleteLater(), so those deletions are sent by
    // hand. Handling an event can post another one, and the four rounds let such short chains run
    // to their end.
    static void Settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Members are destroyed in reverse order, so the engine, declared first, outlives the windows,
    // the shell and the context. Keep it above them.
    QQmlEngine engine;
    std::unique_ptr<quorin::ui::theming::ThemeResources> themes;
    vellix::testing::ContextFixture fixture;
    vellix::testing::ManualTimer timer;
    std::unique_ptr<ShellViewModel> shell;
    QQuickWindow mainWindow;
    DialogService *service = nullptr;
    QObject dataContext;
    std::vector<std::unique_ptr<SecondaryWindow>> windows;
};

// Content and data context are null here too, so the check on the message makes sure that the
// context is the argument refused.
TEST_F(SecondaryWindowTest, RefusesAMissingContext)
{
    try {
        (void)SecondaryWindow::Create(engine, nullptr, nullptr, nullptr);
        FAIL() << "a missing context was accepted";
    } catch (const quorin::core::ArgumentNullException &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("context")));
    }
}

TEST_F(SecondaryWindowTest, HostsTheContentOverItsDataContextAtTheDeclaredSize)
{
    SecondaryWindow &window = Open();
    QQuickWindow *quick = window.Window();
    // The declared size, or less on a screen too small for it.
    const QRect room = quick->screen()->availableGeometry();
    EXPECT_EQ(
        quick->width(), std::min<int>(SecondaryWindow::DefaultWidth, room.width() - SecondaryWindow::FrameAllowance));
    EXPECT_EQ(quick->height(),
        std::min<int>(SecondaryWindow::DefaultHeight, room.height() - SecondaryWindow::FrameAllowance));
    EXPECT_EQ(quick->minimumWidth(), SecondaryWindow::MinimumWidth);
    EXPECT_EQ(quick->minimumHeight(), SecondaryWindow::MinimumHeight);
    QQuickItem *host = FindItem(quick->contentItem(), QStringLiteral("Host"));
    ASSERT_NE(host, nullptr);
    // The host exposes the caller's own object, compared by address, not a copy of it.
    EXPECT_EQ(host->property("dataContext").value<QObject *>(), &dataContext);
    EXPECT_EQ(window.Content()->parentItem(), host);
    EXPECT_EQ(window.Content()->width(), host->width());
    // The content follows the host, and the host spans the window: a window 700 wide must give
    // content 700 wide without any call on the content.
    quick->resize(700, 500);
    Settle();
    EXPECT_EQ(window.Content()->width(), 700);
}

// A window opened on a 1280 x 720 screen (a laptop's, its panel taking 30 pixels) keeps its frame and
// title bar on the screen; on a large screen it has its declared size; never less than its minimum.
TEST_F(SecondaryWindowTest, ANewWindowFitsTheScreensFreeArea)
{
    struct Screen {
        const char *Name;
        QSize Free;
        QSize Expected;
    };
    // On the large screen the declared 1280 x 860 fits into 2560 x 1400 and is kept. On the laptop
    // neither side fits, so each becomes the free side less the frame allowance.
    const Screen screens[] = {
        {"Laptop", {1280, 690}, {1280 - SecondaryWindow::FrameAllowance, 690 - SecondaryWindow::FrameAllowance}},
        {"Large", {2560, 1400}, {1280, 860}},
    };
    for (const Screen &screen : screens) {
        SCOPED_TRACE(screen.Name);
        QWindow window;
        window.resize(SecondaryWindow::DefaultWidth, SecondaryWindow::DefaultHeight);
        // The free area starts 30 pixels down, below the panel. Its height counts, not its bottom
        // edge: working from 30 + 690 = 720 would make the window 30 pixels too tall.
        SecondaryWindow::FitToScreen(window, QRect(QPoint(0, 30), screen.Free));
        EXPECT_EQ(window.size(), screen.Expected);
    }
    // With only 500 x 300 free the minimum size wins over the fit, even if the window then reaches
    // past the free area.
    QWindow tiny;
    tiny.resize(SecondaryWindow::DefaultWidth, SecondaryWindow::DefaultHeight);
    SecondaryWindow::FitToScreen(tiny, QRect(0, 0, 500, 300));
    EXPECT_EQ(tiny.size(), QSize(SecondaryWindow::MinimumWidth, SecondaryWindow::MinimumHeight));
}

TEST_F(SecondaryWindowTest, TheLastActivatedWindowOwnsDialogsAndToastsUntilItCloses)
{
    SecondaryWindow &a = Open();
    SecondaryWindow &b = Open();
    // A is activated before B so that closing B leaves a real choice between the earlier owner and
    // the main window.
    Activate(a.Window());
    Activate(b.Window());
    EXPECT_EQ(service->Owner(), b.Window());
    shell->Notify(NotificationSeverity::Info, QStringLiteral("Saved"), QString());
    EXPECT_EQ(b.Toasts()->Count(), 1);
    EXPECT_EQ(shell->Toasts()->Count(), 0);

    b.Window()->close();
    Settle();
    // Closing hides the window without deleting it; Settle() has already carried out pending
    // deletions, and b can still be read.
    EXPECT_FALSE(b.Window()->isVisible());
    // Closing B gives everything to the main window, not to A, until A is activated again.
    EXPECT_EQ(service->Owner(), &mainWindow);
    // Null means that no secondary window takes the toasts, so the next notice lands in the
    // shell's own list.
    EXPECT_EQ(shell->ActiveToasts(), nullptr);
    shell->Notify(NotificationSeverity::Info, QStringLiteral("Printed"), QString());
    EXPECT_EQ(shell->Toasts()->Count(), 1);
    Activate(a.Window());
    EXPECT_EQ(service->Owner(), a.Window());
    EXPECT_EQ(shell->ActiveToasts(), a.Toasts());
}

TEST_F(SecondaryWindowTest, AContentThatSaysNoKeepsTheWindowOpenAndItsOwnership)
{
    SecondaryWindow &window = Open();
    int asked = 0;
    bool answer = false;
    // The question reads answer by reference each time it is asked, so changing the variable later
    // is enough to let the second close through.
    window.SetCanCloseAsync([&]() -> QCoro::Task<bool> {
        ++asked;
        co_return answer;
    });
    window.Window()->close();
    Settle();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(window.Window()->isVisible());
    // Asking took dialogs and toasts over, so the question showed over this window.
    EXPECT_EQ(service->Owner(), window.Window());
    EXPECT_EQ(shell->ActiveToasts(), window.Toasts());

    answer = true;
    window.Window()->close();
    Settle();
    // One question for each close() call: the close that follows a yes must not ask again.
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(window.Window()->isVisible());
    EXPECT_EQ(service->Owner(), &mainWindow);
}

TEST_F(SecondaryWindowTest, AFailingQuestionLeavesTheWindowOpen)
{
    SecondaryWindow &window = Open();
    // The co_return after the throw is never reached, but it makes the lambda a coroutine. Without
    // it the exception would leave the call itself instead of travelling inside the task.
    window.SetCanCloseAsync([]() -> QCoro::Task<bool> {
        throw quorin::core::InvalidOperationException(QStringLiteral("The document could not be checked."));
        co_return true;
    });
    window.Window()->close();
    Settle();
    // A question that fails counts as a no, so content whose state is unknown is not lost.
    EXPECT_TRUE(window.Window()->isVisible());
}

TEST_F(SecondaryWindowTest, ToastCardsShowTheirPartsAndTheDismissButtonRemovesOnlyItsCard)
{
    SecondaryWindow &window = Open();
    Activate(window.Window());
    // One notice has no message and the other has one, so both forms of the card are on screen for
    // the screenshots.
    shell->Notify(NotificationSeverity::Warning, QStringLiteral("Fonts were replaced"), QString());
    shell->Notify(NotificationSeverity::Error, QStringLiteral("The file could not be saved"),
        QStringLiteral("The folder is read-only."));
    Settle();
    ASSERT_EQ(window.Toasts()->Count(), 2);
    QQuickItem *list = FindItem(window.Window()->contentItem(), QStringLiteral("ToastList"));
    ASSERT_NE(list, nullptr);
    vellix::testing::SaveScreenshot(*window.Window(), QStringLiteral("secondary-window-light.png"));
    // The theme changes while the cards are showing, so the second picture shows items that were
    // restyled, not created anew.
    quorin::ui::theming::ThemeManager::ApplyAppearance(
        themes.get(), vellix::testing::Appearance(ThemePreference::Dark), QStringLiteral("#2F6FEB"));
    Settle();
    vellix::testing::SaveScreenshot(*window.Window(), QStringLiteral("secondary-window-dark.png"));

    // The newest card is the lowest; its dismiss button is clicked as a user would.
    QList<QQuickItem *> buttons;
    // The list may hold children that are not cards, so only those with a dismiss button are
    // counted.
    for (QQuickItem *card : list->childItems()) {
        if (QQuickItem *button = FindItem(card, QStringLiteral("dismissToast"))) {
            buttons.append(button);
        }
    }
    ASSERT_EQ(buttons.size(), 2);
    QQuickItem *last = buttons.back();
    // mouseClick() expects window coordinates, while the button's size is in its own. A button 20
    // wide whose left edge is at 600 is clicked at x = 610.
    const QPointF centre = last->mapToScene(QPointF(last->width() / 2, last->height() / 2));
    QTest::mouseClick(window.Window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    Settle();
    ASSERT_EQ(window.Toasts()->Count(), 1);
    // The older notice is left, which proves that the click removed the error's card and not just
    // one of the two.
    EXPECT_EQ(
        qobject_cast<NotificationItem *>(window.Toasts()->ObjectAt(0))->Title(), QStringLiteral("Fonts were replaced"));
    // The notice itself stays in the shell's list.
    EXPECT_EQ(shell->Notifications()->Count(), 2);
}

TEST_F(SecondaryWindowTest, ARightToLeftLanguageAtConstructionMirrorsTheWindowForGood)
{
    Localizer::Current().AddTables(
        {StringTable::Parse(QStringLiteral("ar"), QStringLiteral(R"({"common.ok":"موافق"})"))});
    Localizer::Current().SetCulture(QStringLiteral("ar"));
    SecondaryWindow &mirrored = Open();
    // Switching back before the second window opens shows that each window takes its direction
    // when it is built. It also keeps Arabic from staying set in the shared localizer.
    Localizer::Current().SetCulture(QStringLiteral("en"));
    SecondaryWindow &plain = Open();
    EXPECT_TRUE(mirrored.IsRightToLeft());
    EXPECT_FALSE(plain.IsRightToLeft());
    QQuickItem *list = FindItem(mirrored.Window()->contentItem(), QStringLiteral("ToastList"));
    // Mirrored anchors put the toasts in the bottom-left corner; a later switch leaves them there.
    EXPECT_EQ(list->x(), 16);
}

} // namespace
