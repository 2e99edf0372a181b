/*
 * Runs the shell view model against a fake module, a fake dialog service and a hand-driven timer,
 * so navigation, saved state, titles, commands and notices can be checked without real waiting.
 * The fixture builds the shell on first use, which lets a test set pages, commands or settings
 * beforehand; resetting it makes the next use build a new one over the same context. Pages leave
 * their trace in one shared journal, and settings changes reach a running shell through the event
 * queue, which the tests drain by hand.
 */
#include "ui/shell/ShellViewModel.h"

#include "platform/core/settings/AppSettings.h"
#include "platform/localization/Localizer.h"
#include "platform/storage/SettingsService.h"
#include "platform/storage/StateStore.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/shell/ShellDoubles.h"
#include "ui/RelayCommand.h"
#include "ui/shell/CommandPaletteViewModel.h"
#include "ui/shell/NavigationGroup.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellState.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace quorin::ui::shell;
using quorin::core::settings::AppSettings;
using vellix::testing::AwaitInTest;
using vellix::testing::ContextFixture;
using vellix::testing::FakeDialogService;
using vellix::testing::ManualTimer;
using vellix::testing::TestPage;

namespace {

class ShellViewModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp makes GoogleTest skip the test body, so no test runs without
        // a valid root.
        ASSERT_TRUE(fixture.Root.isValid());
        fixture.Create();
        fixture.Context->SetDialogs(desktop);
        // Expected titles, labels and announcements are English text, so the culture is fixed
        // rather than taken from the machine.
        quorin::localization::Localizer::Current().SetCulture(QStringLiteral("en"));
    }

    // Pages by id and navigation group key, in module order; every page journals into the shared list.
    void UsePages(std::vector<std::pair<QString, std::optional<QString>>> pages)
    {
        // The list is captured by value because the factory runs after this call has returned,
        // when a shell is built, and it makes fresh pages each time. Call this before the first
        // Shell() or before the rebuild that should see the new pages.
        fixture.Module->Pages = [this, pages] {
            std::vector<std::unique_ptr<PageViewModel>> made;
            for (const auto &[id, group] : pages) {
                made.push_back(std::make_unique<TestPage>(id, group, &journal));
            }
            return made;
        };
    }

    ShellViewModel &Shell()
    {
        if (!shell) {
            // The timer is handed over as a callable, so toasts age when a test advances it and
            // not by the clock.
            shell = std::make_unique<ShellViewModel>(*fixture.Context, vellix::testing::TestFooterPages(&journal), timer.Call());
        }
        return *shell;
    }

    // Builds the shell if there is none yet. The static cast is unchecked and relies on the page
    // being a TestPage, so a test that adds another page type must not look it up this way. The
    // reference dies with the shell; fetch it again after a reset.
    TestPage &Page(const QString &id)
    {
        for (PageViewModel *page : Shell().AllPages()) {
            if (page->Id() == id) {
                return static_cast<TestPage &>(*page);
            }
        }
        throw std::runtime_error("no such page");
    }

    void SaveSettings(const std::function<void(AppSettings &)> &change)
    {
        // Works on a copy and saves it whole, so the callback touches just the settings it cares
        // about and the rest keep their values.
        AppSettings settings = fixture.Context->Settings().Current();
        change(settings);
        fixture.Context->Settings().Save(settings);
        QCoreApplication::processEvents(); // the shell applies settings on the UI thread
    }

    static QStringList Titles(const QList<NotificationItem *> &items)
    {
        QStringList titles;
        for (const NotificationItem *item : items) {
            titles.append(item->Title());
        }
        return titles;
    }

    ContextFixture fixture;
    std::shared_ptr<FakeDialogService> desktop = std::make_shared<FakeDialogService>();
    ManualTimer timer;
    QStringList journal;
    // Declared last so it is destroyed first: the shell refers to the context and its pages write
    // to the journal, and both must still exist while it goes away.
    std::unique_ptr<ShellViewModel> shell;
};

TEST_F(ShellViewModelTest, GroupsPagesByKeyInOrderOfFirstAppearance)
{
    // The third page returns to the first key, so a and c share a group although b stands between
    // them, and d without a key lands in a group of its own: three groups for four pages.
    UsePages({{QStringLiteral("a"), QStringLiteral("nav.one")},
              {QStringLiteral("b"), QStringLiteral("nav.two")},
              {QStringLiteral("c"), QStringLiteral("nav.one")},
              {QStringLiteral("d"), std::nullopt}});
    const QList<NavigationGroup *> groups = Shell().NavigationGroups()->Items();
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0]->TitleKey(), QStringLiteral("nav.one"));
    EXPECT_EQ(groups[0]->Pages()->Count(), 2);
    EXPECT_EQ(groups[0]->Pages()->At(1)->Id(), QStringLiteral("c"));
    EXPECT_EQ(groups[1]->TitleKey(), QStringLiteral("nav.two"));
    // A group without a key takes a fallback title. The toggle label names what the next click
    // will do, so it flips once the group is folded.
    EXPECT_EQ(groups[2]->Title(), QStringLiteral("WORKSPACE"));
    EXPECT_EQ(groups[2]->ToggleLabel(), QStringLiteral("Collapse WORKSPACE"));
    groups[2]->ToggleCommand()->Execute();
    EXPECT_EQ(groups[2]->ToggleLabel(), QStringLiteral("Expand WORKSPACE"));
    EXPECT_EQ(Shell().SelectedPage()->Id(), QStringLiteral("a"));
    EXPECT_EQ(Shell().StatusText(), QStringLiteral("Ready"));
}

TEST_F(ShellViewModelTest, SelectionActivatesTheNewPageBeforeDeactivatingTheOld)
{
    UsePages({{QStringLiteral("a"), std::nullopt}, {QStringLiteral("b"), std::nullopt}});
    Shell();
    // Building the shell already activates the first page; clearing drops that entry, so the
    // journal holds what the navigation below causes.
    journal.clear();
    Shell().Navigate(QStringLiteral("b"));
    Shell().Navigate(QStringLiteral("b"));
    Shell().Navigate(QStringLiteral("missing"));
    // Three calls leave two entries: going to the selected page again and going to an unknown id
    // both do nothing.
    EXPECT_EQ(journal, (QStringList{QStringLiteral("activated b"), QStringLiteral("deactivated a")}));
    EXPECT_EQ(Shell().SelectedMainPage(), &Page(QStringLiteral("b")));
    EXPECT_EQ(Shell().SelectedFooterPage(), nullptr);
}

TEST_F(ShellViewModelTest, RecentPagesKeepTheTwelveNewestWithoutDuplicates)
{
    std::vector<std::pair<QString, std::optional<QString>>> pages;
    // Thirteen pages, one more than the recent list holds. p0 is selected at the start, so going
    // through p1 to p12 makes thirteen visits and pushes p0 out at the far end.
    for (int i = 0; i < 13; ++i) {
        pages.emplace_back(QStringLiteral("p%1").arg(i), std::nullopt);
    }
    UsePages(pages);
    for (int i = 1; i < 13; ++i) {
        Shell().Navigate(QStringLiteral("p%1").arg(i));
    }
    EXPECT_EQ(Shell().RecentPageIds().size(), 12);
    EXPECT_EQ(Shell().RecentPageIds().first(), QStringLiteral("p12"));
    EXPECT_FALSE(Shell().RecentPageIds().contains(QStringLiteral("p0")));
    // p5 is still in the list, so the visit moves it to the front instead of adding a second
    // entry.
    Shell().Navigate(QStringLiteral("p5"));
    EXPECT_EQ(Shell().RecentPageIds().first(), QStringLiteral("p5"));
    EXPECT_EQ(Shell().RecentPageIds().count(QStringLiteral("p5")), 1);
}

TEST_F(ShellViewModelTest, AChildPageHighlightsItsParentInTheGroup)
{
    fixture.Module->Pages = [] {
        std::vector<std::unique_ptr<PageViewModel>> pages;
        pages.push_back(std::make_unique<TestPage>(QStringLiteral("hub"), QStringLiteral("nav.tools")));
        auto child = std::make_unique<TestPage>(QStringLiteral("tool"), QStringLiteral("nav.tools"));
        // A hidden page can still be navigated to. It is left out of the group, whose count stays
        // at 1, so the highlight has to come from the parent id.
        child->SetShowInNavigation(false);
        child->SetParentPageId(QStringLiteral("hub"));
        pages.push_back(std::move(child));
        return pages;
    };
    Shell().Navigate(QStringLiteral("tool"));
    NavigationGroup *group = Shell().NavigationGroups()->At(0);
    EXPECT_EQ(group->Pages()->Count(), 1);
    EXPECT_EQ(group->Selected(), &Page(QStringLiteral("hub")));
    // Settings is a footer page outside the groups, so the old highlight must be cleared and not
    // left standing.
    Shell().Navigate(QStringLiteral("settings"));
    EXPECT_EQ(group->Selected(), nullptr);
}

TEST_F(ShellViewModelTest, DroppedFilesGoToTheFirstPageThatTakesThem)
{
    struct Case {
        const char *Name;
        QString Selected;
        QStringList Takers;
        QString ExpectedSelected;
        QStringList ExpectedOffers;
        bool ExpectWarning;
    };
    // The selected page is offered the files first, then the main pages from the start until one
    // accepts. The selected page is not skipped in that second pass: with a selected and c taking,
    // the offers are a, a, b, c. With settings selected they are settings, a, b, c, and the jobs
    // page is not asked.
    const Case cases[] = {
        {"SelectedTakesThem", QStringLiteral("b"), {QStringLiteral("b")}, QStringLiteral("b"), {QStringLiteral("drop b")}, false},
        {"AnotherPageTakesThem", QStringLiteral("a"), {QStringLiteral("c")}, QStringLiteral("c"),
         {QStringLiteral("drop a"), QStringLiteral("drop a"), QStringLiteral("drop b"), QStringLiteral("drop c")}, false},
        {"NobodyTakesThem", QStringLiteral("a"), {}, QStringLiteral("a"),
         {QStringLiteral("drop a"), QStringLiteral("drop a"), QStringLiteral("drop b"), QStringLiteral("drop c")}, true},
        {"FooterPageIsOfferedOnlyWhenSelected", QStringLiteral("settings"), {}, QStringLiteral("settings"),
         {QStringLiteral("drop settings"), QStringLiteral("drop a"), QStringLiteral("drop b"), QStringLiteral("drop c")}, true},
    };
    UsePages({{QStringLiteral("a"), std::nullopt}, {QStringLiteral("b"), std::nullopt}, {QStringLiteral("c"), std::nullopt}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        for (PageViewModel *page : Shell().AllPages()) {
            // The cases share one shell, so each case sets the flag on the pages again and clears
            // what the previous one left.
            static_cast<TestPage *>(page)->TakesDrops = c.Takers.contains(page->Id());
        }
        Shell().Navigate(c.Selected);
        journal.clear();
        // Warnings from earlier cases stay in the list, so the check compares its growth, not its
        // total.
        const int notices = Shell().Notifications()->Count();
        AwaitInTest(Shell().HandleDroppedFilesAsync({QStringLiteral("/tmp/x.pdf")}));
        EXPECT_EQ(Shell().SelectedPage()->Id(), c.ExpectedSelected);
        // Navigation also writes to the journal, as when c becomes selected; the filter keeps the
        // offers alone.
        EXPECT_EQ(journal.filter(QStringLiteral("drop ")), c.ExpectedOffers);
        EXPECT_EQ(Shell().Notifications()->Count() - notices, c.ExpectWarning ? 1 : 0);
        if (c.ExpectWarning) {
            EXPECT_EQ(Shell().Notifications()->At(0)->Title(), QStringLiteral("Files not supported here"));
            EXPECT_TRUE(Shell().Notifications()->At(0)->IsWarning());
        }
    }
}

TEST_F(ShellViewModelTest, APageThatRefusesToCloseIsSelectedAndNoLaterPageIsAsked)
{
    UsePages({{QStringLiteral("a"), std::nullopt}, {QStringLiteral("b"), std::nullopt}});
    // Page b refuses while a is selected, so the selection has to move to show which page holds up
    // the close. Jobs comes after b, and its zero question count proves that asking stopped at the
    // first refusal.
    Page(QStringLiteral("b")).AllowsClose = false;
    EXPECT_FALSE(AwaitInTest(Shell().CanCloseAsync()));
    EXPECT_EQ(Shell().SelectedPage()->Id(), QStringLiteral("b"));
    EXPECT_EQ(static_cast<TestPage *>(Shell().JobsPage())->CloseQuestions, 0);
    Page(QStringLiteral("b")).AllowsClose = true;
    EXPECT_TRUE(AwaitInTest(Shell().CanCloseAsync()));
}

TEST_F(ShellViewModelTest, CapturedStateIsRestoredOnlyWhenTheWorkspaceIsRestored)
{
    UsePages({{QStringLiteral("a"), QStringLiteral("nav.one")}, {QStringLiteral("b"), std::nullopt}});
    Shell().Navigate(QStringLiteral("settings"));
    Shell().SetIsSidebarCollapsed(true);
    Shell().SetSidebarWidth(260);
    for (NavigationGroup *group : Shell().NavigationGroups()->Items()) {
        group->SetIsExpanded(false); // the untitled group's folding is not saved
    }
    const ShellState state = Shell().CaptureState(900, 700, 100, 50, false);
    // Folding is saved by title key, so although both groups are folded, the captured list holds
    // one entry.
    EXPECT_EQ(state.CollapsedGroups, QStringList{QStringLiteral("nav.one")});
    // The state goes into the context's store, which outlives the shell; dropping the shell then
    // forces the next one to read it back while it is built.
    fixture.Context->State().Set(QLatin1String(ShellViewModel::StateKey), state);
    shell.reset();

    struct Case {
        const char *Name;
        bool Restore;
        QString Selected;
        bool Collapsed;
        double Width;
        bool FirstGroupExpanded;
    };
    // The saved state stays in the store for both rows. With restoring off the shell starts from
    // defaults: first page, open sidebar, width 0 and the first group unfolded.
    const Case cases[] = {{"Restored", true, QStringLiteral("settings"), true, 260, false},
                          {"Ignored", false, QStringLiteral("a"), false, 0, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Must come before Shell(), because the setting decides what the shell does with the saved
        // state while it is being built.
        SaveSettings([&c](AppSettings &settings) { settings.RestoreWorkspace = c.Restore; });
        Shell();
        EXPECT_EQ(Shell().SelectedPage()->Id(), c.Selected);
        EXPECT_EQ(Shell().IsSidebarCollapsed(), c.Collapsed);
        EXPECT_EQ(Shell().SidebarWidth(), c.Width);
        EXPECT_EQ(Shell().NavigationGroups()->At(0)->IsExpanded(), c.FirstGroupExpanded);
        EXPECT_TRUE(Shell().NavigationGroups()->At(1)->IsExpanded());
        shell.reset();
    }
}

TEST_F(ShellViewModelTest, AProductWithoutPagesStartsOnSettingsAndTitlesItselfByName)
{
    // UsePages is not called, so the module has no pages and the selection falls to the settings
    // page. That page names no document, which leaves the bare product name as the title.
    EXPECT_EQ(Shell().SelectedPage(), Shell().SettingsPage());
    EXPECT_EQ(Shell().WindowTitle(), QStringLiteral("Testix"));
    EXPECT_FALSE(Shell().HasTagline());
}

// Desktop programs name their window after the document first; another page, or none, gives the name back.
TEST_F(ShellViewModelTest, TheWindowTitleNamesTheSelectedPagesDocument)
{
    UsePages({{QStringLiteral("reader"), std::nullopt}, {QStringLiteral("welcome"), std::nullopt}});
    QStringList titles;
    // Records the title at the moment of each signal, so an extra or missing signal fails the test
    // just as a wrong text does.
    QObject::connect(&Shell(), &ShellViewModel::WindowTitleChanged, &Shell(),
        [this, &titles] { titles.append(Shell().WindowTitle()); });
    Shell().Navigate(QStringLiteral("reader")); // the first page is selected already: no change
    TestPage &reader = Page(QStringLiteral("reader"));
    reader.SetDocument(QStringLiteral("report.pdf"));
    reader.SetDocument(QStringLiteral("report.pdf \u2022"));
    Page(QStringLiteral("welcome")).SetDocument(QStringLiteral("elsewhere.pdf")); // not on screen: no change
    Shell().Navigate(QStringLiteral("welcome"));
    Page(QStringLiteral("welcome")).SetDocument(QString());
    Shell().Navigate(QStringLiteral("reader"));
    reader.SetDocument(QString());

    // Six titles in step with the calls: the reader's two documents, then the one welcome was
    // given while off screen, then the bare name once that is cleared. Going back shows the
    // reader's last document, which it kept, and clearing that gives the name again.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("report.pdf \u2013 Testix"),
                          QStringLiteral("report.pdf \u2022 \u2013 Testix"), QStringLiteral("elsewhere.pdf \u2013 Testix"),
                          QStringLiteral("Testix"), QStringLiteral("report.pdf \u2022 \u2013 Testix"),
                          QStringLiteral("Testix")}));
}

TEST_F(ShellViewModelTest, TheTitleBarMarkFallsBackToTheFirstPageThenToSettings)
{
    struct Case {
        const char *Name;
        QString ProductIcon;
        bool WithPages;
        QString Expected; // empty: the settings page's icon
    };
    // An icon key that cannot be resolved counts as none. With page a present the mark is then
    // that page's Icon.Info; without pages the settings page supplies it.
    const Case cases[] = {
        {"ProductIcon", QStringLiteral("Icon.FileDocument"), true, QStringLiteral("Icon.FileDocument")},
        {"UnknownProductIcon", QStringLiteral("Icon.NoSuchIcon"), true, QStringLiteral("Icon.Info")},
        {"NoProductIcon", QString(), true, QStringLiteral("Icon.Info")},
        {"NoPages", QStringLiteral("Icon.NoSuchIcon"), false, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        fixture.Module->MutableProduct().IconResourceKey = c.ProductIcon;
        UsePages(c.WithPages
                ? std::vector<std::pair<QString, std::optional<QString>>> {{QStringLiteral("a"), std::nullopt}}
                : std::vector<std::pair<QString, std::optional<QString>>> {});
        // The old shell was built from the previous row's product and pages, so it is dropped and
        // the next line builds one from the new values.
        shell.reset();
        const QString expected = c.Expected.isEmpty() ? Shell().SettingsPage()->IconResourceKey() : c.Expected;
        // Without this check two empty strings would compare equal, and a settings page without an
        // icon would pass.
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(Shell().ProductIcon(), expected);
    }
}

TEST_F(ShellViewModelTest, BuiltInCommandsComeFirstAndOverridesFollowSavedSettings)
{
    fixture.Module->Commands = [] {
        std::vector<std::unique_ptr<ShellCommand>> commands;
        commands.push_back(std::make_unique<ShellCommand>(QStringLiteral("pdf.open"), QStringLiteral("cmd.open"),
                                                          new quorin::ui::RelayCommand([] {}), QStringLiteral("Ctrl+O")));
        return commands;
    };
    QStringList ids;
    for (const ShellCommand *command : Shell().Commands()) {
        ids.append(command->Id());
    }
    // The order is also relied on further down, where commands are picked by index: 1 is
    // app.sidebar and 8 is app.logs. A new built-in command may shift those numbers.
    EXPECT_EQ(ids, (QStringList{"app.palette", "app.sidebar", "app.fullscreen", "app.notifications", "app.jobs",
                                "app.settings", "app.about", "jobs.cancelAll", "app.logs", "app.diagnostics", "app.exit",
                                "pdf.open"}));
    EXPECT_EQ(Shell().PaletteGestureText(), QStringLiteral("Ctrl+Shift+P"));
    EXPECT_EQ(Shell().Commands().last()->GestureText(), QStringLiteral("Ctrl+O"));

    // Mapping the palette command to a null string takes its default shortcut away. The shell is
    // not rebuilt here, so it has to pick the change up while running.
    SaveSettings([](AppSettings &settings) {
        settings.ShortcutOverrides = std::make_shared<const quorin::core::settings::ShortcutMap>(
            quorin::core::settings::ShortcutMap{{QStringLiteral("app.palette"), QString()}});
    });
    EXPECT_EQ(Shell().PaletteGestureText(), QString());

    Shell().Commands()[1]->TryExecute();
    EXPECT_TRUE(Shell().IsSidebarCollapsed());
    Shell().Commands()[8]->TryExecute(); // open the log folder through the dialog service in force
    // Opening the folder may finish in queued work, so the queue is drained before the fake
    // service is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(desktop->OpenedFolders, QStringList{fixture.Context->Paths().Logs()});
}

TEST_F(ShellViewModelTest, NoticesFollowTheirLifecycle)
{
    Shell();
    struct Case {
        const char *Name;
        std::function<NotificationItem *(ShellViewModel &)> Make;
        std::chrono::seconds Leaves;
    };
    int callerRuns = 0;
    // Parented to the shell, which deletes it, so the command lasts as long as the shell whose
    // notices point to it. Shell() has to run first, since this dereferences the pointer.
    auto *callerCommand = new quorin::ui::RelayCommand([&callerRuns] { ++callerRuns; }, &*shell);
    // Every toast leaves on its own, errors and notices with actions included; the list keeps them all.
    const Case cases[] = {
        {"PlainInfo", [](ShellViewModel &s) { s.Notify(NotificationSeverity::Info, "i", "m"); return s.Notifications()->At(0); }, std::chrono::seconds(6)},
        {"Saved", [](ShellViewModel &s) { return s.NotifySaved("saved", "/out/report.pdf"); }, std::chrono::seconds(12)},
        {"Error", [](ShellViewModel &s) { s.Notify(NotificationSeverity::Error, "e", ""); return s.Notifications()->At(0); }, std::chrono::seconds(12)},
        {"WithActions", [callerCommand](ShellViewModel &s) {
             return s.Notify(NotificationSeverity::Warning, "w", "", {NotificationAction{.Text = "Retry", .Command = callerCommand}});
         }, std::chrono::seconds(12)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        NotificationItem *item = c.Make(*shell);
        ASSERT_TRUE(shell->Toasts()->Contains(item));
        // Checks both sides of the limit: the plain info is still up at 5 seconds and gone at 6,
        // the others at 11 and 12. Each toast has left before the next row starts, so the rows do
        // not disturb each other.
        timer.Advance(c.Leaves - std::chrono::seconds(1));
        EXPECT_TRUE(shell->Toasts()->Contains(item));
        timer.Advance(std::chrono::seconds(1));
        EXPECT_FALSE(shell->Toasts()->Contains(item));
        EXPECT_TRUE(shell->Notifications()->Contains(item));
    }

    // The caller's action still runs from the list after its toast left.
    NotificationItem *withActions = shell->Notifications()->At(0);
    ASSERT_EQ(withActions->Actions().size(), 1u);
    // The caller set just the text and the command, yet its single action comes out as the primary
    // one.
    EXPECT_TRUE(withActions->Actions()[0].IsPrimary);
    // Invoked by name through the meta-object system. On the same thread the call runs at once, so
    // the counter can be checked without draining the queue.
    QMetaObject::invokeMethod(withActions->Actions()[0].Command, "execute");
    EXPECT_EQ(callerRuns, 1);
    EXPECT_TRUE(shell->Notifications()->Contains(withActions));

    // "Show in folder" asks the dialog service in force at that moment.
    NotificationItem *saved = shell->Notifications()->At(2);
    // The newest notice is at index 0, so the four rows end up reversed and the saved one, made
    // second, sits at 2. Its message shows the bare file name, while its action still reveals the
    // full path.
    EXPECT_EQ(saved->Message(), QStringLiteral("report.pdf"));
    QMetaObject::invokeMethod(saved->Actions()[0].Command, "execute");
    QCoreApplication::processEvents();
    EXPECT_EQ(desktop->Revealed, QStringList{QStringLiteral("/out/report.pdf")});

    // The announcement holds the latest notice, here from the last row; running the two actions
    // has not replaced it.
    EXPECT_EQ(shell->Announcement(), QStringLiteral("Warning: w"));
}

TEST_F(ShellViewModelTest, TheListKeepsAHundredAndQuietModeStillShowsErrors)
{
    // n0 to n100 are 101 notices. The oldest falls off, which leaves n1 at index 99, and the
    // unread count is held to 100 along with the list.
    for (int i = 0; i < 101; ++i) {
        Shell().Notify(NotificationSeverity::Info, QStringLiteral("n%1").arg(i), QString());
    }
    EXPECT_EQ(Shell().UnreadNotifications(), 100);
    EXPECT_EQ(Shell().Notifications()->At(99)->Title(), QStringLiteral("n1"));

    SaveSettings([](AppSettings &settings) { settings.ShowNotifications = false; });
    Shell().ClearNotificationsCommand()->Execute();
    // Measured rather than assumed: the timer has not moved, so earlier toasts are still up, and
    // the checks below compare against this number.
    const int toasts = Shell().Toasts()->Count();
    EXPECT_GT(toasts, 0); // clearing the list leaves visible toasts
    // Quiet mode holds back a warning's toast and its announcement but still lists it; the error
    // that follows gets all three.
    Shell().Notify(NotificationSeverity::Warning, QStringLiteral("quiet"), QStringLiteral("m"));
    EXPECT_EQ(Shell().Toasts()->Count(), toasts);
    EXPECT_NE(Shell().Announcement(), QStringLiteral("Warning: quiet. m"));
    Shell().Notify(NotificationSeverity::Error, QStringLiteral("loud"), QStringLiteral("m"));
    EXPECT_EQ(Shell().Toasts()->Count(), toasts + 1);
    EXPECT_EQ(Shell().Announcement(), QStringLiteral("Error: loud. m"));
    EXPECT_EQ(Titles(Shell().Notifications()->Items()), (QStringList{QStringLiteral("loud"), QStringLiteral("quiet")}));
}

TEST_F(ShellViewModelTest, ASecondaryWindowsToastLeavesFromItsOwnList)
{
    Shell();
    ObjectRefListModel secondary;
    // A toast goes to the list that is active when its notice is made. Switching back before it
    // expires shows that its removal is tied to that list and not to whichever is active later.
    shell->SetActiveToasts(&secondary);
    shell->Notify(NotificationSeverity::Info, QStringLiteral("there"), QString());
    shell->SetActiveToasts(nullptr);
    EXPECT_EQ(secondary.Count(), 1);
    EXPECT_EQ(shell->Toasts()->Count(), 0);
    // The item is handed over as a QObject pointer inside a QVariant, the form in which this
    // command takes its argument.
    shell->DismissToastCommand()->Execute(QVariant::fromValue<QObject *>(secondary.ObjectAt(0)));
    EXPECT_EQ(secondary.Count(), 1); // dismissing touches only the main window's list
    timer.Advance(ShellViewModel::ToastDuration);
    EXPECT_EQ(secondary.Count(), 0);
}

} // namespace
