/*
 * Checks the texts and commands of the about page against a test product. Web addresses go to a
 * double registered with QDesktopServices for https, so no browser starts. A test changes the
 * product's website and restarts the fixture before it looks at the page, and it awaits the
 * asynchronous commands, so their effects can be checked directly afterwards.
 */
#include "ui/Pages/AboutPageViewModel.h"

#include "tests/ui/Pages/PagesFixture.h"
#include "ui/AsyncRelayCommand.h"

#include <QDesktopServices>

#include <gtest/gtest.h>

using quorin::localization::Localizer;
using quorin::ui::pages::AboutPageViewModel;
using vellix::testing::AwaitInTest;

namespace {

// Stands in for the browser: remembers the addresses the desktop was asked to open.
class BrowserDouble : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> Opened;

public Q_SLOTS:
    // QDesktopServices calls this slot by the name given at registration, so it must stay a slot
    // named "open".
    void open(const QUrl &url) { Opened.append(url); }
};

class AboutPageTest : public vellix::testing::PagesTest
{
protected:
    void SetUp() override
    {
        // The handler is in place before the page is set up and goes away only after the page is
        // torn down, so no address opened in between reaches the real desktop.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
        PagesTest::SetUp();
    }
    void TearDown() override
    {
        PagesTest::TearDown();
        // The registration refers to the browser member, so it has to end before this test object
        // is destroyed.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }

    void WithWebsite(const char *address)
    {
        // A null address means a product without a website, which is different from one with an
        // empty address.
        fixture.Module->MutableProduct().Website
            = address ? std::optional(QUrl(QString::fromLatin1(address))) : std::nullopt;
        Restart();
    }

    BrowserDouble browser;
};

TEST_F(AboutPageTest, ShowsTheProductAndItsWebsiteWithoutTrailingSlashes)
{
    const struct {
        const char *Name;
        const char *Website;
        const char *Text;
    } cases[] = {
        {"Root", "https://example.org/", "example.org"},
        {"PathWithSlashes", "https://example.org/apps/vellix//", "example.org/apps/vellix"},
        {"PathWithoutSlash", "https://example.org/vellix", "example.org/vellix"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        WithWebsite(c.Website);
        EXPECT_TRUE(About().HasWebsite());
        EXPECT_EQ(About().WebsiteText(), QString::fromLatin1(c.Text));
        // The tip uses the shortened text, without the scheme and the trailing slashes, not the
        // full address.
        EXPECT_EQ(About().WebsiteTip(), QStringLiteral("Open %1 in your browser").arg(QString::fromLatin1(c.Text)));
    }
    EXPECT_EQ(About().ProductName(), QStringLiteral("Testix"));
    EXPECT_EQ(About().VersionText(), QStringLiteral("Version 2.5.1"));

    AwaitInTest(About().OpenWebsiteCommand()->ExecuteAsync());
    // The loop's last case is still in effect, so exactly that address is expected, this time with
    // its scheme.
    EXPECT_EQ(browser.Opened, QList<QUrl> {QUrl(QStringLiteral("https://example.org/vellix"))});
}

TEST_F(AboutPageTest, WithoutAWebsiteNothingIsShownOrOpened)
{
    WithWebsite(nullptr);
    EXPECT_FALSE(About().HasWebsite());
    EXPECT_TRUE(About().WebsiteText().isEmpty());
    // The command must finish quietly even though there is nothing to open.
    AwaitInTest(About().OpenWebsiteCommand()->ExecuteAsync());
    EXPECT_TRUE(browser.Opened.isEmpty());
}

TEST_F(AboutPageTest, CopiesThePlainSystemSummary)
{
    AwaitInTest(About().CopyDiagnosticsSummaryCommand()->ExecuteAsync());
    ASSERT_TRUE(desktop->Clipboard);
    EXPECT_TRUE(desktop->Clipboard->contains(QStringLiteral("Testix"))) << desktop->Clipboard->toStdString();
    // Moves the test clock far ahead, so that a timed clearing of the clipboard would show up
    // here.
    timer.Advance(std::chrono::minutes(5));
    EXPECT_TRUE(desktop->Clipboard) << "not treated as a secret";
}

TEST_F(AboutPageTest, TheToolkitVersionLeavesOutBuildMetadata)
{
    // The part from the plus sign on is dropped: "6.4.2+debian.1" becomes "6.4.2".
    EXPECT_EQ(AboutPageViewModel::UiFrameworkText(QStringLiteral("6.4.2+debian.1")), QStringLiteral("Qt 6.4.2"));
    EXPECT_EQ(AboutPageViewModel::UiFrameworkText(QStringLiteral("6.4.2")), QStringLiteral("Qt 6.4.2"));
    // An empty version leaves the prefix with its trailing space.
    EXPECT_EQ(AboutPageViewModel::UiFrameworkText(QString()), QStringLiteral("Qt "));
    EXPECT_EQ(About().UiFrameworkText(), QStringLiteral("Qt ") + QString::fromLatin1(qVersion()));
}

TEST_F(AboutPageTest, ALanguageSwitchRewritesTheVersionText)
{
    int changes = 0;
    QObject::connect(&About(), &AboutPageViewModel::VersionTextChanged, [&] { ++changes; });
    Localizer::Current().SetCulture(QStringLiteral("qps-ploc"));
    EXPECT_EQ(changes, 1);
    EXPECT_NE(About().VersionText(), QStringLiteral("Version 2.5.1"));
    // The localizer is shared by the whole process, so English is restored for the tests that
    // follow.
    Localizer::Current().SetCulture(QStringLiteral("en"));
}

} // namespace

#include "AboutPageViewModelTest.moc"
