/*
 * Builds a shell window from QML over a test context and drives it with keys, mouse events and
 * view model calls, then checks both the items on screen and the state behind them. The fixture
 * fills a module with three pages and two commands; Vm() makes the view model on first use, and
 * Open() creates the window, attaches the view model and shows it. Input and changes are followed
 * by Settle(), which lets posted events run before a check. Both context and stored state outlive
 * a Reopen(), so a second window can be compared with the first. TearDown first ends the jobs,
 * then drops window and view model, and fails the test if a Qt or QML warning was recorded on the
 * way.
 */
#include "ui/shell/ShellWindow.h"

#include "ui/QuickItems.h"

#include "platform/core/Errors.h"
#include "platform/core/settings/AppSettings.h"
#include "platform/jobs/JobQueue.h"
#include "platform/localization/Localizer.h"
#include "platform/localization/StringTable.h"
#include "platform/storage/SettingsService.h"
#include "platform/storage/StateStore.h"
#include "tests/platform/jobs/JobTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/QmlHarness.h"
#include "tests/ui/services/DialogDriver.h"
#include "tests/ui/shell/ShellDoubles.h"
#include "tests/ui/theming/ThemeFixture.h"
#include "ui/QmlEngineSetup.h"
#include "ui/RelayCommand.h"
#include "ui/services/DialogService.h"
#include "ui/shell/CommandPaletteViewModel.h"
#include "ui/shell/NavigationGroup.h"
#include "ui/shell/NotificationAction.h"
#include "ui/shell/ShellState.h"
#include "ui/shell/ViewRegistry.h"
#include "ui/theming/ThemeManager.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSet>
#include <QtTest/QTest>

#include <QCoro/QCoroSignal>

#include <gtest/gtest.h>

#include <tuple>

using namespace quorin::ui::shell;
using quorin::ui::FindItem;
using quorin::localization::Localizer;
using quorin::localization::StringTable;
using quorin::ui::theming::ThemePreference;
using vellix::testing::ContextFixture;
using vellix::testing::ManualTimer;
using vellix::testing::TestPage;

namespace {

// Every warning of Qt or QML while a test runs; a view that loads cleanly leaves none.
class WarningRecorder
{
public:
    // The list is static and outlives a recorder, so it is emptied first; otherwise the warnings
    // of the test before would fail this one.
    WarningRecorder()
    {
        s_recorded.clear();
        // qInstallMessageHandler returns the handler it replaces. It is kept so that the
        // destructor can put it back when the test ends.
        m_previous = qInstallMessageHandler(&Record);
    }
    ~WarningRecorder() { qInstallMessageHandler(m_previous); }
    // A copy would restore the handler a second time from its own destructor, perhaps while
    // another recorder is listening.
    WarningRecorder(const WarningRecorder &) = delete;
    WarningRecorder &operator=(const WarningRecorder &) = delete;

    [[nodiscard]] static QStringList Recorded() { return s_recorded; }

private:
    // Qt takes a plain function pointer as its handler, with no room for an object. That is why
    // this function and the list it fills are static.
    static void Record(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        // Debug and info messages are dropped; warnings and the graver kinds are kept. Nothing is
        // passed on to the previous handler, so recorded text shows up only in the failure message
        // of TearDown.
        if (type != QtDebugMsg && type != QtInfoMsg) {
            s_recorded.append(message);
        }
    }

    // Shared by all recorders, so only one should be alive at a time: a second one would clear
    // what the first had gathered.
    static inline QStringList s_recorded;
    QtMessageHandler m_previous = nullptr;
};

// A page whose answer to "may the window close?" waits until the test gives it.
class SlowToClosePage : public PageViewModel
{
    Q_OBJECT

public:
    // The id is "editor" and the title comes from the key "test.editor". The page is alone in the
    // group "test.group.edit", so folding the other group leaves it showing.
    SlowToClosePage()
        : PageViewModel(QStringLiteral("editor"), QStringLiteral("test.editor"), QStringLiteral("Icon.Edit"))
    {
        SetNavigationGroupKey(QStringLiteral("test.group.edit"));
    }

    // Counts the calls of CanCloseAsync, so a test can tell that two closes led to one question.
    int Questions = 0;
    // When set, the question is answered without suspending. This is the path where a close can be
    // decided before the event that asked for it returns.
    bool AgreesAtOnce = false;

    // Counts the question, then either agrees at once or suspends until Answered is emitted and
    // returns the value the signal carried.
    QCoro::Task<bool> CanCloseAsync() override
    {
        ++Questions;
        if (AgreesAtOnce) {
            co_return true;
        }
        // The wait begins here, and an emission made earlier is lost. Tests therefore ask for the
        // close and settle before they emit Answered.
        co_return co_await qCoro(this, &SlowToClosePage::Answered);
    }

Q_SIGNALS:
    // Its argument becomes the result of the waiting CanCloseAsync. The class has Q_OBJECT inside
    // a .cpp file, so the moc include at the end of the file supplies the signal's body; without
    // it the program would not link.
    void Answered(bool allowed);
};

// Holds the surroundings of one window: engine, theme, context, timer and views. A test may change
// the context, the culture or the stored state before its first Vm() or Open(), since neither view
// model nor window exists until then.
class ShellWindowTest : public ::testing::Test
{
protected:
    // Given to ApplyAppearance here and again in the screenshot test, so that pictures in all
    // three themes start from the same accent.
    static inline const QString ProductAccent = QStringLiteral("#2F6FEB");

    void SetUp() override
    {
        // Set before the recorder listens: Qt notes that an earlier window of the program chose it already.
        vellix::testing::UseTestGraphicsApi();
        // From here to the end of TearDown a warning fails the test, including one raised while
        // the engine is configured or the window is destroyed.
        warnings.emplace();
        quorin::ui::ConfigureQmlEngine(engine);
        themes = vellix::testing::MakeThemeResources();
        // Passes a plain pointer; the fixture keeps the ownership. TearDown sets the current
        // resources back to null before the object goes.
        quorin::ui::theming::ThemeResources::SetCurrent(themes.get());
        // As start-up does: the theme and the accent with its derived shades.
        quorin::ui::theming::ThemeManager::ApplyAppearance(
            themes.get(), vellix::testing::Appearance(ThemePreference::Light), ProductAccent);
        // The texts behind the keys that the pages, groups and commands below name. Tests look for
        // these English words on screen, so a changed text here must be changed there too.
        Localizer::Current().AddTables({StringTable::Parse(QStringLiteral("en"), QStringLiteral(R"({
            "test.group.view": "View",
            "test.group.edit": "Edit",
            "test.reader": "Reader",
            "test.organizer": "Organizer",
            "test.editor": "Editor",
            "test.find": "Find in document",
            "test.print": "Print",
            "page.reader": "Reader"
        })"))});
        Localizer::Current().SetCulture(QStringLiteral("en"));
        ASSERT_TRUE(fixture.Root.isValid());
        // Each call makes new pages, which the returned vector owns, and points readerPage and
        // editorPage at the newest ones. A page pointer copied by a test before a Reopen() must
        // not be used after it.
        fixture.Module->Pages = [this] {
            std::vector<std::unique_ptr<PageViewModel>> pages;
            auto reader = std::make_unique<TestPage>(QStringLiteral("reader"), QStringLiteral("test.group.view"));
            readerPage = reader.get();
            pages.push_back(std::move(reader));
            // A plain PageViewModel for which no view is registered. It is the page at index 1,
            // which the tests of the "No view registered" text select by that index.
            pages.push_back(std::make_unique<PageViewModel>(
                QStringLiteral("organizer"), QStringLiteral("test.organizer"), QStringLiteral("Icon.Apps")));
            pages.back()->SetNavigationGroupKey(QStringLiteral("test.group.view"));
            auto editor = std::make_unique<SlowToClosePage>();
            editorPage = editor.get();
            pages.push_back(std::move(editor));
            return pages;
        };
        // Both commands only add a word to the list of executed ones, so a test can check which
        // ran, how often and in what order. The first has the gesture Ctrl+Shift+F; the second has
        // none and is reached through the palette or through a shortcut override.
        fixture.Module->Commands = [this] {
            std::vector<std::unique_ptr<ShellCommand>> commands;
            commands.push_back(std::make_unique<ShellCommand>(QStringLiteral("doc.find"), QStringLiteral("test.find"),
                new quorin::ui::RelayCommand([this] { executed.append(QStringLiteral("find")); }),
                QStringLiteral("Ctrl+Shift+F")));
            commands.push_back(std::make_unique<ShellCommand>(QStringLiteral("doc.print"), QStringLiteral("test.print"),
                new quorin::ui::RelayCommand([this] { executed.append(QStringLiteral("print")); }), std::nullopt));
            return commands;
        };
        fixture.Module->MutableProduct().IconResourceKey = QStringLiteral("Icon.FileDocument");
        // The handler is shared with the module. The fixture keeps its own handle so that tests
        // can report progress and release jobs while they run.
        fixture.Module->Handlers = {jobHandler};
        // Comes after the module has its pages, commands, icon and job handler, and before the
        // first use of fixture.Context.
        fixture.Create();
        // Only TestPage gets a view. The reader page therefore loads BaseView.qml, while a plain
        // PageViewModel falls back to the text that names its class.
        views.Register<TestPage>(
            QUrl::fromLocalFile(QStringLiteral(VELLIX_SOURCE_DIR "/tests/ui/qml/views/BaseView.qml")));
    }

    // The order matters: jobs end while the context and the view model still exist, the window
    // goes before the view model it was attached to, and the warnings are checked last so that
    // those of the teardown count as well.
    void TearDown() override
    {
        // Cancelling alone is not relied on: the handlers are also released, so that one still
        // held by the test can return. The wait below then sees the count of active jobs reach
        // zero.
        fixture.Context->Jobs()->CancelAll();
        jobHandler->ReleaseAll();
        EXPECT_TRUE(vellix::testing::ProcessUntil([this] { return fixture.Context->Jobs()->ActiveCount() == 0; }));
        // The window was given a plain pointer to the view model, so it must be destroyed first.
        window.reset();
        shell.reset();
        quorin::ui::theming::ThemeResources::SetCurrent(nullptr);
        // Prints the recorded messages one to a line, so a failure names the QML file or binding
        // that complained.
        EXPECT_TRUE(WarningRecorder::Recorded().isEmpty()) << WarningRecorder::Recorded().join(u'\n').toStdString();
        // Puts the previous message handler back, after the check has read the list.
        warnings.reset();
    }

    // Builds the view model on first use and returns the same one until Reopen() drops it. The
    // footer pages come from the test support, and the timer is the manual one, so toasts age only
    // when a test advances it.
    ShellViewModel &Vm()
    {
        if (!shell) {
            shell
                = std::make_unique<ShellViewModel>(*fixture.Context, vellix::testing::TestFooterPages(), timer.Call());
        }
        return *shell;
    }

    // The window built, attached and shown, as start-up does it.
    ShellWindow &Open()
    {
        window = ShellWindow::Create(engine, views);
        // The view model is attached before the window is shown, so the first frame already has
        // its pages and its placement.
        window->Attach(&Vm());
        window->Window()->show();
        Settle();
        return *window;
    }

    // A second run over the same data root: a new view model and a new window.
    ShellWindow &Reopen()
    {
        // Window first, then view model, as in TearDown. The context stays, and with it the stored
        // state that the new view model starts from. References taken from Open() or Vm() before
        // this call are dead afterwards. Calling it with no window open is fine: both resets then
        // do nothing.
        window.reset();
        shell.reset();
        return Open();
    }

    // Runs what is already posted, in four rounds, because handling one event may post the next.
    // It does not wait for time to pass; for delays, animations or jobs the tests use
    // ProcessUntil.
    static void Settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            // processEvents does not carry out deleteLater when no event loop is running, as in a
            // test body. Without this line, items removed from the view would still be found in
            // the tree.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Finds an item below the window's content by its name. A name not found is recorded as a
    // failure and null is returned, because a function with a result cannot use ASSERT. To check
    // that an item does not exist, call FindItem directly.
    [[nodiscard]] QQuickItem *Part(const QString &name) const
    {
        QQuickItem *item = FindItem(window->Window()->contentItem(), name);
        EXPECT_NE(item, nullptr) << name.toStdString();
        return item;
    }

    // The texts of every visible text item below the window's content, in tree order.
    [[nodiscard]] QStringList VisibleTexts(QQuickItem *scope = nullptr) const
    {
        QStringList texts;
        // No scope means the whole window. The text of the scope item itself is not included, only
        // that of the items below it.
        scope = scope != nullptr ? scope : window->Window()->contentItem();
        for (QQuickItem *child : scope->childItems()) {
            // A hidden item is skipped with all its children, so texts in a folded group or a
            // closed panel do not appear in the list.
            if (!child->isVisible()) {
                continue;
            }
            const QVariant text = child->property("text");
            // Only Text items and types derived from them count. A button or an input box also has
            // a "text" property, but it would add the same words twice or add what the user typed.
            if (child->inherits("QQuickText") && !text.toString().isEmpty()) {
                texts.append(text.toString());
            }
            texts += VisibleTexts(child);
        }
        return texts;
    }

    // Asks for the activation and waits for it, since the platform grants it later through events.
    // It gives up after 20 rounds. The ASSERT ends only this helper, not the test that called it.
    static void Activate(QWindow *target)
    {
        target->requestActivate();
        for (int i = 0; i < 20 && QGuiApplication::focusWindow() != target; ++i) {
            Settle();
        }
        ASSERT_EQ(QGuiApplication::focusWindow(), target);
    }

    // Sends the press and release straight to the window, which hands them to the item with the
    // focus. This skips Qt's shortcut handling, so tests that press a shortcut use QTest::keyClick
    // instead.
    void Key(int key, const QString &text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(window->Window(), &press);
        QCoreApplication::sendEvent(window->Window(), &release);
        Settle();
    }

    // Types a word one key at a time without modifiers. Qt's key codes follow the upper-case
    // letters: for "p", 'P' is 15 after 'A', which gives Key_A + 15, that is Key_P. The text keeps
    // the case it was given, and an empty string sends nothing.
    void Type(const QString &text)
    {
        for (const QChar c : text) {
            Key(Qt::Key_A + (c.toUpper().unicode() - u'A'), QString(c));
        }
    }

    // The point is in the item's own coordinates. A negative x, as in the default, stands for the
    // middle of the item.
    void Click(QQuickItem *item, QPointF at = {-1, -1})
    {
        if (at.x() < 0) {
            at = QPointF(item->width() / 2, item->height() / 2);
        }
        // Mouse events go to the window, not to the item, so whatever lies on top at that point
        // receives the click. That is how the tests notice an overlay that catches presses.
        QTest::mouseClick(window->Window(), Qt::LeftButton, Qt::NoModifier, item->mapToScene(at).toPoint());
        Settle();
    }

    // A picture of the window for a person to look at, beside the test programs.
    void SaveScreenshot(const char *file) const
    {
        vellix::testing::SaveSettledScreenshot(*window->Window(), QString::fromLatin1(file));
    }

    // Reads back what the shell stored under the key "shell". An empty result means that no close
    // has saved anything yet in this test.
    [[nodiscard]] std::optional<ShellState> StoredState() const
    {
        return fixture.Context->State().Get<ShellState>(QStringLiteral("shell"));
    }

    // Declared first and so destroyed last. It is optional because the recording must start only
    // after the graphics API has been chosen in SetUp.
    std::optional<WarningRecorder> warnings;
    // Declared before the window, so it is still there when the window and its QML items are
    // destroyed, even if TearDown did not get that far.
    QQmlEngine engine;
    std::unique_ptr<quorin::ui::theming::ThemeResources> themes;
    std::shared_ptr<vellix::testing::ScriptedHandler> jobHandler = std::make_shared<vellix::testing::ScriptedHandler>();
    ContextFixture fixture;
    // Time stands still until a test calls Advance, so a toast cannot vanish half-way through a
    // slow run.
    ManualTimer timer;
    ViewRegistry views;
    std::unique_ptr<ShellViewModel> shell;
    std::unique_ptr<ShellWindow> window;
    // Neither this pointer nor the next owns its page; both are set when the module makes the
    // pages.
    TestPage *readerPage = nullptr;
    SlowToClosePage *editorPage = nullptr;
    QStringList executed;
};

// Checks the window as it first appears: the window's own properties, the sidebar, the view of the
// selected page and the owner of the dialogs.
TEST_F(ShellWindowTest, LoadsFromItsModuleAndShowsTheShell)
{
    ShellWindow &shellWindow = Open();
    QQuickWindow *w = shellWindow.Window();

    EXPECT_EQ(ShellWindow::ViewUrl().toString(), QStringLiteral("qrc:/Quorin/Shell/ShellWindow.qml"));
    EXPECT_EQ(w->title(), QStringLiteral("Testix"));
    EXPECT_TRUE(w->flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(w->minimumSize(), QSize(760, 500));
    EXPECT_EQ(Part(QStringLiteral("productName"))->property("text").toString(), QStringLiteral("Testix"));
    EXPECT_FALSE(Part(QStringLiteral("tagline"))->isVisible());
    const QStringList texts = VisibleTexts(Part(QStringLiteral("Sidebar")));
    // The comparison ignores case because the table says "View" and "Edit", while the group
    // headers may be drawn in capitals.
    for (const char *expected : {"VIEW", "Reader", "Organizer", "EDIT", "Editor", "Collapse"}) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected), Qt::CaseInsensitive))
            << expected << " in " << texts.join(u'|').toStdString();
    }
    // The selected page's view comes from the view registry.
    auto *host = Part(QStringLiteral("pageHost"));
    auto *view = host->property("view").value<QQuickItem *>();
    ASSERT_NE(view, nullptr);
    // The text ends in the id of the page, so it shows that the view was bound to the reader page
    // and not merely loaded.
    EXPECT_EQ(view->property("text").toString(), QStringLiteral("base:reader"));
    EXPECT_EQ(view->size(), host->size());
    // The dialogs are now owned by this window.
    auto *dialogs = dynamic_cast<quorin::ui::services::DialogService *>(&fixture.Context->Dialogs());
    // The cast to a pointer gives null instead of throwing when the context holds another kind of
    // dialog service, so the test can stop with a clear message.
    ASSERT_NE(dialogs, nullptr);
    EXPECT_EQ(dialogs->MainWindow(), w);
}

TEST_F(ShellWindowTest, NavigationFollowsThePageChosenInTheSidebar)
{
    Open();
    // Index 1 is the organizer page, the plain PageViewModel that has no entry in the registry.
    auto *organizer = Vm().Pages()->At(1);
    Vm().SetSelectedPage(organizer);
    Settle();
    // A page without a registered view shows so, instead of failing.
    auto *view = Part(QStringLiteral("pageHost"))->property("view").value<QQuickItem *>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->property("text").toString(), QStringLiteral("No view registered for PageViewModel"));
}

TEST_F(ShellWindowTest, AttachRefusesAMissingViewModelAndASecondAttach)
{
    auto created = ShellWindow::Create(engine, views);
    // Caught by hand instead of with EXPECT_THROW, because the message is checked too: it has to
    // name the argument "vm".
    try {
        created->Attach(nullptr);
        FAIL() << "no exception";
    } catch (const quorin::core::ArgumentNullException &error) {
        EXPECT_TRUE(QString::fromStdString(error.what()).contains(QStringLiteral("vm")));
    }
    // Works after the refused call, so a null view model must leave the window unattached. The
    // same call once more must throw, although the view model is the same one.
    created->Attach(&Vm());
    EXPECT_THROW(created->Attach(&Vm()), quorin::core::InvalidOperationException);
}

TEST_F(ShellWindowTest, ShortcutsRunTheirCommandsAndFollowOverrides)
{
    ShellWindow &shellWindow = Open();
    QQuickWindow *w = shellWindow.Window();
    // A shortcut belongs to the active window, so the window has to hold the focus before keys are
    // sent.
    Activate(w);

    QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    Settle();
    EXPECT_EQ(executed, QStringList {QStringLiteral("find")});

    // A blank override removes the gesture and its shortcut as soon as the commands are reported.
    quorin::core::settings::AppSettings settings = fixture.Context->Settings().Current();
    // The map is shared and constant, so a new one is put in its place instead of changing the old
    // one. Here "doc.find" loses its gesture and "doc.print", which had none, gets Ctrl+Shift+Y.
    settings.ShortcutOverrides
        = std::make_shared<const quorin::core::settings::ShortcutMap>(quorin::core::settings::ShortcutMap {
            {QStringLiteral("doc.find"), QString()}, {QStringLiteral("doc.print"), QStringLiteral("Ctrl+Shift+Y")}});
    fixture.Context->Settings().Save(settings);
    Settle();
    QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(w, Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier);
    Settle();
    // Ctrl+Shift+F was pressed a second time but added no second "find"; only the new gesture ran
    // its command.
    EXPECT_EQ(executed, (QStringList {QStringLiteral("find"), QStringLiteral("print")}));
}

TEST_F(ShellWindowTest, CloseWithAPageThatRefusesAsksOnceAndKeepsTheWindow)
{
    ShellWindow &shellWindow = Open();
    QQuickWindow *w = shellWindow.Window();

    // Two closes while the page still thinks: the second must join the question already asked, so
    // the count stays at 1.
    w->close();
    w->close();
    Settle();
    EXPECT_EQ(editorPage->Questions, 1);
    Q_EMIT editorPage->Answered(false);
    Settle();
    EXPECT_TRUE(w->isVisible());
    // A refused close must leave no trace: the placement is written only once the pages have
    // agreed.
    EXPECT_FALSE(StoredState().has_value());

    // The next close asks again; agreed, it saves the placement and closes, and later closes pass.
    w->close();
    Settle();
    EXPECT_EQ(editorPage->Questions, 2);
    Q_EMIT editorPage->Answered(true);
    Settle();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(StoredState().has_value());
    // Shown and closed again after the agreement: the window goes at once, and the count of
    // questions stays at 2.
    w->show();
    w->close();
    Settle();
    EXPECT_EQ(editorPage->Questions, 2);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(ShellWindowTest, PagesThatAgreeAtOnceLetTheCloseBoxCloseTheWindow)
{
    ShellWindow &shellWindow = Open();
    // Set after Open(), because the page is made along with the view model. The answer now comes
    // without a wait, so the close can be settled while its event is still being handled.
    editorPage->AgreesAtOnce = true;

    shellWindow.Window()->close();
    Settle();

    EXPECT_EQ(editorPage->Questions, 1);
    EXPECT_FALSE(shellWindow.Window()->isVisible());
}

TEST_F(ShellWindowTest, ExitCommandTakesTheConfirmedCloseRoad)
{
    ShellWindow &shellWindow = Open();
    // Goes through the view model, as the exit command does, yet the editor page is asked just as
    // it is by the window's close button.
    Vm().RequestExit();
    Settle();
    EXPECT_EQ(editorPage->Questions, 1);
    Q_EMIT editorPage->Answered(true);
    Settle();
    EXPECT_FALSE(shellWindow.Window()->isVisible());
}

// The system's request to end (a logout) waits for no answer, but leaves the same state behind as a close.
TEST_F(ShellWindowTest, ClosingAtTheSystemsRequestSavesTheStateWithoutAsking)
{
    ShellWindow &shellWindow = Open();
    Vm().Navigate(QStringLiteral("organizer"));
    Settle();

    // The page would hold its answer back for ever here, as the test emits none. The count of 0
    // shows that it was not even asked.
    shellWindow.CloseWithoutAsking();
    Settle();

    EXPECT_EQ(editorPage->Questions, 0);
    EXPECT_FALSE(shellWindow.Window()->isVisible());
    const std::optional<ShellState> saved = StoredState();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->SelectedPageId, QStringLiteral("organizer"));
    // The window still has its size after it closed, so it can be compared with the saved one.
    // Width is stored as a double.
    EXPECT_DOUBLE_EQ(saved->Width, shellWindow.Window()->width());
}

TEST_F(ShellWindowTest, CloseAfterConfirmSavesThePlacementAndAReopenRestoresIt)
{
    ShellWindow &first = Open();
    // Positions are given relative to the free area of the screen, so the test does not depend on
    // where a panel lies. The size of 780 by 520 is just above the minimum of 760 by 500 and is
    // not cut down to it.
    const QRect area = first.Window()->screen()->availableGeometry();
    first.Window()->resize(780, 520);
    first.Window()->setPosition(area.topLeft() + QPoint(7, 9));
    Vm().SetSidebarWidth(300);
    Settle();

    // The task is started but not awaited yet: it waits for the editor page, whose answer this
    // test has to give first. Awaiting it here would never end.
    auto closing = first.CloseAfterConfirmAsync();
    Settle();
    Q_EMIT editorPage->Answered(true);
    EXPECT_TRUE(vellix::testing::AwaitInTest(std::move(closing)));
    const std::optional<ShellState> saved = StoredState();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->Width, 780);
    EXPECT_EQ(saved->Height, 520);
    EXPECT_EQ(QPoint(saved->X, saved->Y), area.topLeft() + QPoint(7, 9));
    EXPECT_FALSE(saved->Maximized);
    EXPECT_EQ(saved->SidebarWidth, 300);

    // From here on "first" refers to a destroyed window. The new view model reads the state saved
    // above, and the new window takes its size, position and sidebar width from it.
    QQuickWindow *w = Reopen().Window();
    EXPECT_EQ(w->size(), QSize(780, 520));
    EXPECT_EQ(w->position(), area.topLeft() + QPoint(7, 9));
    EXPECT_EQ(Part(QStringLiteral("Sidebar"))->width(), 300);
}

// One stored placement and what should become of it. The size and the offset are written into the
// state before the window is opened.
struct RestoreCase {
    const char *Name;
    double Width;
    double Height;
    QPoint Offset; // from the working area's top-left corner
    bool Clamped; // else: centred
};

// GoogleTest finds this function by its argument's type and prints the name of the case instead of
// its raw bytes.
void PrintTo(const RestoreCase &c, std::ostream *out)
{
    *out << c.Name;
}

// Adds the parameter to the same fixture, so these cases have the full SetUp and TearDown, the
// check for warnings included.
class ShellWindowRestoreTest : public ShellWindowTest, public ::testing::WithParamInterface<RestoreCase>
{
};

TEST_P(ShellWindowRestoreTest, KeepsTheWindowOnTheScreen)
{
    const RestoreCase &c = GetParam();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ShellState state;
    state.Width = c.Width;
    state.Height = c.Height;
    state.X = area.x() + c.Offset.x();
    state.Y = area.y() + c.Offset.y();
    // Stored before Open(), because the view model is built there and has to find the state on its
    // first read.
    fixture.Context->State().Set(QStringLiteral("shell"), state);

    QQuickWindow *w = Open().Window();
    const QRect frame(w->position(), w->size());
    // A clamped window must lie wholly inside the free area. Otherwise the stored position is
    // given up, and the window must share its middle with the area.
    if (c.Clamped) {
        EXPECT_TRUE(area.contains(frame)) << c.Name;
    } else {
        EXPECT_EQ(frame.center(), area.center());
    }
}

// 3000 by 2000 has to shrink to an ordinary screen. A window 5000 to the left and above touches no
// screen and is centred, and so is one whose stored 100 by 100 lies below the minimum of 760 by
// 500. The lambda makes the name of each case part of the test's name.
INSTANTIATE_TEST_SUITE_P(Placements, ShellWindowRestoreTest,
    ::testing::Values(RestoreCase {"LargerThanTheScreen", 3000, 2000, QPoint(40, 40), true},
        RestoreCase {"OnTheBottomRightEdge", 760, 500, QPoint(-1, -1), true},
        RestoreCase {"OnNoScreen", 800, 560, QPoint(-5000, -5000), false},
        RestoreCase {"BelowTheMinimumIsIgnored", 100, 100, QPoint(-5000, 0), false}),
    [](const auto &info) { return std::string(info.param.Name); });

// FitOnScreen works on plain numbers, so screens of any size and scale can be tried here without a
// window or the fixture.
TEST(ShellWindowFit, FitsSizeAndPositionIntoTheWorkingArea)
{
    struct Case {
        QRect Area;
        double Scale;
        double Width, Height;
        QPoint Position;
        WindowPlacement Expected;
    };
    // Sizes are in units, positions in the pixels of the area. Third case: the right edge allows x
    // up to 1920 - 800 = 1120 and y up to 1080 - 600 = 480. At scale 2 an area of 2560 is 1280
    // units wide, so 1600 becomes 1280; a width of 1000 units covers 2000 pixels and leaves x at
    // most 2560 - 2000 = 560. On the left screen x rises from -2000 to the edge at -1280.
    const Case cases[] = {
        // A window larger than the working area lands at its top-left corner, at its size.
        {QRect(0, 0, 1920, 1080), 1.0, 3000, 2000, QPoint(500, 400), {1920, 1080, QPoint(0, 0)}},
        // A window that fits stays where it was.
        {QRect(0, 0, 1920, 1080), 1.0, 800, 600, QPoint(100, 50), {800, 600, QPoint(100, 50)}},
        // Hanging over the right and bottom edges: moved back inside.
        {QRect(0, 0, 1920, 1080), 1.0, 800, 600, QPoint(1800, 1000), {800, 600, QPoint(1120, 480)}},
        // At scale 2 the working area holds half as many units.
        {QRect(0, 0, 2560, 1440), 2.0, 1600, 600, QPoint(0, 0), {1280, 600, QPoint(0, 0)}},
        {QRect(0, 0, 2560, 1440), 2.0, 1000, 600, QPoint(2000, 100), {1000, 600, QPoint(560, 100)}},
        // A second screen to the left, with negative coordinates.
        {QRect(-1280, 0, 1280, 1024), 1.0, 900, 700, QPoint(-2000, -50), {900, 700, QPoint(-1280, 0)}},
    };
    for (const Case &c : cases) {
        const WindowPlacement fitted = ShellWindow::FitOnScreen(c.Area, c.Scale, c.Width, c.Height, c.Position);
        EXPECT_EQ(fitted.Width, c.Expected.Width);
        EXPECT_EQ(fitted.Height, c.Expected.Height);
        EXPECT_EQ(fitted.Position, c.Expected.Position) << c.Position.x() << "," << c.Position.y();
    }
}

TEST_F(ShellWindowTest, PaletteOpensFiltersAndRunsByKeyboard)
{
    Open();
    CommandPaletteViewModel *palette = Vm().Palette();
    // Opens the palette by mouse; the input must take the focus by itself, as the letters typed
    // next go to whatever item has it.
    Click(Part(QStringLiteral("searchButton")));
    ASSERT_TRUE(palette->IsOpen());
    EXPECT_TRUE(Part(QStringLiteral("paletteOverlay"))->isVisible());
    EXPECT_TRUE(Part(QStringLiteral("PaletteInput"))->hasActiveFocus());

    Type(QStringLiteral("pri"));
    EXPECT_EQ(palette->Query(), QStringLiteral("pri"));
    // "pri" leaves only the Print command, so Enter can run nothing else.
    ASSERT_EQ(palette->Results()->Count(), 1);
    Key(Qt::Key_Up); // the first result stays selected
    Key(Qt::Key_Return);
    EXPECT_EQ(executed, QStringList {QStringLiteral("print")});
    EXPECT_FALSE(palette->IsOpen());

    // Opened a second time to check Escape as well. The list of executed commands was compared
    // before this.
    palette->Open();
    Settle();
    Key(Qt::Key_Escape);
    EXPECT_FALSE(palette->IsOpen());
}

TEST_F(ShellWindowTest, PaletteRunsADoubleClickedCommand)
{
    Open();
    CommandPaletteViewModel *palette = Vm().Palette();
    palette->Open();
    Settle();
    Type(QStringLiteral("find"));
    ASSERT_EQ(palette->Results()->Count(), 1);
    QQuickItem *list = Part(QStringLiteral("PaletteList"));
    // A point near the top of the list, inside its first row. The query leaves one result, so this
    // row is the Find command.
    QTest::mouseDClick(window->Window(), Qt::LeftButton, Qt::NoModifier, list->mapToScene(QPointF(40, 10)).toPoint());
    Settle();
    EXPECT_EQ(executed, QStringList {QStringLiteral("find")});
    EXPECT_FALSE(palette->IsOpen());
}

TEST_F(ShellWindowTest, PaletteClosesOnTheBackdropButNotOnItsCard)
{
    Open();
    CommandPaletteViewModel *palette = Vm().Palette();
    palette->Open();
    Settle();
    auto *card = Part(QStringLiteral("paletteCard"));
    // The card starts 72 below the top of the window; the overlay around it is the backdrop.
    EXPECT_EQ(card->mapToScene(QPointF()).y(), 72);
    // Four units above the card's lower edge. The card has to keep the press for itself, or it
    // would reach the backdrop and close the palette.
    Click(card, QPointF(card->width() / 2, card->height() - 4));
    EXPECT_TRUE(palette->IsOpen());
    // Close to the left edge, well beside the card, so the press lands on the backdrop.
    Click(Part(QStringLiteral("paletteOverlay")), QPointF(10, 600));
    EXPECT_FALSE(palette->IsOpen());
}

TEST_F(ShellWindowTest, SidebarResizerFollowsKeysAndResetsOnDoubleClick)
{
    Open();
    QQuickItem *sidebar = Part(QStringLiteral("Sidebar"));
    QQuickItem *resizer = Part(QStringLiteral("SidebarResizer"));
    // The width drawn while the user has chosen none. The double click below returns to this
    // state, in which the view model holds 0.
    EXPECT_EQ(sidebar->width(), 228); // the theme's width
    resizer->forceActiveFocus();
    Key(Qt::Key_Right);
    // One key press moves the edge by 16, counted from the width on screen: 228 + 16 = 244.
    EXPECT_EQ(Vm().SidebarWidth(), 244);
    EXPECT_EQ(sidebar->width(), 244);
    // Twenty more steps of 16 would give 244 + 320 = 564; the width has to stop at the maximum
    // instead.
    for (int i = 0; i < 20; ++i) {
        Key(Qt::Key_Right);
    }
    EXPECT_EQ(Vm().SidebarWidth(), ShellViewModel::MaxSidebarWidth);

    // A drag follows the pointer and stops at the smallest width.
    const QPoint grip = resizer->mapToScene(QPointF(3, 200)).toPoint();
    QTest::mousePress(window->Window(), Qt::LeftButton, Qt::NoModifier, grip);
    EXPECT_TRUE(resizer->property("classes").toString().contains(QStringLiteral("dragging")));
    QTest::mouseMove(window->Window(), QPoint(300, 200));
    // The sidebar starts at x = 0, so a pointer at 300 means a width of 300. No Settle() is
    // needed: the width follows while the mouse event is handled.
    EXPECT_EQ(Vm().SidebarWidth(), 300);
    QTest::mouseMove(window->Window(), QPoint(20, 200));
    EXPECT_EQ(Vm().SidebarWidth(), ShellViewModel::MinSidebarWidth);
    QTest::mouseRelease(window->Window(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 200));
    EXPECT_FALSE(resizer->property("classes").toString().contains(QStringLiteral("dragging")));

    QTest::mouseDClick(
        window->Window(), Qt::LeftButton, Qt::NoModifier, resizer->mapToScene(QPointF(3, 200)).toPoint());
    Settle();
    // 0 stands for "no width chosen", not for a sidebar of no width: the item is drawn at the
    // theme's 228 again.
    EXPECT_EQ(Vm().SidebarWidth(), 0);
    EXPECT_EQ(sidebar->width(), 228);

    Vm().SetIsSidebarCollapsed(true);
    Settle();
    // Collapsed, the sidebar has a fixed width of its own, and the resizer is hidden because there
    // is nothing to drag.
    EXPECT_EQ(sidebar->width(), 56);
    EXPECT_EQ(Part(QStringLiteral("CollapseIcon"))->rotation(), 180);
    EXPECT_FALSE(resizer->isVisible());
}

TEST_F(ShellWindowTest, FoldedGroupsAndTheCollapsedSidebarShowWhatTheyShould)
{
    Open();
    QQuickItem *sidebar = Part(QStringLiteral("Sidebar"));
    // The first group is "View", with the reader and organizer pages. Folding it must not touch
    // the editor, which is in the other group.
    NavigationGroup *view = Vm().NavigationGroups()->At(0);
    view->SetIsExpanded(false);
    Settle();
    QStringList texts = VisibleTexts(sidebar);
    EXPECT_FALSE(texts.contains(QStringLiteral("Reader")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Editor")));

    // Collapsed: no headers, titles or label, but the icons of every group, folded or not.
    Vm().SetIsSidebarCollapsed(true);
    Settle();
    texts = VisibleTexts(sidebar);
    EXPECT_TRUE(texts.isEmpty()) << texts.join(u'|').toStdString();
    int visibleIcons = 0;
    // A std::function, because a lambda kept in an auto variable cannot call itself by name. It
    // goes down only into visible items, so a row in a hidden group is not counted.
    std::function<void(QQuickItem *)> count = [&](QQuickItem *item) {
        for (QQuickItem *child : item->childItems()) {
            if (child->isVisible()) {
                // QML types are classes named after their file.
                visibleIcons
                    += QString::fromLatin1(child->metaObject()->className()).startsWith(u"NavPageItem") ? 1 : 0;
                count(child);
            }
        }
    };
    // Reader and Organizer count too, although their group was folded above: folding has no effect
    // while the sidebar is collapsed.
    count(sidebar);
    EXPECT_EQ(visibleIcons, 6); // three module pages and three footer pages
}

TEST_F(ShellWindowTest, RightToLeftMirrorsTheLayoutAndTheResizerKeys)
{
    Localizer::Current().AddTables(
        {StringTable::Parse(QStringLiteral("ar"), QStringLiteral(R"({"test.reader":"قارئ"})"))});
    // Changed before Open(), so the window is laid out from right to left from its first frame.
    Localizer::Current().SetCulture(QStringLiteral("ar"));
    Open();
    QQuickItem *sidebar = Part(QStringLiteral("Sidebar"));
    EXPECT_GT(sidebar->mapToScene(QPointF()).x(), window->Window()->width() / 2.0); // the sidebar is on the right
    Part(QStringLiteral("SidebarResizer"))->forceActiveFocus();
    Key(Qt::Key_Right);
    // Mirrored, the Right key moves the edge towards the sidebar's side of the window and makes it
    // narrower: 228 - 16 = 212. Two presses of Left then give 212 + 32 = 244.
    EXPECT_EQ(Vm().SidebarWidth(), 228 - 16);
    Key(Qt::Key_Left);
    Key(Qt::Key_Left);
    EXPECT_EQ(Vm().SidebarWidth(), 228 + 16);
    // Changed while the window is open: the layout has to turn round without a new window, which
    // puts the sidebar back at x = 0.
    Localizer::Current().SetCulture(QStringLiteral("en"));
    Settle();
    EXPECT_EQ(sidebar->mapToScene(QPointF()).x(), 0);
}

TEST_F(ShellWindowTest, TitleBarAndFullScreenChangeTheWindowState)
{
    QQuickWindow *w = Open().Window();
    // Just after the product name, where no button is at any window width.
    QQuickItem *name = Part(QStringLiteral("productName"));
    const QPoint free = name->mapToScene(QPointF(name->width() + 12, name->height() / 2)).toPoint();
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, free);
    Settle();
    EXPECT_EQ(w->windowState(), Qt::WindowMaximized);

    // Emitted here in place of the command that asks for full screen. The window has to remember
    // that it was maximized, because the second request must lead back to that state and not to
    // the normal one.
    Q_EMIT Vm().FullScreenToggleRequested();
    Settle();
    EXPECT_EQ(w->windowState(), Qt::WindowFullScreen);
    Q_EMIT Vm().FullScreenToggleRequested();
    Settle();
    EXPECT_EQ(w->windowState(), Qt::WindowMaximized);

    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, free, 1000); // a new double click, not a third tap
    Settle();
    EXPECT_EQ(w->windowState(), Qt::WindowNoState);
}

TEST_F(ShellWindowTest, DroppedLocalFilesReachThePages)
{
    ShellWindow &shellWindow = Open();
    // Makes the reader, the selected page, accept the offer; the count of offers tells whether the
    // files reached it.
    readerPage->TakesDrops = true;
    const QList<QUrl> urls {
        QUrl::fromLocalFile(QStringLiteral("/tmp/a.pdf")), QUrl(QStringLiteral("https://example.org/b.pdf"))};
    // One local file among the URLs is enough for the drag to be accepted. The web address alone
    // is refused.
    EXPECT_TRUE(shellWindow.acceptsDrag(urls));
    EXPECT_FALSE(shellWindow.acceptsDrag({QUrl(QStringLiteral("https://example.org/b.pdf"))}));
    shellWindow.dropFiles(urls);
    Settle();
    // One drop makes one offer, however many URLs it holds.
    EXPECT_EQ(readerPage->DropOffers, 1);

    // The same through the window's own drag and drop events.
    QMimeData data;
    data.setUrls(urls);
    const QPoint at(600, 400);
    // The events keep only a pointer to the data, so the data must live until both have been
    // handled. The enter event comes first, as in a real drag, and must be accepted before a drop
    // makes sense.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(shellWindow.Window(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(shellWindow.Window(), &drop);
    Settle();
    EXPECT_EQ(readerPage->DropOffers, 2);
}

TEST_F(ShellWindowTest, NotificationsShowAsToastsAndInTheCentre)
{
    Open();
    EXPECT_FALSE(Part(QStringLiteral("unreadBadge"))->isVisible());
    Vm().SetIsNotificationCenterOpen(true);
    Settle();
    EXPECT_TRUE(Part(QStringLiteral("notificationsEmpty"))->isVisible());
    // Closed again before the notices arrive, so that both count as unread and the badge shows 2.
    Vm().SetIsNotificationCenterOpen(false);
    Vm().Notify(NotificationSeverity::Success, QStringLiteral("Saved"), QStringLiteral("report.pdf was written."));
    Vm().Notify(NotificationSeverity::Error, QStringLiteral("Could not open"), QString());
    Settle();
    EXPECT_TRUE(Part(QStringLiteral("unreadBadge"))->isVisible());
    EXPECT_EQ(Part(QStringLiteral("unreadText"))->property("text").toString(), QStringLiteral("2"));
    EXPECT_TRUE(VisibleTexts(Part(QStringLiteral("toastHost"))).contains(QStringLiteral("report.pdf was written.")));

    Vm().SetIsNotificationCenterOpen(true);
    Settle();
    // The open centre lists the same notices, so the toasts give way to it. They return when it
    // closes, because the manual timer has not moved and they are not yet due to leave.
    EXPECT_FALSE(Part(QStringLiteral("toastHost"))->isVisible());
    const QStringList centre = VisibleTexts(Part(QStringLiteral("notificationCenter")));
    EXPECT_TRUE(centre.contains(QStringLiteral("Could not open")));
    EXPECT_FALSE(centre.contains(QStringLiteral("No notifications.")));
    Vm().SetIsNotificationCenterOpen(false);
    Settle();
    EXPECT_TRUE(Part(QStringLiteral("toastHost"))->isVisible());
}

// A toast's buttons can be pressed while their commands can run: an action whose document has gone, or
// whose command has, is shown disabled.
TEST_F(ShellWindowTest, AToastWithActionsShowsThemInsteadOfItsSeverityUsableWhileTheyCanRun)
{
    Open();
    int retries = 0;
    bool online = false;
    // Both flags are captured by reference and must outlive the window's use of the command. The
    // view model is the parent and deletes the command in the end.
    auto *retry = new quorin::ui::RelayCommand([&retries] { ++retries; }, [&online] { return online; }, &Vm());
    auto *reconnect = new quorin::ui::RelayCommand([] {}, &Vm());
    Vm().Notify(NotificationSeverity::Warning, QStringLiteral("Printer offline"), QString(),
        {NotificationAction {.Text = QStringLiteral("Retry"), .Command = retry, .IsPrimary = true}});
    Vm().Notify(NotificationSeverity::Info, QStringLiteral("Connection lost"), QString(),
        {NotificationAction {.Text = QStringLiteral("Reconnect"), .Command = reconnect}});
    Settle();
    QQuickItem *toasts = Part(QStringLiteral("toastHost"));
    const QStringList texts = VisibleTexts(toasts);
    EXPECT_TRUE(texts.contains(QStringLiteral("Retry")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Warning")));
    // The buttons are named after their action's text, so "Retry" is found as "toastAction:Retry".
    const auto button
        = [toasts](const QString &text) { return FindItem(toasts, QStringLiteral("toastAction:") + text); };
    QQuickItem *retryButton = button(QStringLiteral("Retry"));
    ASSERT_NE(retryButton, nullptr);
    // Split into whole words, so that a class which merely contains "accent" does not pass. The
    // class comes from IsPrimary.
    EXPECT_TRUE(retryButton->property("classes").toString().split(u' ').contains(QStringLiteral("accent")));
    EXPECT_FALSE(retryButton->isEnabled());
    // A press on the disabled button must be swallowed; the count stays at 0.
    Click(retryButton);
    EXPECT_EQ(retries, 0);

    online = true;
    // Changing the variable tells no one. Only this signal makes the button ask again whether the
    // command can run.
    retry->RaiseCanExecuteChanged();
    Settle();
    EXPECT_TRUE(retryButton->isEnabled());
    Click(retryButton);
    EXPECT_EQ(retries, 1);

    QQuickItem *reconnectButton = button(QStringLiteral("Reconnect"));
    ASSERT_NE(reconnectButton, nullptr);
    EXPECT_TRUE(reconnectButton->isEnabled());
    // Deleting a QObject takes it out of its parent, so the view model will not delete it again.
    // The toast stays, and its button has to notice that the command is gone.
    delete reconnect;
    Settle();
    EXPECT_FALSE(reconnectButton->isEnabled());
}

// Toasts never cover the page for long, errors and notices with actions included; the notification centre
// keeps them, with their actions usable there.
TEST_F(ShellWindowTest, EveryToastLeavesAndTheCentreKeepsItsActions)
{
    Open();
    int retries = 0;
    auto *retry = new quorin::ui::RelayCommand([&retries] { ++retries; }, &Vm());
    Vm().Notify(NotificationSeverity::Warning, QStringLiteral("Printer offline"), QString(),
        {NotificationAction {.Text = QStringLiteral("Retry"), .Command = retry, .IsPrimary = true}});
    Vm().Notify(NotificationSeverity::Error, QStringLiteral("Could not open"), QString());
    Settle();
    QQuickItem *toasts = Part(QStringLiteral("toastHost"));
    EXPECT_TRUE(VisibleTexts(toasts).contains(QStringLiteral("Could not open")));
    // Moves the manual clock by the longest time a toast may stay, so both are due, whatever their
    // severity, and the test does not really wait.
    timer.Advance(ShellViewModel::LongToastDuration);
    Settle();
    const QStringList left = VisibleTexts(toasts);
    EXPECT_FALSE(left.contains(QStringLiteral("Could not open")));
    EXPECT_FALSE(left.contains(QStringLiteral("Printer offline")));

    Vm().SetIsNotificationCenterOpen(true);
    Settle();
    QQuickItem *centre = Part(QStringLiteral("notificationCenter"));
    const QStringList kept = VisibleTexts(centre);
    EXPECT_TRUE(kept.contains(QStringLiteral("Could not open")));
    EXPECT_TRUE(kept.contains(QStringLiteral("Printer offline")));
    // In the centre the same action carries another prefix, "noticeAction:", so it cannot be
    // mistaken for the button in a toast.
    QQuickItem *retryButton = FindItem(centre, QStringLiteral("noticeAction:Retry"));
    ASSERT_NE(retryButton, nullptr);
    EXPECT_TRUE(retryButton->isVisible());
    Click(retryButton);
    EXPECT_EQ(retries, 1);
}

TEST_F(ShellWindowTest, ActivationTakesDialogsAndToastsBack)
{
    QQuickWindow *w = Open().Window();
    QQuickWindow secondary;
    secondary.show();
    // The main window has to lose the activation first; otherwise activating it below would change
    // nothing and send no event.
    Activate(&secondary);
    auto *dialogs = dynamic_cast<quorin::ui::services::DialogService *>(&fixture.Context->Dialogs());
    ASSERT_NE(dialogs, nullptr);
    dialogs->UseOwner(&secondary);
    // This list and the window above live on the stack and end with the test body, before
    // TearDown. By then the activation has made the shell let go of both.
    ObjectRefListModel secondaryToasts;
    Vm().SetActiveToasts(&secondaryToasts);
    ASSERT_EQ(dialogs->Owner(), &secondary);

    Activate(w);
    EXPECT_EQ(dialogs->Owner(), w);
    EXPECT_EQ(Vm().ActiveToasts(), nullptr);
}

TEST_F(ShellWindowTest, StatusBarShowsTheRunningJobsAndTheirProgress)
{
    Open();
    QQuickItem *progress = Part(QStringLiteral("jobsProgress"));
    QQuickItem *summary = Part(QStringLiteral("jobsSummary"));
    ASSERT_NE(progress, nullptr);
    ASSERT_NE(summary, nullptr);
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(summary->property("text").toString(), QStringLiteral("No active jobs"));

    quorin::jobs::JobQueue &jobs = *fixture.Context->Jobs();
    // Two jobs must run at the same time here; with fewer places the second would wait and the
    // count of started jobs would not reach 2.
    jobs.SetMaxConcurrency(2);
    jobs.Enqueue(quorin::jobs::JobDefinition(QStringLiteral("test"), QStringLiteral("Merge"), QStringLiteral("block:merge")));
    jobs.Enqueue(quorin::jobs::JobDefinition(QStringLiteral("test"), QStringLiteral("Split"), QStringLiteral("block:split")));
    // ContextOf can be asked only for a job that has started, so both starts are awaited first.
    // The third argument of each definition is what the job is looked up by.
    ASSERT_TRUE(vellix::testing::ProcessUntil([this] { return jobHandler->StartedCount() == 2; }));
    jobHandler->ContextOf(QStringLiteral("block:merge")).ReportProgress(0.6);
    jobHandler->ContextOf(QStringLiteral("block:split")).ReportProgress(0.2);
    // The mean of the two jobs in percent: (0.6 + 0.2) / 2 = 0.4, that is 40. The reports arrive
    // through events, so the value is awaited.
    ASSERT_TRUE(vellix::testing::ProcessUntil([this] { return qFuzzyCompare(Vm().OverallJobProgress(), 40.0); }));
    Settle();
    EXPECT_TRUE(progress->isVisible());
    EXPECT_DOUBLE_EQ(progress->property("value").toDouble(), 40.0);
    EXPECT_DOUBLE_EQ(progress->width(), 90.0);
    EXPECT_DOUBLE_EQ(progress->height(), 4.0);
    QQuickItem *indicator = FindItem(progress, QStringLiteral("indicator"));
    ASSERT_NE(indicator, nullptr);
    // 40 percent of the bar's width of 90 is 36; half a unit is allowed for rounding.
    EXPECT_NEAR(indicator->width(), 36.0, 0.5);
    EXPECT_EQ(summary->property("text").toString(), QStringLiteral("2 jobs running"));
    SaveScreenshot("shell-jobs-light.png");

    // Lets both jobs finish. The bar then has to hide and the text return to what it was at the
    // start.
    jobHandler->ReleaseAll();
    ASSERT_TRUE(vellix::testing::ProcessUntil([this] { return !Vm().HasActiveJobs(); }));
    Settle();
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(summary->property("text").toString(), QStringLiteral("No active jobs"));
}

TEST_F(ShellWindowTest, TabKeepsTheFocusInTheOpenPalette)
{
    QQuickWindow *w = Open().Window();
    QTest::keyClick(w, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    Settle();
    CommandPaletteViewModel *palette = Vm().Palette();
    ASSERT_TRUE(palette->IsOpen());
    QQuickItem *input = Part(QStringLiteral("PaletteInput"));
    ASSERT_TRUE(input->hasActiveFocus());
    Type(QStringLiteral("pr"));
    // Qt reports Shift+Tab as the key Backtab. Neither key may move the focus out of the palette
    // to the page behind it.
    Key(Qt::Key_Tab, QStringLiteral("\t"));
    Key(Qt::Key_Backtab, {}, Qt::ShiftModifier);
    EXPECT_TRUE(input->hasActiveFocus());
    Type(QStringLiteral("i"));
    // "pr" and "i" make exactly "pri", so the tab left no character in the box and the box went on
    // taking keys.
    EXPECT_EQ(palette->Query(), QStringLiteral("pri"));
    Key(Qt::Key_Escape);
    EXPECT_FALSE(palette->IsOpen());
}

// Closing the palette, by Escape or by running a command, gives the keyboard back to the item that had it
// before: the hidden query box keeps no focus that would take the page's keys (its own undo takes Ctrl+Z).
TEST_F(ShellWindowTest, ClosingThePaletteGivesTheFocusBack)
{
    QQuickWindow *w = Open().Window();
    QQuickItem *before = Part(QStringLiteral("searchButton"));
    ASSERT_NE(before, nullptr);
    // Gives the focus a known place, which both ways of closing the palette have to restore.
    before->forceActiveFocus();
    ASSERT_TRUE(before->hasActiveFocus());
    QQuickItem *input = nullptr;
    // First closed by Escape, then by running the command. The second round also relies on the
    // first having given the focus back, since nothing sets it again in between.
    for (const bool run : {false, true}) {
        SCOPED_TRACE(run ? "run" : "escape");
        QTest::keyClick(w, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        Settle();
        ASSERT_TRUE(Vm().Palette()->IsOpen());
        input = Part(QStringLiteral("PaletteInput"));
        ASSERT_TRUE(input->hasActiveFocus());
        Type(QStringLiteral("pri"));
        Key(run ? Qt::Key_Return : Qt::Key_Escape);
        Settle();
        EXPECT_FALSE(Vm().Palette()->IsOpen());
        EXPECT_FALSE(input->hasActiveFocus());
        EXPECT_EQ(w->activeFocusItem(), before);
    }
    // One "print" for two rounds: Escape ran nothing although the command was selected.
    EXPECT_EQ(executed, QStringList {QStringLiteral("print")});
}

TEST_F(ShellWindowTest, APaletteWithoutMatchesSaysSo)
{
    Open();
    Vm().Palette()->Open();
    Settle();
    Type(QStringLiteral("zzz"));
    QQuickItem *line = Part(QStringLiteral("paletteNoMatches"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->property("text").toString(), QStringLiteral("No matching commands"));
    // The card ends below the line, not at the header's rule.
    QQuickItem *card = Part(QStringLiteral("paletteCard"));
    // The lower edge of the line, measured from the card's top, is at least 44 plus the line's
    // height, so the line begins no higher than 44. Half a unit is allowed for rounding.
    EXPECT_GE(card->mapFromItem(line, QPointF(0, line->height())).y(), 44 + line->height() - 0.5);
    SaveScreenshot("shell-palette-no-matches-light.png");
    Type(QStringLiteral("")); // nothing typed: the line stays until the query changes
    // One press for each "z". With the query empty the commands are listed again and the line has
    // to go.
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Backspace);
    EXPECT_FALSE(line->isVisible());
}

TEST_F(ShellWindowTest, CancellingAllJobsFromThePaletteAsksFirst)
{
    QQuickWindow *w = Open().Window();
    quorin::jobs::JobQueue &jobs = *fixture.Context->Jobs();
    jobs.Enqueue(
        quorin::jobs::JobDefinition(QStringLiteral("test"), QStringLiteral("Merge"), QStringLiteral("block:merge")));
    ASSERT_TRUE(vellix::testing::ProcessUntil([this] { return jobHandler->StartedCount() == 1; }));

    // "Cancel all jobs" sorts first, so the palette preselects it: Enter must not cancel unasked.
    const auto openPaletteAndPressEnter = [&] {
        Activate(w); // the shortcut is the active window's; the question took the activation
        QTest::keyClick(w, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        Settle();
        ASSERT_EQ(Vm().Palette()->Selected()->Id(), QStringLiteral("jobs.cancelAll"));
        Key(Qt::Key_Return);
    };
    openPaletteAndPressEnter();
    QQuickWindow *question = nullptr;
    // The question appears some time after the key, so it is polled for. The condition also stores
    // the window found, which is sent keys below.
    ASSERT_TRUE(
        vellix::testing::ProcessUntil([&] { return (question = vellix::testing::OpenCodeDialog()) != nullptr; }));
    // The job still runs while the question is open, and goes on running after Escape has refused
    // it.
    EXPECT_EQ(jobs.ActiveCount(), 1);
    vellix::testing::PressKey(question, Qt::Key_Escape);
    ASSERT_TRUE(vellix::testing::ProcessUntil([] { return vellix::testing::OpenCodeDialog() == nullptr; }));
    Settle();
    EXPECT_EQ(jobs.ActiveCount(), 1);

    // The same steps again, now answered with Enter: the cancelling happens only on this road.
    openPaletteAndPressEnter();
    ASSERT_TRUE(
        vellix::testing::ProcessUntil([&] { return (question = vellix::testing::OpenCodeDialog()) != nullptr; }));
    vellix::testing::PressKey(question, Qt::Key_Return);
    EXPECT_TRUE(vellix::testing::ProcessUntil([&] { return jobs.ActiveCount() == 0; }));
}

TEST_F(ShellWindowTest, TheNotificationCentreClosesOnEscapeAndOnAClickOutside)
{
    QQuickWindow *w = Open().Window();
    Click(Part(QStringLiteral("bellButton")));
    ASSERT_TRUE(Vm().IsNotificationCenterOpen());
    QTest::keyClick(w, Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(Vm().IsNotificationCenterOpen());

    Click(Part(QStringLiteral("bellButton")));
    ASSERT_TRUE(Vm().IsNotificationCenterOpen());
    // The panel has to keep a press inside it, even where it has no button, or reading the notices
    // would close it.
    Click(Part(QStringLiteral("notificationCenter")), QPointF(200, 30)); // inside, on no button
    EXPECT_TRUE(Vm().IsNotificationCenterOpen());
    Click(Part(QStringLiteral("canvas")));
    EXPECT_FALSE(Vm().IsNotificationCenterOpen());
    // Closed, the panel no longer catches presses: a click on the bell opens it again.
    Click(Part(QStringLiteral("bellButton")));
    EXPECT_TRUE(Vm().IsNotificationCenterOpen());
}

// The palette and the notification centre are built the first time they open, not with the window.
TEST_F(ShellWindowTest, ThePaletteAndTheNotificationCentreAreBuiltOnFirstUseFromTheKeyboard)
{
    QQuickWindow *w = Open().Window();
    // Uses FindItem and not Part(), because here null is the right answer and Part() would record
    // a failure.
    EXPECT_EQ(FindItem(w->contentItem(), QStringLiteral("paletteOverlay")), nullptr);
    EXPECT_EQ(FindItem(w->contentItem(), QStringLiteral("notificationCenter")), nullptr);

    QTest::keyClick(w, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    Settle();
    CommandPaletteViewModel *palette = Vm().Palette();
    ASSERT_TRUE(palette->IsOpen());
    QQuickItem *overlay = Part(QStringLiteral("paletteOverlay"));
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    ASSERT_TRUE(Part(QStringLiteral("PaletteInput"))->hasActiveFocus());

    // The centre's command, chosen in the palette with keys alone.
    Type(QStringLiteral("notifications"));
    const QString centreCommand = QStringLiteral("app.notifications");
    // Walks down to the command, wherever it stands among the results. The count bounds the walk,
    // so a command that is not listed ends in the ASSERT below and not in an endless loop.
    for (int i = 0; i < palette->Results()->Count() && palette->Selected()->Id() != centreCommand; ++i) {
        Key(Qt::Key_Down);
    }
    ASSERT_EQ(palette->Selected()->Id(), centreCommand);
    Key(Qt::Key_Return);
    EXPECT_FALSE(overlay->isVisible());
    ASSERT_TRUE(Vm().IsNotificationCenterOpen());
    QQuickItem *centre = Part(QStringLiteral("notificationCenter"));
    ASSERT_NE(centre, nullptr);
    EXPECT_TRUE(centre->isVisible());
    QTest::keyClick(w, Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(Vm().IsNotificationCenterOpen());
    EXPECT_FALSE(centre->isVisible());

    // Opened again, the palette is the one built before, with the focus in its box.
    QTest::keyClick(w, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    Settle();
    // The same pointer as before shows that the overlay was hidden and kept, not built anew.
    EXPECT_EQ(Part(QStringLiteral("paletteOverlay")), overlay);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(Part(QStringLiteral("PaletteInput"))->hasActiveFocus());
}

// Also run by name in another process with other screens by the next test, so a new name here must
// be carried over there.
TEST_F(ShellWindowTest, TheFirstWindowFitsTheScreenAndItsTitleBarMovesIt)
{
    QQuickWindow *w = Open().Window();
    const QRect area = w->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(w->geometry()))
        << w->geometry().width() << "x" << w->geometry().height() << " at " << w->x() << "," << w->y();
    // The size of the screen is part of the file name, so runs on different screens do not
    // overwrite each other's picture.
    SaveScreenshot(
        QStringLiteral("shell-first-window-%1x%2.png").arg(area.width()).arg(area.height()).toLatin1().constData());

    // Without a window manager to move it, the window follows the pointer itself.
    QQuickItem *name = Part(QStringLiteral("productName"));
    const QPoint grip = name->mapToScene(QPointF(name->width() + 12, name->height() / 2)).toPoint();
    const QPoint start = w->position();
    // The screen point of the press is fixed before the window moves; the later points are counted
    // from it.
    const QPoint pressedAt = w->mapToGlobal(grip);
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, grip);
    // The offsets are counted from the press, not from each other, so the window ends 40 to the
    // left and 20 down, not at their sum. The local point is worked out anew for each step because
    // the window has moved meanwhile.
    for (const QPoint step : {QPoint(-8, 4), QPoint(-20, 10), QPoint(-40, 20)}) {
        QTest::mouseMove(w, w->mapFromGlobal(pressedAt + step)); // the same screen point, wherever the window is
        Settle();
    }
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, w->mapFromGlobal(pressedAt + QPoint(-40, 20)));
    Settle();
    EXPECT_EQ(w->position(), start + QPoint(-40, 20));
}

TEST_F(ShellWindowTest, TheFirstWindowFitsALaptopScreenAndAFullHdScreenAtTwiceTheScale)
{
    // A program sees the screens it was started with, so each layout needs its own process. The
    // exit code carries the result, and the output is shown if it is not 0.
    for (const char *screen : {"laptop-screen.json", "fullhd-2x-screen.json"}) {
        SCOPED_TRACE(screen);
        const vellix::testing::ProgramResult run
            = vellix::testing::RunOnScreen(QStringLiteral(VELLIX_SOURCE_DIR "/tests/ui/") + QLatin1String(screen),
                QStringLiteral("ShellWindowTest.TheFirstWindowFitsTheScreenAndItsTitleBarMovesIt"));
        EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
    }
}

TEST_F(ShellWindowTest, KeyboardFocusIsMarkedOnButtonsNavigationItemsAndCaptionButtons)
{
    Open();
    for (const char *name :
        {"bellButton", "nav-reader", "navsection", "minimizeButton", "closeButton", "searchButton"}) {
        SCOPED_TRACE(name);
        auto *control = Part(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr);
        // The reason matters: the ring marks focus that came from the keyboard, so the item is
        // given the focus as a Tab would give it.
        control->forceActiveFocus(Qt::TabFocusReason);
        Settle();
        const QQuickItem *ring = FindItem(control, QStringLiteral("focusRing"));
        ASSERT_NE(ring, nullptr);
        EXPECT_TRUE(ring->isVisible());
    }
    // Tab from the bell reaches the caption buttons, and the ring follows.
    Part(QStringLiteral("bellButton"))->forceActiveFocus(Qt::TabFocusReason);
    Key(Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_TRUE(Part(QStringLiteral("minimizeButton"))->hasActiveFocus());
    EXPECT_TRUE(FindItem(Part(QStringLiteral("minimizeButton")), QStringLiteral("focusRing"))->isVisible());
    // The ring must leave the bell when the focus does; two marked controls would hide where the
    // keys go.
    EXPECT_FALSE(FindItem(Part(QStringLiteral("bellButton")), QStringLiteral("focusRing"))->isVisible());
    // Back to the bell, so that the picture shows its ring.
    Part(QStringLiteral("bellButton"))->forceActiveFocus(Qt::TabFocusReason);
    SaveScreenshot("shell-focus-light.png");
}

TEST_F(ShellWindowTest, SeverityColoursWinOverIconTones)
{
    const struct {
        NotificationSeverity Severity;
        const char *Brush;
    } cases[] = {
        {NotificationSeverity::Warning, "Quorin.WarningBrush"}, // its icon's own tone is red
        {NotificationSeverity::Info, "Quorin.InfoBrush"},
        {NotificationSeverity::Error, "Quorin.ErrorBrush"},
        {NotificationSeverity::Success, "Quorin.SuccessBrush"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Brush);
        // A new window and view model for each severity, so the toast host holds one notice and
        // the icon found is the right one.
        Reopen();
        Vm().Notify(c.Severity, QStringLiteral("Notice"), QStringLiteral("Text"));
        Settle();
        QQuickItem *icon = FindItem(Part(QStringLiteral("toastHost")), QStringLiteral("severityIcon"));
        ASSERT_NE(icon, nullptr);
        // Compared with the brush the theme gives for the key, not with a fixed colour, so the
        // test holds when the palette of the theme changes.
        EXPECT_EQ(
            icon->property("foreground").value<QColor>(), themes->Lookup(QString::fromLatin1(c.Brush)).value<QColor>());
    }
}

TEST_F(ShellWindowTest, APageWithoutAViewSaysSoInThePagesSecondaryText)
{
    Open();
    Vm().SetSelectedPage(Vm().Pages()->At(1));
    Settle();
    auto *view = Part(QStringLiteral("pageHost"))->property("view").value<QQuickItem *>();
    ASSERT_NE(view, nullptr);
    // 28 and 22 are the distances a page keeps from the edges; the text has to line up with the
    // pages that do have views.
    EXPECT_EQ(view->property("leftPadding").toDouble(), 28);
    EXPECT_EQ(view->property("topPadding").toDouble(), 22);
    EXPECT_EQ(view->property("color").value<QColor>(),
        themes->Lookup(QStringLiteral("Quorin.TextSecondaryBrush")).value<QColor>());
}

TEST_F(ShellWindowTest, ToolTipsWearTheTheme)
{
    Open();
    QQuickItem *bell = Part(QStringLiteral("bellButton"));
    // Only moves the pointer over the bell and presses nothing; hovering must be enough.
    QTest::mouseMove(window->Window(), bell->mapToScene(QPointF(bell->width() / 2, bell->height() / 2)).toPoint());
    QObject *tip = nullptr;
    ASSERT_TRUE(vellix::testing::ProcessUntil([&] {
        // The tool tip is looked for among the engine's children, not in the window's item tree.
        // It appears after a delay, so the search is repeated until it exists and is visible.
        tip = engine.findChild<QObject *>(QStringLiteral("themedToolTip"));
        return tip != nullptr && tip->property("visible").toBool();
    }));
    EXPECT_EQ(tip->property("text").toString(), QStringLiteral("Notifications"));
    SaveScreenshot("shell-tooltip-light.png");
}

TEST_F(ShellWindowTest, ScreenshotsInLightDarkAndHighContrast)
{
    // The window with its toasts, then with the notification centre open over the same notices.
    const std::tuple<ThemePreference, const char *, const char *> shots[] = {
        {ThemePreference::Light, "shell-light.png", "shell-notifications-light.png"},
        {ThemePreference::Dark, "shell-dark.png", "shell-notifications-dark.png"},
        {ThemePreference::HighContrast, "shell-high-contrast.png", "shell-notifications-high-contrast.png"},
    };
    // Apart from the lookups in Part(), the verdict of this test is that no warning was recorded
    // while the views were drawn in each theme.
    for (const auto &[theme, file, centreFile] : shots) {
        // A window opened in the theme: the pictures show no colour transition half-way.
        quorin::ui::theming::ThemeManager::ApplyAppearance(
            themes.get(), vellix::testing::Appearance(theme), ProductAccent);
        // Replaces view model and window, so the notices of the theme before are not in the
        // picture.
        Reopen();
        Vm().Notify(
            NotificationSeverity::Success, QStringLiteral("Document saved"), QStringLiteral("report.pdf was written."));
        // One action that cannot run now (shown disabled) beside one that can.
        Vm().Notify(NotificationSeverity::Warning, QStringLiteral("Printer offline"), QString(),
            {NotificationAction {.Text = QStringLiteral("Retry"),
                 .Command = new quorin::ui::RelayCommand([] {}, [] { return false; }, &Vm()),
                 .IsPrimary = true},
                NotificationAction {
                    .Text = QStringLiteral("Details"), .Command = new quorin::ui::RelayCommand([] {}, &Vm())}});
        Vm().SetStatusText(QStringLiteral("Ready"));
        // Focus as by a Tab, so that each theme's picture also shows the focus ring.
        Part(QStringLiteral("bellButton"))->forceActiveFocus(Qt::TabFocusReason);
        Settle();
        SaveScreenshot(file);
        Vm().SetIsNotificationCenterOpen(true);
        Settle();
        SaveScreenshot(centreFile);
        Vm().SetIsNotificationCenterOpen(false);
    }
    // The loop ended with the high contrast theme, so this picture and the last one are taken in
    // it, as their names say.
    Vm().Palette()->Open();
    Settle();
    SaveScreenshot("shell-palette-high-contrast.png");
    Vm().Palette()->Close();
    Vm().SetIsNotificationCenterOpen(true);
    Vm().SetIsSidebarCollapsed(true);
    Settle();
    SaveScreenshot("shell-collapsed-notifications-high-contrast.png");
}

TEST_F(ShellWindowTest, IconsAreAntialiasedOnScreen)
{
    Open();
    QQuickItem *bell = Part(QStringLiteral("bellButton"));
    // The grabbed image is in device pixels while the items are placed in units, so the box of the
    // bell is multiplied by the ratio below before pixels are read.
    const QImage shot = window->Window()->grabWindow();
    const double ratio = window->Window()->effectiveDevicePixelRatio();
    const QRect box = QRectF(bell->mapToScene(QPointF()) * ratio, bell->size() * ratio).toRect();
    // Between the bell's colour and the title bar's there are shades only where edges are smoothed.
    QSet<QRgb> shades;
    // The bottom and right of a QRect are its last row and column, hence the comparison with "<=".
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            shades.insert(shot.pixel(x, y));
        }
    }
    // Without smoothing there would be little more than the colours of the icon and its
    // background; more than six different values mean that edges are blended.
    EXPECT_GT(shades.size(), 6);
}

TEST_F(ShellWindowTest, ScreenshotsWithOpenGLUnderXvfb)
{
    // Runs three tests of this fixture in a process of their own, once per scale, with names
    // joined by colons as GoogleTest's filter wants them. Renaming one of those tests means
    // changing its name here.
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const std::optional<vellix::testing::ProgramResult> run = vellix::testing::RunUnderXvfbWithOpenGL(
            QStringLiteral("ShellWindowTest.ScreenshotsInLightDarkAndHighContrast:"
                           "ShellWindowTest.IconsAreAntialiasedOnScreen:"
                           "ShellWindowTest.KeyboardFocusIsMarkedOnButtonsNavigationItemsAndCaptionButtons"),
            scale);
        // No result means that the program could not be started under Xvfb at all. The skip
        // returns from the whole test, so the second scale is not tried either.
        if (!run) {
            GTEST_SKIP() << "no Xvfb on this machine";
        }
        // The server or its OpenGL may not work on this machine, which says nothing about the
        // window. Such a run is skipped with its output; a failure of another kind falls through
        // to the check of the exit code.
        if (run->Output.contains(QLatin1String("could not connect to display"))
            || run->Output.contains(QLatin1String("Failed to create OpenGL context"))) {
            GTEST_SKIP() << "no OpenGL under Xvfb here: " << run->Output.toStdString();
        }
        EXPECT_EQ(run->ExitCode, 0) << run->Output.toStdString();
    }
}

} // namespace

#include "ShellWindowTest.moc"
