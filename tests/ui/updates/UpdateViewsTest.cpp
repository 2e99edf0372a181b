/*
 * Drives the update window and the about page's update area through their QML items, with real key
 * and mouse input, and compares what they show with the view model's phase and outcome. A test
 * starts from ShowWindow, which builds a service, a view model over a hand-made offer and then the
 * view, or from Load with a view model it already has. The helpers share feed, window and m_view,
 * so item lookups need a Load first. The texts for failures and progress are checked on the view
 * model's static functions, without a view.
 */
#include "platform/updates/UpdateException.h"
#include "tests/ui/Pages/PagesFixture.h"
#include "tests/ui/QmlHarness.h"
#include "tests/ui/theming/ThemeFixture.h"
#include "tests/ui/updates/UpdateTestSite.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/updates/UpdateService.h"
#include "ui/updates/UpdateWindowViewModel.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using quorin::core::updates::InstallChannel;
using quorin::core::updates::UpdateException;
using quorin::core::updates::UpdateFailure;
using quorin::core::updates::UpdateOffer;
using quorin::ui::updates::UpdateService;
using quorin::ui::updates::UpdateWindowViewModel;
using vellix::testing::AwaitInTest;
using vellix::testing::QmlHarness;

namespace {

// The update window and the about page's update area, loaded offscreen over a real service.
class UpdateViewsTest : public vellix::testing::PagesTest
{
protected:
    // The view goes first because its QML holds a plain pointer to the view model; both go before
    // the base class's own teardown.
    void TearDown() override
    {
        m_view.reset();
        window.reset();
        PagesTest::TearDown();
    }

    // Each call makes another service over the feed and sets it on the context in place of the one
    // before, so a reference from an earlier call should not be relied on.
    UpdateService &Service()
    {
        auto *service = new UpdateService(*fixture.Context, feed.Checker(InstallChannel::LinuxDeb), nullptr);
        fixture.Context->SetUpdates(service);
        return *service;
    }

    // The offer is filled in by hand and no check runs, so the window can be shown without
    // publishing a feed.
    void ShowWindow(bool mandatory, QMap<QString, QString> notes = {})
    {
        UpdateOffer offer;
        offer.Version = {2, 9, 0};
        offer.Mandatory = mandatory;
        offer.Notes = std::move(notes);
        m_view.reset(); // a window shown before goes before its model
        window = std::make_unique<UpdateWindowViewModel>(Service(), offer);
        Load(QStringLiteral("qrc:/Quorin/Updates/UpdateWindow.qml"), window.get());
    }

    // The view model is passed as a plain pointer and must outlive m_view. Settling at the end
    // lets the bindings take their values before a test reads them.
    void Load(const QString &url, QObject *viewModel)
    {
        m_view = std::make_unique<QmlHarness>();
        m_view->Load(QUrl(url), {{QStringLiteral("viewModel"), QVariant::fromValue(viewModel)}});
        m_view->Settle();
    }

    // A missing item is a test failure as well as false, so expecting false for a misspelled name
    // cannot pass. An item also counts as hidden when one of its parents is.
    [[nodiscard]] bool Visible(const char *name) const
    {
        auto *item = qobject_cast<QQuickItem *>(m_view->Find(QString::fromLatin1(name)));
        EXPECT_NE(item, nullptr) << name;
        return item != nullptr && item->isVisible();
    }

    vellix::testing::UpdateTestSite feed;
    // Declared before m_view, so that destruction in reverse order also drops the view before its
    // model.
    std::unique_ptr<UpdateWindowViewModel> window;
    std::unique_ptr<QmlHarness> m_view;
    vellix::testing::CurrentTheme m_theme;
};

TEST_F(UpdateViewsTest, AnOptionalUpdateCanBePutOffWithEscapeOrTheCloseBox)
{
    ShowWindow(false, {{QStringLiteral("en"), QStringLiteral("Faster <b>pages</b>.")}});
    QQuickWindow *shown = m_view->Window();
    EXPECT_EQ(shown->title(), QStringLiteral("Update available"));
    EXPECT_EQ(m_view->Read(QStringLiteral("updateSecondary"), "text").toString(), QStringLiteral("Later"));
    EXPECT_EQ(m_view->Read(QStringLiteral("updatePrimary"), "text").toString(), QStringLiteral("Update now"));
    EXPECT_EQ(m_view->Read(QStringLiteral("updateHeadline"), "text").toString(), QStringLiteral("Testix 2.9.0"));
    EXPECT_TRUE(Visible("updateNotes"));
    EXPECT_FALSE(Visible("updateProgress"));
    EXPECT_FALSE(Visible("updateError"));
    m_view->Screenshot(QStringLiteral("update-window-optional.png"));

    // Activation is asynchronous, and Escape is sent only once the window is active; otherwise the
    // test stops here.
    shown->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
    QTest::keyClick(shown, Qt::Key_Escape);
    m_view->Settle();
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(window->CurrentOutcome(), UpdateWindowViewModel::Outcome::Later);

    // A fresh window and view model, since the first already has its outcome and could not show
    // that closing sets Later too.
    ShowWindow(false);
    EXPECT_FALSE(Visible("updateNotes")); // no notes for this culture: no card
    m_view->Window()->close();
    m_view->Settle();
    EXPECT_FALSE(m_view->Window()->isVisible());
    EXPECT_EQ(window->CurrentOutcome(), UpdateWindowViewModel::Outcome::Later);
}

TEST_F(UpdateViewsTest, ARequiredUpdateClosesOnlyThroughItsButtons)
{
    ShowWindow(true);
    QQuickWindow *shown = m_view->Window();
    EXPECT_EQ(shown->title(), QStringLiteral("Update required"));
    EXPECT_EQ(m_view->Read(QStringLiteral("updateSecondary"), "text").toString(), QStringLiteral("Quit"));
    // 2.5.1 is the installed version that the feed's Checker hands to the update checker.
    EXPECT_EQ(m_view->Read(QStringLiteral("updateMessage"), "text").toString(),
        QStringLiteral("This update must be installed to keep using Testix (you have version 2.5.1). Open documents "
                       "are saved first, then the app restarts with the new version."));
    m_view->Screenshot(QStringLiteral("update-window-required.png"));

    shown->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
    // Both ways out are tried before the one visibility check, so the window must refuse each of
    // them to stay open.
    QTest::keyClick(shown, Qt::Key_Escape);
    shown->close();
    m_view->Settle();
    EXPECT_TRUE(shown->isVisible());

    auto *quit = qobject_cast<QQuickItem *>(m_view->Find(QStringLiteral("updateSecondary")));
    ASSERT_NE(quit, nullptr);
    // The click needs window coordinates, so the middle of the button is mapped from the item to
    // the scene.
    QTest::mouseClick(shown, Qt::LeftButton, {}, quit->mapToScene(QPointF(quit->width() / 2, quit->height() / 2)).toPoint());
    m_view->Settle();
    EXPECT_EQ(window->CurrentOutcome(), UpdateWindowViewModel::Outcome::Quit);
    EXPECT_FALSE(shown->isVisible());
}

TEST_F(UpdateViewsTest, AFailedDownloadShowsItsReasonAndOffersToTryAgain)
{
    ShowWindow(false); // the offer's file is nowhere: the download fails
    // Awaiting the command lets the attempt end before the phase is read.
    AwaitInTest(window->PrimaryCommand()->ExecuteAsync());
    m_view->Settle();
    EXPECT_EQ(window->CurrentPhase(), UpdateWindowViewModel::Phase::Failed);
    EXPECT_TRUE(Visible("updateError"));
    // The primary button doubles as the retry, so it must be enabled again after the failure.
    EXPECT_EQ(m_view->Read(QStringLiteral("updatePrimary"), "text").toString(), QStringLiteral("Try again"));
    EXPECT_TRUE(m_view->Read(QStringLiteral("updatePrimary"), "enabled").toBool());
    EXPECT_TRUE(window->canClose());
    m_view->Screenshot(QStringLiteral("update-window-failed.png"));
}

TEST_F(UpdateViewsTest, DescribesEveryFailureKindAndRoundsProgressHalvesToEven)
{
    // BadSignature and BadFeed share one text on purpose of the table: the user reads the same
    // sentence for either.
    const struct {
        UpdateFailure Failure;
        const char *Text;
    } failures[] = {
        {UpdateFailure::Network, "The update could not be downloaded. Check your internet connection and try again."},
        {UpdateFailure::BadSignature, "The update could not be verified, so it was not installed."},
        {UpdateFailure::BadFeed, "The update could not be verified, so it was not installed."},
        {UpdateFailure::BadDownload, "The downloaded file was damaged or incomplete and has been deleted. Try again."},
        {UpdateFailure::InstallCancelled,
            "Installing needs your administrator password. Try again, or install the new version from the download "
            "page."},
        {UpdateFailure::NotWritable,
            "The app's file cannot be replaced from here. Download the new version from the download page."},
        {UpdateFailure::InstallFailed, "The update could not be installed: dpkg exited with code 1."},
    };
    for (const auto &c : failures) {
        SCOPED_TRACE(c.Text);
        // Every exception carries the same dpkg detail, yet just the InstallFailed text quotes it,
        // so the other rows also show that the detail is left out.
        EXPECT_EQ(UpdateWindowViewModel::Describe(UpdateException(c.Failure, QStringLiteral("dpkg exited with code 1."))),
            QString::fromUtf8(c.Text));
    }
    // Halves tell the rounding apart: 0.125 is 12.5 percent and goes down to the even 12, where
    // rounding up would give 13, while 0.135 is 13.5 percent and goes up to the even 14.
    const struct {
        double Fraction;
        const char *Text;
    } progress[] = {{0, "Downloading… 0 %"}, {0.5, "Downloading… 50 %"}, {0.125, "Downloading… 12 %"},
        {0.135, "Downloading… 14 %"}, {1, "Downloading… 100 %"}};
    for (const auto &c : progress) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(UpdateWindowViewModel::ProgressText(c.Fraction), QString::fromUtf8(c.Text));
    }
}

TEST_F(UpdateViewsTest, TheAboutPageShowsTheServiceOnlyWhenThereIsOne)
{
    // The page is loaded while the context has no service. The same page stays open below, so it
    // must follow the service when one is set later.
    Load(QStringLiteral("qrc:/Quorin/Pages/AboutPageView.qml"), &About());
    EXPECT_FALSE(Visible("updatesHeading"));
    EXPECT_FALSE(Visible("updatesCard"));

    UpdateService &service = Service();
    // The feed's two-part 2.9 is newer than the installed 2.5.1 and is shown as 2.9.0.
    feed.Offer("2.9", false);
    AwaitInTest(service.CheckAsync(false));
    m_view->Settle();
    EXPECT_TRUE(Visible("updatesHeading"));
    EXPECT_TRUE(Visible("updatesCard"));
    EXPECT_TRUE(Visible("installUpdate"));
    EXPECT_TRUE(Visible("checkForUpdates"));
    EXPECT_EQ(m_view->Read(QStringLiteral("updateStatusText"), "text").toString(),
        QStringLiteral("Version 2.9.0 is available."));
    m_view->Screenshot(QStringLiteral("about-updates.png"));

    // Now the feed offers just the installed version, so the next check must take the install
    // button away again.
    feed.Offer("2.5.1", false);
    AwaitInTest(service.CheckAsync(false));
    m_view->Settle();
    EXPECT_FALSE(Visible("installUpdate"));
}

} // namespace
