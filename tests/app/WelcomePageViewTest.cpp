/*
 * Drives the welcome page's QML view with real mouse and key events over the application's own
 * page model, and checks what the view shows and what a click changes in the model, the reader,
 * the organizer and the shell. The fixture's Load writes the recent files, activates the page and
 * then loads the view; Item and Click find objects in it by name. Work that goes on after a click
 * is waited for with RunUntil before its outcome is checked. Two tests do their own loading: one
 * puts the view inside a PageHost, the other builds a new application and view for each case.
 */
#include "app/Organizer/OrganizerPageList.h"
#include "app/Organizer/OrganizerPageViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Tabs/TabsController.h"
#include "app/Tools/ToolsController.h"
#include "app/Welcome/RecentFileItem.h"
#include "app/Welcome/WelcomePageViewModel.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/Pages/PagesFixture.h"
#include "tests/ui/QmlHarness.h"
#include "tests/ui/SignalCounter.h"
#include "tests/ui/theming/ThemeFixture.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/Pages/DefaultAppViewModel.h"
#include "ui/shell/CommandPaletteViewModel.h"
#include "ui/shell/ShellViewModel.h"
#include "ui/shell/ViewRegistry.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using lumivelle::ReaderPageViewModel;
using lumivelle::WelcomePageViewModel;
using quorin::core::settings::ThemePreference;
using vellix::testing::AppTestContext;
using vellix::testing::QmlHarness;
using vellix::testing::RecentFilesWriter;
using vellix::testing::SignalCounter;

namespace {

const QUrl viewUrl(QStringLiteral("qrc:/Lumivelle/Welcome/WelcomePageView.qml"));

// The welcome view over the real page model, with three recent PDFs (the second one a favourite) unless
// the test asks for none.
class WelcomePageViewTest : public ::testing::Test
{
protected:
    // The files are written in the order Quarterly, Invoice, Minutes. The favourite leads and the
    // rest follow newest first, so row 0 is Invoice, row 1 Minutes and row 2 Quarterly; the click
    // tests rely on these positions.
    void Load(bool withRecentFiles = true)
    {
        if (withRecentFiles) {
            RecentFilesWriter recent(m_app);
            for (const char *name : {"Quarterly report.pdf", "Invoice 2026-014.pdf", "Minutes.pdf"}) {
                const QString file = QString::fromLatin1(name);
                m_files.prepend(m_app.Pdf(file));
                recent.Add(m_files.first(), file.startsWith(QLatin1String("Invoice")));
            }
        }
        // Has to follow the writing of the entries, so that the list is up to date when the view
        // is loaded. It runs for Load(false) too, which lets a test write its own entries first
        // and then load.
        Welcome()->OnActivated();
        m_view.Load(viewUrl, {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(Welcome())}});
    }

    [[nodiscard]] WelcomePageViewModel *Welcome() const { return m_app.PageOf<WelcomePageViewModel>(); }

    // Records a failure when the name is missing but still returns null, since a gtest ASSERT
    // cannot be used in a function that returns a value. Callers must check the result before
    // using it.
    [[nodiscard]] QQuickItem *Item(const QString &name) const
    {
        auto *item = qobject_cast<QQuickItem *>(m_view.Find(name));
        EXPECT_NE(item, nullptr) << name.toStdString();
        return item;
    }

    void Click(const QString &name)
    {
        QQuickItem *item = Item(name);
        // Leaves Click but not the test that called it, so later lines of the test still run after
        // this failure.
        ASSERT_NE(item, nullptr);
        // Must come before the centre is worked out, because scrolling moves the item within the
        // window.
        ScrollIntoView(item);
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_view.Window(), Qt::LeftButton, {}, centre);
        m_view.Settle();
    }

    // Scrolls the page so that item shows whole and clear of the scroll bar, as a user would before clicking
    // it.
    void ScrollIntoView(QQuickItem *item)
    {
        auto *page = qobject_cast<QQuickItem *>(m_view.Find(QStringLiteral("welcomeScroller")));
        // The scroller's contentItem is the flickable that holds the scroll position. Without a
        // scroller, or without that item, nothing is scrolled and the click goes to where the item
        // is.
        auto *flickable = page != nullptr ? page->property("contentItem").value<QQuickItem *>() : nullptr;
        if (flickable == nullptr) {
            return;
        }
        // Measured in the flickable's visible area, so a bottom edge greater than its height lies
        // below what is shown.
        const QRectF shown = item->mapRectToItem(flickable, QRectF(0, 0, item->width(), item->height()));
        const double room = 24;
        if (shown.bottom() + room > flickable->height()) {
            const double contentY = flickable->property("contentY").toDouble();
            // Moves the page by just the missing distance. With a height of 600 and an item ending
            // at 700, contentY grows by 700 + 24 - 600 = 124. An item that already fits leaves the
            // page where it is.
            flickable->setProperty("contentY", contentY + shown.bottom() + room - flickable->height());
            m_view.Settle();
        }
    }

    // Needs at least one listed file, because row 0 is read without a check.
    [[nodiscard]] QString FirstListed() const { return Welcome()->RecentFiles()->At(0)->Path(); }

    // Declared first, so it is destroyed last, after the application and the view.
    vellix::testing::CurrentTheme m_theme;
    AppTestContext m_app;
    // Declared after m_app, so the view is destroyed first and its bindings do not outlive the
    // model they read.
    QmlHarness m_view;
    QStringList m_files; // newest first
};

TEST_F(WelcomePageViewTest, ShowsTheGreetingAndTheRecentFilesFavouriteFirst)
{
    Load();
    EXPECT_EQ(m_view.Read(QStringLiteral("welcomeHeading"), "text").toString(), QStringLiteral("Welcome to Vellix"));
    EXPECT_TRUE(m_view.Read(QStringLiteral("recentCard"), "visible").toBool());
    EXPECT_FALSE(m_view.Read(QStringLiteral("emptyRecentCard"), "visible").toBool());
    // No document is open yet, so there is nothing to continue.
    EXPECT_FALSE(m_view.Read(QStringLiteral("continueReading"), "visible").toBool());
    EXPECT_EQ(m_view.Read(QStringLiteral("recentRow0"), "text").toString(), QString());
    EXPECT_EQ(m_view.Find(QStringLiteral("recentRow0"))->property("Accessible.name"), QVariant());
    EXPECT_TRUE(FirstListed().endsWith(QStringLiteral("Invoice 2026-014.pdf")));
    EXPECT_NE(m_view.Find(QStringLiteral("recentRow2")), nullptr);
    // Three files fill rows 0 to 2; a fourth row would mean an entry too many.
    EXPECT_EQ(m_view.Find(QStringLiteral("recentRow3")), nullptr);
}

// A path too long for its row keeps its first 8 characters and as much of its end as fits.
TEST_F(WelcomePageViewTest, ALongPathKeepsItsStartAndItsEnd)
{
    // Eight times 26 characters gives 208 for the folders alone, too long for a row. The text ends
    // in a slash, so the file name can be appended directly.
    const QString folder = m_app.Root.filePath(QString(QStringLiteral("a-rather-long-folder-name/")).repeated(8));
    ASSERT_TRUE(QDir().mkpath(folder));
    RecentFilesWriter(m_app).Add(m_app.Pdf(QStringLiteral("Plain.pdf")));
    const QString deep = folder + QStringLiteral("Deep report.pdf");
    ASSERT_TRUE(QFile::copy(m_app.Root.filePath(QStringLiteral("Plain.pdf")), deep));
    // The star puts the long path in row 0 and leaves Plain.pdf in row 1, whichever was used last.
    RecentFilesWriter(m_app).Add(deep, true);
    Load(false);

    const QString shown = m_view.Read(QStringLiteral("recentPath0"), "text").toString();
    EXPECT_TRUE(shown.startsWith(deep.left(8) + QStringLiteral("…"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/Deep report.pdf"))) << shown.toStdString();
    // Proves that something was cut out of the middle, which the start and end checks alone would
    // not.
    EXPECT_LT(shown.size(), deep.size());
    // A path that fits is shown whole, with no ellipsis.
    EXPECT_EQ(m_view.Read(QStringLiteral("recentPath1"), "text").toString(),
        m_app.Root.filePath(QStringLiteral("Plain.pdf")));
}

TEST_F(WelcomePageViewTest, WithoutRecentFilesTheEmptyCardShows)
{
    Load(false);
    EXPECT_FALSE(m_view.Read(QStringLiteral("recentCard"), "visible").toBool());
    EXPECT_TRUE(m_view.Read(QStringLiteral("emptyRecentCard"), "visible").toBool());
}

TEST_F(WelcomePageViewTest, AFileNameThatLooksLikeMarkupIsShownAsItIs)
{
    const QString name = QStringLiteral("<b>bold & <i>sure.pdf"); // would render bold and italic as markup
    RecentFilesWriter(m_app).Add(m_app.Pdf(name));
    Load(false);
    EXPECT_EQ(m_view.Read(QStringLiteral("recentName0"), "text").toString(), name);
    // The text property returns the string as it was set in any format, so it is the format that
    // proves the tags are not rendered.
    EXPECT_EQ(m_view.Read(QStringLiteral("recentName0"), "textFormat").toInt(), 0); // Text.PlainText
    EXPECT_EQ(m_view.Read(QStringLiteral("recentPath0"), "textFormat").toInt(), 0);
}

TEST_F(WelcomePageViewTest, ClickingARecentRowOpensItInTheReader)
{
    Load();
    // Raised when an opened file is recorded, so the test uses it as the sign that the click has
    // opened the file.
    const SignalCounter opened(
        m_app.PageOf<ReaderPageViewModel>()->TabsFeature(), &lumivelle::tabs::TabsController::RecentFilesChanged);
    // The list is newest first, so its last entry is Quarterly report.pdf, shown in row 2.
    const QString oldest = m_files.last();
    ASSERT_TRUE(Welcome()->RecentFiles()->At(2)->Path() == oldest);

    Click(QStringLiteral("recentRow2"));

    // The click only starts the opening; the file is recorded some time later.
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return opened.count() == 1; }));
    // Opened just now, so it leads the others, behind the favourite.
    EXPECT_EQ(Welcome()->RecentFiles()->At(1)->Path(), oldest);
}

// In the main window the page host builds each selected page's view anew. Clicking the recent row of the file that is
// open already selects its tab and shows the reader at once, from inside the click: the welcome view, the row with
// it, must outlive the click's handler.
TEST_F(WelcomePageViewTest, ClickingTheOpenFilesRecentRowInTheMainWindowShowsTheReader)
{
    quorin::ui::shell::ViewRegistry views;
    m_app.Module->RegisterViews(views);
    const QString file = m_app.Pdf(QStringLiteral("Already open.pdf"));
    RecentFilesWriter(m_app).Add(file);
    auto *reader = m_app.PageOf<ReaderPageViewModel>();
    ASSERT_TRUE(vellix::testing::AwaitInTest(reader->TabsFeature()->OpenFilesAsync({file})));
    // Returns to the welcome page while the file's tab stays open in the reader, the state this
    // test is about.
    m_app.Shell->Navigate(QStringLiteral("welcome"));
    m_view.LoadText("import QtQuick\nimport Quorin.Shell\n"
                    "PageHost { property QtObject shell: null; implicitWidth: 1000; implicitHeight: 800;"
                    " page: shell ? shell.selectedPage : null }");
    // Set before the shell, because the page binding gives the host a page as soon as the shell is
    // there, and the host then needs the registry to build its view.
    m_view.Root()->setProperty("views", QVariant::fromValue<QObject *>(&views));
    m_view.Root()->setProperty("shell", QVariant::fromValue<QObject *>(m_app.Shell.get()));
    m_view.Settle();
    ASSERT_EQ(Welcome()->RecentFiles()->At(0)->Path(), file);
    // Becomes null when the view is deleted, so the test can watch for that without keeping the
    // view alive.
    QPointer<QObject> welcomeView = m_view.Root()->property("view").value<QObject *>();

    Click(QStringLiteral("recentRow0"));

    // Checked without waiting: the file is open already, so the page changes within the click.
    EXPECT_EQ(m_app.Shell->SelectedPage(), reader);
    // The existing tab was selected and no second one was opened for the same file.
    EXPECT_EQ(reader->Tabs().size(), 1);
    EXPECT_EQ(m_view.Find(QStringLiteral("recentRow0")), nullptr); // the welcome view left the window
    // Leaving the window and being deleted are separate steps, so the deletion is waited for.
    EXPECT_TRUE(vellix::testing::RunUntil([&] { return welcomeView.isNull(); }));
}

TEST_F(WelcomePageViewTest, ClickingAStarPinsTheFileWithoutOpeningIt)
{
    Load();
    const SignalCounter opened(
        m_app.PageOf<ReaderPageViewModel>()->TabsFeature(), &lumivelle::tabs::TabsController::RecentFilesChanged);
    const QString oldest = m_files.last();

    Click(QStringLiteral("favoriteButton2"));

    // The file moves from row 2 to row 1, behind Invoice, the favourite that was used later.
    EXPECT_EQ(Welcome()->RecentFiles()->At(1)->Path(), oldest);
    EXPECT_TRUE(Welcome()->RecentFiles()->At(1)->IsFavorite());
    // The press on the star must not reach the row around it, which would open the file.
    EXPECT_EQ(opened.count(), 0);

    // The star's name follows its row, so the same file is now under number 1. Without its star it
    // falls back to row 2, behind Minutes, which was used later.
    Click(QStringLiteral("favoriteButton1"));
    EXPECT_FALSE(Welcome()->RecentFiles()->At(2)->IsFavorite());
    EXPECT_EQ(Welcome()->RecentFiles()->At(2)->Path(), oldest);
}

TEST_F(WelcomePageViewTest, TheKeyboardReachesARecentRowAndOpensIt)
{
    Load();
    const SignalCounter opened(
        m_app.PageOf<ReaderPageViewModel>()->TabsFeature(), &lumivelle::tabs::TabsController::RecentFilesChanged);
    // Items get active focus only in an active window, so the Tab presses below depend on this.
    m_view.Window()->requestActivate();
    QQuickItem *row = Item(QStringLiteral("recentRow0"));
    ASSERT_NE(row, nullptr);
    // The limit of 12 presses ends the loop if focus never reaches the row; the assertion after it
    // then fails the test.
    for (int presses = 0; presses < 12 && !row->hasActiveFocus(); ++presses) {
        QTest::keyClick(m_view.Window(), Qt::Key_Tab);
    }
    ASSERT_TRUE(row->hasActiveFocus());
    QTest::keyClick(m_view.Window(), Qt::Key_Return);
    EXPECT_TRUE(vellix::testing::RunUntil([&] { return opened.count() == 1; }));

    // The next stop is the row's star; Space presses it.
    QTest::keyClick(m_view.Window(), Qt::Key_Tab);
    // The opened file is the only favourite and so stays in row 0, which keeps its star under the
    // same name.
    QQuickItem *star = Item(QStringLiteral("favoriteButton0"));
    ASSERT_NE(star, nullptr);
    ASSERT_TRUE(star->hasActiveFocus());
    QTest::keyClick(m_view.Window(), Qt::Key_Space);
    m_view.Settle();
    EXPECT_FALSE(Welcome()->RecentFiles()->At(1)->IsFavorite());
}

// The create task shows the reader's dialog for a new PDF.
TEST_F(WelcomePageViewTest, TheCreateTaskShowsTheNewPdfDialog)
{
    QStringList presented; // the dialogs the reader shows, by the class of their model
    // Takes the place of the real dialog: it notes the model's class and finishes at once, so the
    // command can end without a user.
    m_app.PageOf<ReaderPageViewModel>()->Tools()->SetToolDialogPresenter([&presented](QObject *model) -> QCoro::Task<> {
        presented.append(QString::fromLatin1(model->metaObject()->className()));
        co_return;
    });
    Load(false);
    Click(QStringLiteral("createTask"));
    // Being executable again is taken as the sign that the command's task has ended.
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return Welcome()->CreateCommand()->CanExecute(); }));
    EXPECT_EQ(presented, QStringList {QStringLiteral("lumivelle::creation::CreatePdfViewModel")});
}

// The organize task asks for PDF files with the organizer's picker, adds their pages to the organizer and
// shows it; a cancelled picker changes nothing.
TEST_F(WelcomePageViewTest, TheOrganizeTaskAddsTheChosenFilesToTheOrganizer)
{
    auto dialogs = std::make_shared<vellix::testing::ScriptedDialogService>();
    m_app.Context->SetDialogs(dialogs);
    auto *organizer = m_app.PageOf<lumivelle::organizer::OrganizerPageViewModel>();
    m_app.Shell->Navigate(QStringLiteral("welcome"));
    Load(false);

    // An empty answer stands for a cancelled picker. Answers have to be queued before the click
    // that asks for them.
    dialogs->OpenFilesAnswers.push_back({});
    Click(QStringLiteral("organizeTask"));
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return Welcome()->OrganizeCommand()->CanExecute(); }));
    // Exactly one dialog was asked for, and it was the file picker.
    ASSERT_EQ(dialogs->AskedKinds(), std::vector {vellix::testing::DialogKind::OpenFiles});
    EXPECT_EQ(dialogs->Asked.front().Title, QStringLiteral("Add PDF files"));
    EXPECT_EQ(m_app.Shell->SelectedPage(), Welcome());
    EXPECT_TRUE(organizer->Pages().IsEmpty());

    // Two pages from Fronts.pdf and one from Cover.pdf make the three pages waited for below.
    dialogs->OpenFilesAnswers.push_back(
        {m_app.PagesPdf(QStringLiteral("Fronts.pdf"), 2), m_app.Pdf(QStringLiteral("Cover.pdf"))});
    Click(QStringLiteral("organizeTask"));
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return organizer->Pages().Count() == 3; }));
    EXPECT_EQ(m_app.Shell->SelectedPage(), organizer);
}

TEST_F(WelcomePageViewTest, TheShortcutHintOpensTheCommandPalette)
{
    Load();
    Click(QStringLiteral("paletteHint"));
    EXPECT_TRUE(m_app.Shell->Palette()->IsOpen());
}

// The card offers to become the default PDF viewer and only asks: nothing changes until the user presses
// one of its buttons, and either answer takes the card away.
TEST_F(WelcomePageViewTest, TheDefaultAppCardOnlyAsksAndGoesAwayOnEitherAnswer)
{
    // Each case names the button to press and what must follow: the action button registers the
    // application once and does not mark the prompt as dismissed, while the other registers
    // nothing and marks it.
    const struct {
        const char *Name;
        const char *Button;
        int MadeDefault;
        bool Dismissed;
    } cases[] = {{"SetAsDefault", "defaultAppAction", 1, false}, {"NotNow", "defaultAppNotNow", 0, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // An answer takes the card away, so each case gets its own application and view instead of
        // the fixture's. The view is declared later and so is destroyed first.
        AppTestContext app;
        auto associations = std::make_shared<vellix::testing::FakeFileAssociations>();
        app.Context->SetFileAssociations(associations);
        QmlHarness view;
        view.Load(viewUrl, {{QStringLiteral("viewModel"),
                               QVariant::fromValue<QObject *>(app.PageOf<WelcomePageViewModel>())}});
        auto *card = qobject_cast<QQuickItem *>(view.Find(QStringLiteral("defaultAppCard")));
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->isVisible());
        // Showing the card must not have registered anything yet.
        EXPECT_EQ(associations->MadeDefault, 0);
        auto *button = qobject_cast<QQuickItem *>(view.Find(QString::fromLatin1(c.Button)));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(view.Window(), Qt::LeftButton, {},
            button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        ASSERT_TRUE(vellix::testing::RunUntil([card] { return !card->isVisible(); }));
        EXPECT_EQ(associations->MadeDefault, c.MadeDefault);
        EXPECT_EQ(app.Context->DefaultApp().PromptDismissed(), c.Dismissed);
    }
}

// Pictures for a person to look at (build/screenshots); the 2x run repeats this test at double scale. The
// default-app card shows too.
TEST_F(WelcomePageViewTest, ScreenshotsInEveryContrastTheme)
{
    // Set before Load, so the card is already there when the view is first laid out.
    m_app.Context->SetFileAssociations(std::make_shared<vellix::testing::FakeFileAssociations>());
    Load();
    // Part of the file name, so the pictures of the 1x and 2x runs do not overwrite each other.
    const QString scale = QStringLiteral("%1x").arg(qRound(m_view.Window()->devicePixelRatio()));
    for (const auto &[theme, name] : vellix::testing::screenshotThemes) {
        m_theme.Apply(theme);
        // The shell shows pages on its canvas.
        m_view.Window()->setColor(m_theme.Lookup(QStringLiteral("Quorin.CanvasBrush")).value<QColor>());
        m_view.Settle();
        m_view.Screenshot(QStringLiteral("welcome-%1-%2.png").arg(QString::fromLatin1(name), scale));
    }
}

} // namespace
