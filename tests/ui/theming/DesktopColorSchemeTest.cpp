/*
 * Checks that the theme follows the desktop's colour scheme from the settings portal, and the
 * application palette when the portal gives no preference. A fake portal on a private bus answers
 * reads and sends change signals, while the scheme under test listens on a connection of its own
 * and updates the shared theme resources. Replies and signals travel through the event loop, so
 * the tests wait for a condition before they compare.
 */
#include "ui/theming/DesktopColorScheme.h"

#include "tests/platform/jobs/JobTestSupport.h"
#include "tests/ui/PrivateSessionBus.h"
#include "ui/DesktopPortal.h"
#include "ui/theming/ThemeResources.h"
#include "ui/theming/ThemeVariant.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace DesktopPortal = quorin::ui::DesktopPortal;
using quorin::ui::theming::DesktopColorScheme;
using quorin::ui::theming::ThemeResources;
using quorin::ui::theming::ThemeVariant;
using vellix::testing::PrivateSessionBus;
using vellix::testing::ProcessUntil;

namespace {

// The settings portal as a desktop offers it: the appearance setting, readable and announced on change.
class FakeSettingsPortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    uint ColorScheme = 0;

public Q_SLOTS:
    // As the portal does, the value comes wrapped in one variant more than the signal's.
    QDBusVariant Read(const QString &group, const QString &key)
    {
        // The arguments are ignored, so whichever setting is asked for, the colour scheme comes
        // back.
        Q_UNUSED(group)
        Q_UNUSED(key)
        return QDBusVariant(QVariant::fromValue(QDBusVariant(ColorScheme)));
    }
};

class DesktopColorSchemeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running, so machines without the daemon
        // do not report failures.
        if (!bus.IsRunning()) {
            GTEST_SKIP() << "no dbus-daemon";
        }
        // Starts from a known state that is not dark, so a dark result has to come from the scheme
        // under test.
        resources.SetRequestedVariant(ThemeVariant::Default());
        resources.SetSystemPrefersDark(false);
    }

    // Serves the portal on the private bus.
    void OfferPortal(uint colorScheme)
    {
        // The value is set and the object registered before the service name is claimed, so a
        // client that finds the name can already read the right answer.
        portal.ColorScheme = colorScheme;
        QDBusConnection side = bus.Connect(QStringLiteral("portal"));
        ASSERT_TRUE(side.isConnected());
        ASSERT_TRUE(side.registerObject(
            QLatin1String(DesktopPortal::Path), &portal, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(side.registerService(QLatin1String(DesktopPortal::Service)));
    }

    void Announce(uint colorScheme)
    {
        QDBusMessage changed = QDBusMessage::createSignal(QLatin1String(DesktopPortal::Path),
            QLatin1String(DesktopColorScheme::SettingsInterface), QStringLiteral("SettingChanged"));
        // The arguments go in the signal's order: group, key, then the value in a single variant.
        // The fake's stored ColorScheme stays as it was, so a change seen by the test came from
        // the signal and not from another read.
        changed << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
                << QVariant::fromValue(QDBusVariant(colorScheme));
        ASSERT_TRUE(bus.Connect(QStringLiteral("portal")).send(changed));
    }

    [[nodiscard]] QDBusConnection ApplicationBus() { return bus.Connect(QStringLiteral("application")); }

    [[nodiscard]] QString Actual() const { return resources.ActualVariant().Key(); }

    PrivateSessionBus bus;
    FakeSettingsPortal portal;
    ThemeResources resources;
};

TEST_F(DesktopColorSchemeTest, TheSystemThemeFollowsThePortalAsItChanges)
{
    OfferPortal(1);
    const DesktopColorScheme scheme(resources, ApplicationBus());
    // Waits for the portal's answer itself, since a dark palette could give the same variant
    // before any reply arrives. Here 1 means dark, 2 below means light, and 0 leaves the optional
    // empty.
    ASSERT_TRUE(ProcessUntil([&] { return scheme.PortalPrefersDark().has_value(); }));
    EXPECT_EQ(Actual(), ThemeVariant::Dark().Key());

    Announce(2);
    ASSERT_TRUE(ProcessUntil([&] { return Actual() == ThemeVariant::Light().Key(); }));
    Announce(1);
    ASSERT_TRUE(ProcessUntil([&] { return Actual() == ThemeVariant::Dark().Key(); }));

    // No preference: the platform palette decides again.
    Announce(0);
    ASSERT_TRUE(ProcessUntil([&] { return !scheme.PortalPrefersDark().has_value(); }));
    // Lightness runs from 0 to 255, so 128 splits it in half. The expected variant is computed
    // because the palette depends on the platform running the test.
    const bool paletteDark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    EXPECT_EQ(Actual(), paletteDark ? ThemeVariant::Dark().Key() : ThemeVariant::Light().Key());
}

TEST_F(DesktopColorSchemeTest, WithoutAPortalThePalettesAnswerStandsAndFollowsItsChanges)
{
    const DesktopColorScheme scheme(resources, ApplicationBus());
    const QPalette before = QGuiApplication::palette();
    QPalette dark = before;
    // Grey 0x20 has lightness 32, below the 128 limit, and 0xF0 further down has 240, so the two
    // fall clearly on either side.
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    QGuiApplication::setPalette(dark);
    EXPECT_TRUE(ProcessUntil([&] { return Actual() == ThemeVariant::Dark().Key(); }));
    QPalette light = before;
    light.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    QGuiApplication::setPalette(light);
    EXPECT_TRUE(ProcessUntil([&] { return Actual() == ThemeVariant::Light().Key(); }));
    // The palette belongs to the whole application, so it is put back for the tests that run
    // afterwards.
    QGuiApplication::setPalette(before);
    EXPECT_FALSE(scheme.PortalPrefersDark().has_value());
}

} // namespace

#include "DesktopColorSchemeTest.moc"
