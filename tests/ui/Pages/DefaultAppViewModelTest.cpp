/*
 * Checks the offer to make the product the default application for .pdf files, from the notice
 * after opening a document to the stored dismissal. The fixture's associations double plays the
 * desktop: its flags decide what the desktop supports, accepts or reports, and its counters show
 * what was asked of it. Restarting the fixture stands for a new run of the program, with the
 * stored state kept. Work that finishes in the background is awaited or given event processing
 * before its result is checked.
 */
#include "ui/Pages/DefaultAppViewModel.h"

#include "platform/core/integration/FileAssociations.h"
#include "platform/storage/StateStore.h"
#include "tests/ui/Pages/PagesFixture.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using quorin::localization::Localizer;
using quorin::ui::pages::DefaultAppViewModel;
using quorin::ui::shell::NotificationSeverity;
using vellix::testing::AwaitInTest;

namespace {

class DefaultAppTest : public vellix::testing::PagesTest
{
protected:
    [[nodiscard]] DefaultAppViewModel &Offer() const { return fixture.Context->DefaultApp(); }
    [[nodiscard]] std::optional<QString> StoredRow() const
    {
        // Empty when nothing has been stored, which the tests use to tell "never dismissed" from a
        // saved answer.
        return fixture.Context->State().GetText(QStringLiteral("state.defaultApp"));
    }
};

TEST_F(DefaultAppTest, TheOfferComesOncePerRunAfterAnOpenedDocument)
{
    EXPECT_TRUE(Offer().IsAvailable());
    EXPECT_TRUE(Offer().ShowPrompt());
    EXPECT_EQ(Offer().Title(), QStringLiteral("Default app for .pdf files"));
    EXPECT_EQ(Offer().StatusText(), QStringLiteral("Another app opens .pdf files now."));

    Offer().SuggestAfterOpening();
    ASSERT_NE(LastNotice(), nullptr);
    EXPECT_EQ(LastNotice()->Severity(), NotificationSeverity::Info);
    EXPECT_EQ(LastNotice()->Title(), QStringLiteral("Open .pdf files with Testix?"));
    ASSERT_EQ(LastNotice()->Actions().size(), 2u);
    EXPECT_EQ(LastNotice()->Actions()[0].Text, QStringLiteral("Set as default"));
    EXPECT_EQ(LastNotice()->Actions()[1].Text, QStringLiteral("Not now"));
    // The first notice is still there, so a count of 1 shows that this call added nothing.
    Offer().SuggestAfterOpening();
    EXPECT_EQ(shell->Notifications()->Count(), 1) << "the second document brings no second offer";

    // The action's command is invoked by name through the meta-object system. It returns before
    // the work is done, hence the wait on the next line.
    QMetaObject::invokeMethod(LastNotice()->Actions()[0].Command, "execute");
    ASSERT_TRUE(vellix::testing::ProcessUntil([&] { return Offer().IsDefault(); }));
    EXPECT_EQ(associations->MadeDefault, 1);
    // The desktop took the change directly, so its settings must not open as well.
    EXPECT_EQ(associations->SettingsOpened, 0);
    EXPECT_FALSE(Offer().ShowPrompt());
    EXPECT_EQ(Offer().StatusText(), QStringLiteral("Testix opens .pdf files."));
    EXPECT_FALSE(StoredRow()) << "making it the default is not a dismissal";
}

// A desktop that does not take the change directly lets the user make it in its own settings; only when
// those cannot be opened either is the user told.
TEST_F(DefaultAppTest, WhenTheDesktopRefusesItsSettingsOpenOrTheUserIsTold)
{
    associations->Takes = false;
    AwaitInTest(Offer().MakeDefaultCommand()->ExecuteAsync());
    EXPECT_EQ(associations->SettingsOpened, 1);
    EXPECT_FALSE(Offer().IsDefault());
    // Opening the settings counts as success, even though the product is not the default yet, so
    // no error appears.
    EXPECT_EQ(LastNotice(), nullptr);

    // Now both ways fail: the change is still refused and the settings can't be opened, which
    // leaves the error notice as the only outcome.
    associations->Opens = false;
    AwaitInTest(Offer().MakeDefaultCommand()->ExecuteAsync());
    ASSERT_NE(LastNotice(), nullptr);
    EXPECT_EQ(LastNotice()->Severity(), NotificationSeverity::Error);
    EXPECT_EQ(LastNotice()->Title(), QStringLiteral("The default application could not be changed"));
}

TEST_F(DefaultAppTest, NotNowIsRememberedAcrossRuns)
{
    int promptChanges = 0;
    QObject::connect(&Offer(), &DefaultAppViewModel::ShowPromptChanged, [&] { ++promptChanges; });
    Offer().DismissCommand()->Execute();
    EXPECT_FALSE(Offer().ShowPrompt());
    EXPECT_EQ(promptChanges, 1);
    ASSERT_TRUE(StoredRow());
    // White space is removed first, so the check covers the stored content and not how the JSON is
    // laid out.
    EXPECT_EQ(QString(*StoredRow()).remove(QRegularExpression(QStringLiteral("\\s"))),
        QStringLiteral("{\"promptDismissed\":true}"));

    Restart();
    // The dismissal is read back from storage, and it must also hold back the notice after a
    // document is opened.
    EXPECT_TRUE(Offer().PromptDismissed());
    Offer().SuggestAfterOpening();
    EXPECT_EQ(LastNotice(), nullptr);
}

TEST_F(DefaultAppTest, UnreadableStoredStateCountsAsNoDismissal)
{
    // The value is valid JSON but a string where a boolean belongs. It must count as not
    // dismissed, not as true.
    fixture.Context->State().SetText(
        QStringLiteral("state.defaultApp"), QStringLiteral("{\"promptDismissed\":\"yes\"}"));
    Restart();
    EXPECT_FALSE(Offer().PromptDismissed());
    EXPECT_TRUE(Offer().ShowPrompt());
}

TEST_F(DefaultAppTest, ARefreshPicksUpTheChoiceMadeInTheDesktop)
{
    // Changes the desktop's answer behind the view model's back, as a user would in the desktop's
    // own settings; activating the settings page makes the view model ask again.
    associations->Default = true;
    int statusChanges = 0;
    QObject::connect(&Offer(), &DefaultAppViewModel::StatusTextChanged, [&] { ++statusChanges; });
    Settings().OnActivated();
    EXPECT_TRUE(Offer().IsDefault());
    EXPECT_FALSE(Offer().IsNotDefault());
    EXPECT_FALSE(Offer().ShowPrompt());
    EXPECT_EQ(Offer().StatusText(), QStringLiteral("Testix opens .pdf files."));
    // One refresh that changes the answer reports the status text once.
    EXPECT_EQ(statusChanges, 1);
}

TEST_F(DefaultAppTest, ABackgroundRefreshAnswersLaterWithoutHoldingUpTheCaller)
{
    EXPECT_FALSE(Offer().IsDefault());
    associations->Default = true;
    Offer().RefreshInBackground();
    // The result arrives through the event loop, so the test processes events until it is there
    // instead of checking at once.
    EXPECT_TRUE(vellix::testing::ProcessUntil([&] { return Offer().IsDefault(); }));
    EXPECT_FALSE(Offer().ShowPrompt());
}

// The desktop's answer comes through the freedesktop lookup: ".pdf" is asked as its MIME type, and the
// default's desktop file id is compared with ours.
TEST_F(DefaultAppTest, FollowsTheFreedesktopDefaultForTheProductsFileType)
{
    QStringList asked;
    QString answer = QStringLiteral("other-viewer.desktop");
    // The lookup reads answer by reference, so assigning a new value below changes what the next
    // Refresh finds without installing another object.
    fixture.Context->SetFileAssociations(std::make_shared<quorin::core::platform::FreedesktopFileAssociations>(
        QStringLiteral("vellix.desktop"), [&](const QString &mimeType) -> std::optional<QString> {
            asked.append(mimeType);
            return answer;
        }));
    Offer().Refresh();
    EXPECT_FALSE(Offer().IsDefault());
    // The first refresh asks exactly once, and with the MIME type rather than the file extension.
    EXPECT_EQ(asked, QStringList {QStringLiteral("application/pdf")});
    answer = QStringLiteral("vellix.desktop");
    Offer().Refresh();
    EXPECT_TRUE(Offer().IsDefault());
    EXPECT_EQ(Offer().StatusText(), QStringLiteral("Testix opens .pdf files."));
}

TEST_F(DefaultAppTest, WithoutDesktopSupportNothingIsOfferedAndMakingDefaultReportsAnError)
{
    // The restart follows the flags so that the view model starts on a desktop without support.
    associations->Supported = false;
    associations->Opens = false;
    Restart();
    EXPECT_FALSE(Offer().IsAvailable());
    EXPECT_FALSE(Offer().ShowPrompt());
    // Without support both IsDefault and its counterpart can be false, so IsNotDefault is not a
    // plain negation.
    EXPECT_FALSE(Offer().IsNotDefault());
    Offer().SuggestAfterOpening();
    EXPECT_EQ(LastNotice(), nullptr);

    // The command can still be run directly. It must then skip the desktop and, as the settings
    // can't open either, end in an error notice.
    AwaitInTest(Offer().MakeDefaultCommand()->ExecuteAsync());
    EXPECT_EQ(associations->MadeDefault, 0) << "nothing is asked of a desktop that cannot answer";
    ASSERT_NE(LastNotice(), nullptr);
    EXPECT_EQ(LastNotice()->Severity(), NotificationSeverity::Error);
}

TEST_F(DefaultAppTest, ALanguageSwitchRewritesTheTexts)
{
    int textChanges = 0;
    QObject::connect(&Offer(), &DefaultAppViewModel::TextsChanged, [&] { ++textChanges; });
    Localizer::Current().SetCulture(QStringLiteral("qps-ploc"));
    // All texts share one signal, so a language switch is expected to raise it once and not once
    // for each text.
    EXPECT_EQ(textChanges, 1);
    EXPECT_NE(Offer().Title(), QStringLiteral("Default app for .pdf files"));
    // Puts the shared localizer back to English, because other tests compare English texts.
    Localizer::Current().SetCulture(QStringLiteral("en"));
}

} // namespace
