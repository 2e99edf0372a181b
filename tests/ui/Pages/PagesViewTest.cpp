/*
 * Loads the QML views of the Jobs, Settings and About pages, works them with real mouse clicks and
 * key presses, and checks both what is visible and what was stored or changed behind them. Items
 * are found by name, and names in the job list end in the row's index, with 0 for the newest.
 * Click lets the view settle afterwards, but after keys or changes made from code the test has to
 * call Settle itself. A view must be dropped before the shell whose page it shows, so a test that
 * restarts resets m_view first.
 */
#include "platform/jobs/IJobStore.h"
#include "tests/ui/Pages/PagesFixture.h"
#include "tests/ui/QmlHarness.h"
#include "tests/ui/ThemedView.h"
#include "tests/ui/theming/ThemeFixture.h"
#include "ui/Pages/DefaultAppViewModel.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using quorin::core::settings::ThemePreference;
using quorin::jobs::JobDefinition;
using quorin::jobs::JobSnapshot;
using quorin::jobs::JobState;
using vellix::testing::ProcessUntil;
using vellix::testing::QmlHarness;

namespace {

// The three footer views loaded offscreen against the real pages of a running shell.
class PagesViewTest : public vellix::testing::PagesTest
{
protected:
    // The base class destroys the shell and its pages, which the view still refers to, so the view
    // goes first.
    void TearDown() override
    {
        m_view.reset();
        PagesTest::TearDown();
    }

    // The view is named without its ending: "JobsPageView" loads JobsPageView.qml from the
    // resources. The properties are handed on to the loader, and another Load replaces the view.
    void Load(const char *view, QObject *page, QVariantMap properties = {})
    {
        const QUrl url(QStringLiteral("qrc:/Quorin/Pages/%1.qml").arg(QString::fromLatin1(view)));
        m_view = vellix::testing::LoadThemedView(m_theme, url, page, std::move(properties));
    }

    [[nodiscard]] QQuickItem *Item(const QString &name) const { return vellix::testing::NamedItem(*m_view, name); }

    // An item that does not exist counts as not visible, so a view may either hide it or not
    // create it. An item inside a hidden parent is not visible either.
    [[nodiscard]] bool Visible(const QString &name) const { return Item(name) != nullptr && Item(name)->isVisible(); }

    // Presses the middle of the item: for one of 80 by 30 that is the point (40, 15) within it,
    // mapped to the scene. A missing item fails the test but only leaves this helper, so the test
    // body goes on.
    void Click(const QString &name)
    {
        QQuickItem *item = Item(name);
        ASSERT_NE(item, nullptr);
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_view->Window(), Qt::LeftButton, {}, centre);
        m_view->Settle();
    }

    // The keys go to the window and from there to whatever has the focus, so click the field
    // first.
    void Type(const char *text)
    {
        for (const char *c = text; *c != 0; ++c) {
            QTest::keyClick(m_view->Window(), *c);
        }
    }

    // Pictures of the loaded view in every screenshot theme, for a person to look at (build/screenshots).
    void Screenshots(const QString &name)
    {
        vellix::testing::SaveThemedScreenshots(*m_view, m_theme, QStringLiteral("pages-") + name);
    }

    // Rows of every kind, as the queue would report them.
    void FillJobs()
    {
        const auto add = [this](JobState state, const char *name, double progress, std::optional<QString> status,
                             std::optional<double> eta, int attempt, std::optional<QString> error) {
            JobSnapshot snapshot;
            snapshot.Id = QUuid::createUuid();
            snapshot.Definition = JobDefinition(QStringLiteral("test"), QString::fromLatin1(name), QString());
            snapshot.State = state;
            snapshot.Progress = progress;
            snapshot.StatusMessage = std::move(status);
            if (eta) {
                snapshot.EstimatedRemaining = JobSnapshot::Seconds(*eta);
            }
            snapshot.Attempt = attempt;
            snapshot.Error = std::move(error);
            // Goes straight to the page, so the queue knows nothing of these jobs. Each row lands
            // on top of the one before, which reverses the order below: running is row 0, paused
            // 1, failed 2 and completed 3.
            Jobs().Apply(snapshot);
        };
        add(JobState::Completed, "Merge 3 files into Annual report.pdf", 1, QStringLiteral("Done"), std::nullopt, 1,
            std::nullopt);
        add(JobState::Failed, "Compress Scans.pdf", 0.4, std::nullopt, std::nullopt, 2,
            QStringLiteral("The file is not a valid PDF or is damaged."));
        add(JobState::Paused, "Recognize text in Contract.pdf", 0.55, QStringLiteral("Page 11 of 20"), std::nullopt, 1,
            std::nullopt);
        add(JobState::Running,
            "Convert a very long list of documents whose title keeps going well past the width of its card.pdf", 0.3,
            QStringLiteral("Page 3 of 10"), 125, 2, std::nullopt);
    }

    // Declared before the view that is loaded with it, so it is destroyed after it.
    vellix::testing::CurrentTheme m_theme;
    std::unique_ptr<QmlHarness> m_view;
};

TEST_F(PagesViewTest, TheJobsPageShowsItsEmptyStateUntilAJobArrives)
{
    Load("JobsPageView", &Jobs());
    EXPECT_TRUE(Visible(QStringLiteral("jobsEmptyState")));
    EXPECT_FALSE(Visible(QStringLiteral("jobList")));
    EXPECT_FALSE(Visible(QStringLiteral("jobLogCard")));

    FillJobs();
    // Rows appear only as the view lays itself out, so each poll settles it first. Index 3 is the
    // last of the four rows.
    ASSERT_TRUE(ProcessUntil([&] {
        m_view->Settle();
        return m_view->Find(QStringLiteral("jobRow3")) != nullptr;
    }));
    EXPECT_FALSE(Visible(QStringLiteral("jobsEmptyState")));
    EXPECT_FALSE(Visible(QStringLiteral("jobLogCard"))) << "nothing is selected until the user selects";
    EXPECT_TRUE(Visible(QStringLiteral("jobList")));
    // Row 2 is the failed job, which therefore offers a retry and no pause below.
    EXPECT_EQ(m_view->Read(QStringLiteral("jobBadge2"), "classes").toString(), QStringLiteral("badge error"));
    EXPECT_TRUE(Visible(QStringLiteral("jobProgress0")));
    EXPECT_FALSE(Visible(QStringLiteral("jobProgress3"))) << "a completed job has no bar";
    EXPECT_TRUE(Visible(QStringLiteral("retryJob2")));
    EXPECT_FALSE(Visible(QStringLiteral("pauseResume2")));
    EXPECT_TRUE(Visible(QStringLiteral("duplicateJob3")));
    EXPECT_TRUE(m_view->Read(QStringLiteral("jobTitle0"), "truncated").toBool()) << "a long title is cut";
}

TEST_F(PagesViewTest, ARowButtonActsOnItsOwnRowAndAClickSelectsARowWithItsLog)
{
    // Both jobs are held and must run together, or the wait for two started handlers would not
    // end.
    Queue().SetMaxConcurrency(4);
    Queue().Enqueue(JobDefinition(QStringLiteral("test"), QStringLiteral("First"), QStringLiteral("block:a")));
    Queue().Enqueue(JobDefinition(QStringLiteral("test"), QStringLiteral("Second"), QStringLiteral("block:b")));
    ASSERT_TRUE(ProcessUntil([&] { return handler->StartedCount() == 2; }));
    handler->ContextOf(QStringLiteral("block:a")).Log(QStringLiteral("opened the file"));
    // The queue lists its oldest job first, the page its newest. "First" is thus at the front here
    // but in row 1 of the page.
    const QUuid first = Queue().Snapshot().front().Id;
    // The log is read when the row is selected and not followed afterwards, so the line has to be
    // stored before the click.
    ASSERT_TRUE(ProcessUntil([&] { return fixture.Context->JobStore()->GetLog(first).size() == 2; }));
    Load("JobsPageView", &Jobs());
    ASSERT_TRUE(ProcessUntil([&] {
        m_view->Settle();
        return m_view->Find(QStringLiteral("jobRow1")) != nullptr && Jobs().Jobs()->At(0)->IsActive();
    }));

    // Clicks a text inside the row, not the row's own area, to show that the click still selects
    // the row.
    Click(QStringLiteral("jobDetail1"));
    ASSERT_NE(Jobs().SelectedJob(), nullptr);
    EXPECT_EQ(Jobs().SelectedJob()->Title(), QStringLiteral("First"));
    EXPECT_TRUE(Visible(QStringLiteral("jobLogCard")));
    ASSERT_TRUE(ProcessUntil([&] { return Jobs().LogLines().size() == 2; }));

    // Row 0 is "Second" while "First" is selected, so a button that followed the selection would
    // cancel the wrong job.
    Click(QStringLiteral("cancelJob0"));
    ASSERT_TRUE(ProcessUntil([&] { return Jobs().Jobs()->At(0)->Snapshot().State == JobState::Cancelled; }));
    EXPECT_EQ(Jobs().Jobs()->At(1)->Snapshot().State, JobState::Running) << "the selected row is left alone";
    m_view->Settle();
    Screenshots(QStringLiteral("jobs"));
}

TEST_F(PagesViewTest, TheJobsPageScreenshots)
{
    FillJobs();
    Load("JobsPageView", &Jobs());
    Screenshots(QStringLiteral("jobs-rows"));
}

TEST_F(PagesViewTest, TheDefaultAppCardShowsExactlyOneOfItsButtonAndItsBadge)
{
    Load("SettingsPageView", &Settings());
    EXPECT_TRUE(Visible(QStringLiteral("defaultAppCard")));
    EXPECT_TRUE(Visible(QStringLiteral("MakeDefaultButton")));
    EXPECT_FALSE(Visible(QStringLiteral("defaultBadge")));

    associations->Default = true;
    // The fake was changed directly and tells nobody, so the view model has to be asked to look
    // again.
    fixture.Context->DefaultApp().Refresh();
    m_view->Settle();
    EXPECT_FALSE(Visible(QStringLiteral("MakeDefaultButton")));
    EXPECT_TRUE(Visible(QStringLiteral("defaultBadge")));
    // The badge's text lies inside its border.
    QQuickItem *badge = Item(QStringLiteral("defaultBadge"));
    QQuickItem *text = Item(QStringLiteral("defaultBadgeText"));
    // Both rectangles are compared in the badge's own coordinates. A text that just touches the
    // edge still counts as inside.
    const QRectF inBadge = text->mapRectToItem(badge, QRectF(0, 0, text->width(), text->height()));
    EXPECT_TRUE(QRectF(0, 0, badge->width(), badge->height()).contains(inBadge))
        << inBadge.right() << " " << inBadge.bottom() << " in " << badge->width() << " x " << badge->height();

    // The fake outlives the restart and is handed to the new context, so the new settings page is
    // built without support for file associations.
    associations->Supported = false;
    m_view.reset();
    Restart();
    Load("SettingsPageView", &Settings());
    EXPECT_FALSE(Visible(QStringLiteral("defaultAppCard")));
}

TEST_F(PagesViewTest, TypingAnAccentSavesItAndAnInvalidOneShowsTheHint)
{
    // Click does not scroll, so the view is made tall enough to have the lower controls within
    // reach.
    Load("SettingsPageView", &Settings(), {{QStringLiteral("implicitHeight"), 2300}});
    EXPECT_FALSE(Visible(QStringLiteral("accentInvalid")));
    Click(QStringLiteral("customAccentBox"));
    // Four digits after the sign are not a full colour, so the hint appears. The two typed next
    // complete the six, and the value is stored in capitals.
    Type("#12ab");
    m_view->Settle();
    EXPECT_TRUE(Visible(QStringLiteral("accentInvalid")));
    Type("ef");
    m_view->Settle();
    EXPECT_FALSE(Visible(QStringLiteral("accentInvalid")));
    EXPECT_EQ(Stored().Current().AccentColor, QStringLiteral("#12ABEF"));

    Click(QStringLiteral("ThemeCardsItem2"));
    EXPECT_EQ(Stored().Current().Theme, ThemePreference::Dark);
    // The click on the third card, index 2, chose Dark and gave the cards the focus, so the arrow
    // key moves on to the next one.
    QTest::keyClick(m_view->Window(), Qt::Key_Right);
    EXPECT_EQ(Stored().Current().Theme, ThemePreference::HighContrast) << "the arrow keys choose as well";

    Click(QStringLiteral("notificationsSwitch"));
    EXPECT_FALSE(Stored().Current().ShowNotifications);
}

TEST_F(PagesViewTest, TheArrowKeysStepTheWorkerMemoryLimitAndItIsStored)
{
    Load("SettingsPageView", &Settings(), {{QStringLiteral("implicitHeight"), 2300}});
    EXPECT_EQ(m_view->Read(QStringLiteral("workerMemoryBox"), "value").toInt(), 2048);
    Click(QStringLiteral("workerMemoryBox"));
    // One press adds a step of 256, from 2048 to 2304. Both the stored limit and the shown value
    // are checked, so neither can lag behind the other.
    QTest::keyClick(m_view->Window(), Qt::Key_Up);
    m_view->Settle();
    EXPECT_EQ(Stored().Current().WorkerMemoryLimitMegabytes, 2304);
    EXPECT_EQ(m_view->Read(QStringLiteral("workerMemoryBox"), "value").toInt(), 2304);
}

TEST_F(PagesViewTest, TheSettingsPageScreenshots)
{
    // Changed before loading, so the restart note is already there for the check and the pictures.
    Settings().SetHardwareAcceleration(false);
    Load("SettingsPageView", &Settings(), {{QStringLiteral("implicitHeight"), 2300}});
    EXPECT_TRUE(Visible(QStringLiteral("restartNote")));
    Screenshots(QStringLiteral("settings"));
}

TEST_F(PagesViewTest, TheAboutPageHidesTheLinkWithoutAWebsite)
{
    Load("AboutPageView", &About());
    EXPECT_FALSE(Visible(QStringLiteral("websiteLink")));
    EXPECT_EQ(m_view->Read(QStringLiteral("versionText"), "text").toString(), QStringLiteral("Version 2.5.1"));

    // The product data is changed first and the restart then builds a new About page from it. The
    // link text leaves out the scheme and the closing slash of the address.
    fixture.Module->MutableProduct().Website = QUrl(QStringLiteral("https://example.org/vellix/"));
    m_view.reset();
    Restart();
    Load("AboutPageView", &About());
    EXPECT_TRUE(Visible(QStringLiteral("websiteLink")));
    EXPECT_EQ(m_view->Read(QStringLiteral("websiteLink"), "text").toString(), QStringLiteral("example.org/vellix"));
    Screenshots(QStringLiteral("about"));
}

TEST_F(PagesViewTest, SavesScreenshotsAtTwiceTheScale)
{
    // Runs chosen tests of this program again in a process of its own, because Qt settles the
    // screen scale when the application starts. The first pattern takes tests whose name ends in
    // Screenshots. This test's own name does not end so, which keeps it from starting itself
    // again, and the About test is named in full for the same reason.
    const vellix::testing::ProgramResult run = vellix::testing::RunOnTwiceScaleScreen(
        QStringLiteral("PagesViewTest.*Screenshots:PagesViewTest.TheAboutPageHidesTheLinkWithoutAWebsite"));
    EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
}

} // namespace
