/*
 * Tests the welcome page's model inside a full application context: which recent files it lists
 * and in what order, what its commands change, and which signals it raises. Tests that need recent
 * entries write them with RecentFilesWriter and call OnActivated afterwards, then compare the rows
 * with path lists kept newest first. Tests that open or drop files skip that step, because the
 * opened file has to reach the list by itself. Asynchronous commands are run to their end with
 * AwaitInTest, so the checks after them see the finished state.
 */
#include "app/Welcome/WelcomePageViewModel.h"
#include "app/Tabs/TabsController.h"

#include "app/PdfModule.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Welcome/RecentFileItem.h"
#include "platform/localization/Localizer.h"
#include "tests/app/AppTestContext.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/SignalCounter.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellViewModel.h"

#include <gtest/gtest.h>

using lumivelle::ReaderPageViewModel;
using lumivelle::RecentFileItem;
using lumivelle::WelcomePageViewModel;
using vellix::testing::AppTestContext;
using vellix::testing::AwaitInTest;
using vellix::testing::RecentFilesWriter;
using vellix::testing::SignalCounter;

namespace {

// Reads the rows from top to bottom, so one comparison of the result checks both which files are
// listed and their order. No rows give an empty list.
QStringList ListedPaths(const WelcomePageViewModel &welcome)
{
    QStringList paths;
    for (int row = 0; row < welcome.RecentFiles()->Count(); ++row) {
        paths.append(welcome.RecentFiles()->At(row)->Path());
    }
    return paths;
}

QString Pdf(const AppTestContext &app, const QString &name)
{
    return app.Pdf(name);
}

// Without an organizer the organize task does nothing, and an organizer that goes away leaves it so.
TEST(WelcomePageViewModelTest, TheOrganizeTaskWithoutAnOrganizerDoesNothing)
{
    AppTestContext app;
    // Built by hand instead of taken from PageOf, so it has no organizer until the test sets one.
    WelcomePageViewModel welcome(*app.Context, lumivelle::ForWelcome(*app.PageOf<ReaderPageViewModel>()));
    AwaitInTest(welcome.OrganizeCommand()->ExecuteAsync());
    {
        // Destroyed at the end of this block while the model lives on; the second run of the
        // command comes after that.
        QObject gone;
        welcome.SetOrganizer(&gone);
    }
    AwaitInTest(welcome.OrganizeCommand()->ExecuteAsync());
    // The command must have ended and be ready to run again, without having reported anything to
    // the user.
    EXPECT_TRUE(welcome.OrganizeCommand()->CanExecute());
    EXPECT_EQ(app.Shell->Notifications()->Count(), 0);
}

TEST(WelcomePageViewModelTest, ListsExistingFavouritesFirstThenTheEightMostRecentOthers)
{
    AppTestContext app;
    RecentFilesWriter recent(app);
    QStringList favourites;
    QStringList others;
    for (int i = 0; i < 4; ++i) {
        // Prepending keeps the list newest first, the order the page is expected to show.
        favourites.prepend(app.PlainFile(QStringLiteral("favourite%1.pdf").arg(i)));
        recent.Add(favourites.first(), true);
    }
    for (int i = 0; i < 12; ++i) {
        others.prepend(app.PlainFile(QStringLiteral("other%1.pdf").arg(i)));
        recent.Add(others.first());
    }
    // A deleted favourite is left out, and no other entry takes its place beyond the eight.
    QFile::remove(favourites.takeAt(1));
    // This is the newest entry of all, yet it must neither be listed nor use up one of the eight
    // places, because its file does not exist.
    recent.Add(app.Root.filePath(QStringLiteral("never-written.pdf")));

    auto *welcome = app.PageOf<WelcomePageViewModel>();
    welcome->OnActivated();

    // Favourites 3, 1 and 0 are left after number 2 is deleted, followed by other11 down to
    // other4: eleven rows in all.
    EXPECT_EQ(ListedPaths(*welcome), favourites + others.mid(0, 8));
    EXPECT_TRUE(welcome->HasRecentFiles());
    EXPECT_FALSE(welcome->HasNoRecentFiles());
}

TEST(WelcomePageViewModelTest, AStarMovesAnEntryToTheTopAndBackIntoLastUseOrder)
{
    AppTestContext app;
    RecentFilesWriter recent(app);
    QStringList others;
    for (int i = 0; i < 10; ++i) {
        others.prepend(app.PlainFile(QStringLiteral("file%1.pdf").arg(i)));
        recent.Add(others.first());
    }
    auto *welcome = app.PageOf<WelcomePageViewModel>();
    welcome->OnActivated();
    // Connected after OnActivated, so the count covers just the toggles below.
    const SignalCounter refreshed(welcome, &WelcomePageViewModel::RecentFilesRefreshed);

    // The command takes the row's item as a QObject pointer. Row 5 holds file4, since the rows run
    // from file9 down to file2.
    welcome->ToggleFavoriteCommand()->Execute(QVariant::fromValue<QObject *>(welcome->RecentFiles()->At(5)));
    EXPECT_EQ(ListedPaths(*welcome).first(), others.at(5));
    EXPECT_TRUE(welcome->RecentFiles()->At(0)->IsFavorite());
    // The star frees a place among the eight others: file9 to file5 stay, then come file3, file2
    // and file1, which was not listed before.
    EXPECT_EQ(ListedPaths(*welcome).mid(1), others.mid(0, 5) + others.mid(6, 3));

    // The starred entry is now in row 0, so that is where it has to be picked up again.
    welcome->ToggleFavoriteCommand()->Execute(QVariant::fromValue<QObject *>(welcome->RecentFiles()->At(0)));
    EXPECT_EQ(ListedPaths(*welcome), others.mid(0, 8));

    // The oldest file was listed only while it was a favourite.
    welcome->ToggleFavoriteCommand()->Execute(QVariant::fromValue<QObject *>(welcome->RecentFiles()->At(7)));
    // The entry starred in row 7 has moved to row 0 by now, so the two calls undo each other.
    welcome->ToggleFavoriteCommand()->Execute(QVariant::fromValue<QObject *>(welcome->RecentFiles()->At(0)));
    EXPECT_EQ(ListedPaths(*welcome), others.mid(0, 8));
    // One refresh for each of the four toggles.
    EXPECT_EQ(refreshed.count(), 4);

    welcome->ToggleFavoriteCommand()->Execute(QVariant()); // no item: nothing
    EXPECT_EQ(refreshed.count(), 4);
}

TEST(WelcomePageViewModelTest, WithoutExistingRecentFilesOnlyTheEmptyCardShows)
{
    AppTestContext app;
    // The list has an entry but the file was never created, so the page must count existing files
    // and not entries.
    RecentFilesWriter(app).Add(app.Root.filePath(QStringLiteral("gone.pdf")));
    auto *welcome = app.PageOf<WelcomePageViewModel>();
    welcome->OnActivated();
    EXPECT_FALSE(welcome->HasRecentFiles());
    EXPECT_TRUE(welcome->HasNoRecentFiles());
    EXPECT_FALSE(welcome->HasOpenDocuments());
}

TEST(WelcomePageViewModelTest, FilesDroppedOnTheWelcomePageOpenInTheReaderAndJoinTheRecentList)
{
    AppTestContext app;
    auto *welcome = app.PageOf<WelcomePageViewModel>();
    const QString pdf = Pdf(app, QStringLiteral("dropped.pdf"));
    const QString text = app.PlainFile(QStringLiteral("notes.txt"));

    // Without a PDF among the dropped files the result is false and nothing is recorded.
    EXPECT_FALSE(AwaitInTest(welcome->HandleFilesDroppedAsync({text})));
    EXPECT_TRUE(ListedPaths(*welcome).isEmpty());

    // One PDF is enough for true; the text file beside it is passed over and stays out of the
    // list.
    EXPECT_TRUE(AwaitInTest(welcome->HandleFilesDroppedAsync({text, pdf})));
    EXPECT_EQ(ListedPaths(*welcome), QStringList {pdf});
}

// On this system letter case tells files apart: both files are opened and both are remembered, while
// two spellings of one file ("." parts, a link) open it once.
TEST(WelcomePageViewModelTest, PathsThatDifferOnlyInLetterCaseAreTwoFiles)
{
    AppTestContext app;
    auto *reader = app.PageOf<ReaderPageViewModel>();
    auto *welcome = app.PageOf<WelcomePageViewModel>();
    const QString upper = Pdf(app, QStringLiteral("Report.pdf"));
    const QString lower = Pdf(app, QStringLiteral("report.pdf"));
    const QString link = app.Root.filePath(QStringLiteral("link.pdf"));
    ASSERT_TRUE(QFile::link(upper, link));
    const SignalCounter recorded(reader->TabsFeature(), &lumivelle::tabs::TabsController::RecentFilesChanged);

    const QString dotted = app.Root.path() + QStringLiteral("/./Report.pdf");
    EXPECT_TRUE(AwaitInTest(reader->TabsFeature()->OpenFilesAsync({upper, dotted, link, lower})));

    // Four paths name two files, and the signal comes once for each file recorded, not once for
    // each path.
    EXPECT_EQ(recorded.count(), 2);
    QStringList listed = ListedPaths(*welcome);
    // Sorting makes the check independent of the opening order. Capital R sorts before small r, so
    // the upper-case name comes first. Its plain spelling is the one remembered, not the dotted
    // path or the link.
    listed.sort();
    EXPECT_EQ(listed, (QStringList {upper, lower}));
}

TEST(WelcomePageViewModelTest, AFileThatIsNoPdfIsReportedAndTheOnesBeforeItStayRecorded)
{
    AppTestContext app;
    auto *reader = app.PageOf<ReaderPageViewModel>();
    auto *welcome = app.PageOf<WelcomePageViewModel>();
    const QString good = Pdf(app, QStringLiteral("good.pdf"));
    const QString bad = app.PlainFile(QStringLiteral("bad.pdf"));

    // The result is still true when one of the two files fails; the failure shows up as a
    // notification instead.
    EXPECT_TRUE(AwaitInTest(reader->TabsFeature()->OpenFilesAsync({good, bad})));
    EXPECT_EQ(ListedPaths(*welcome), QStringList {good});
    const auto *notice = app.Shell->Notifications()->At(0);
    EXPECT_TRUE(notice->IsError());
    EXPECT_EQ(notice->Title(), QStringLiteral("Could not open \"bad.pdf\""));
}

TEST(WelcomePageViewModelTest, TheLanguageRefreshAnnouncesTheComputedTexts)
{
    AppTestContext app;
    auto *welcome = app.PageOf<WelcomePageViewModel>();
    EXPECT_EQ(welcome->Heading(), QStringLiteral("Welcome to Vellix"));
    EXPECT_EQ(welcome->VersionText(), QStringLiteral("Version ") + app.Module->Product().VersionText());
    EXPECT_EQ(welcome->OpenDocumentsText(), QStringLiteral("0 documents are open"));

    // Counting starts after the first reads, so each counter sees just the two culture changes
    // below.
    const SignalCounter heading(welcome, &WelcomePageViewModel::HeadingChanged);
    const SignalCounter version(welcome, &WelcomePageViewModel::VersionTextChanged);
    const SignalCounter documents(welcome, &WelcomePageViewModel::OpenDocumentsChanged);
    quorin::localization::Localizer::Current().SetCulture(QStringLiteral("qps-ploc"));
    // Localizer::Current() is shared, so going back to English also leaves later tests the texts
    // they expect. Each change must announce every text once, even the document count, whose
    // number stays 0 while its wording may differ.
    quorin::localization::Localizer::Current().SetCulture(QStringLiteral("en"));
    EXPECT_EQ(heading.count(), 2);
    EXPECT_EQ(version.count(), 2);
    EXPECT_EQ(documents.count(), 2);
}

} // namespace
