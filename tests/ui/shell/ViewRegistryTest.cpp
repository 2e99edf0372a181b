/*
 * Checks how a registry turns a data object into a QML view, from lookup along the class chain to
 * the built item. The tests register view files by class, then ask whether an object matches and
 * read the text of what gets built. One engine and one registry serve each test, so registrations
 * made earlier in a test still count later in it.
 */
#include "ui/shell/ViewRegistry.h"

#include "ui/QmlEngineSetup.h"

#include "tests/ui/shell/ShellDoubles.h"
#include "tests/ui/theming/ThemeFixture.h"

#include <QQmlEngine>

#include <gtest/gtest.h>

using quorin::ui::shell::PageViewModel;
using quorin::ui::shell::ViewRegistry;
using vellix::testing::TestPage;

namespace {

QUrl View(const char *name)
{
    return QUrl::fromLocalFile(QStringLiteral(VELLIX_SOURCE_DIR "/tests/ui/qml/views/") + QLatin1String(name));
}

class ViewRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override { quorin::ui::ConfigureQmlEngine(engine); }

    // The caller owns what Build returns, so the view is deleted here, before the engine. "(none)"
    // separates a null view from one whose text is empty.
    QString BuiltText(QObject *data)
    {
        std::unique_ptr<QObject> view(registry.Build(engine, data));
        return view ? view->property("text").toString() : QStringLiteral("(none)");
    }

    vellix::testing::CurrentTheme theme; // the fallback view is drawn in the theme's brushes
    QQmlEngine engine;
    ViewRegistry registry;
    TestPage page{QStringLiteral("reader")};
    QObject plain;
};

TEST_F(ViewRegistryTest, TheNearestRegistrationOnTheClassChainWins)
{
    registry.Register<PageViewModel>(View("BaseView.qml"));
    EXPECT_TRUE(registry.Match(&page));
    EXPECT_EQ(BuiltText(&page), QStringLiteral("base:reader"));
    registry.Register<TestPage>(View("DerivedView.qml"));
    EXPECT_EQ(BuiltText(&page), QStringLiteral("derived:reader"));
    // Every call builds a new view.
    std::unique_ptr<QObject> first(registry.Build(engine, &page));
    std::unique_ptr<QObject> second(registry.Build(engine, &page));
    EXPECT_NE(first.get(), second.get());
}

TEST_F(ViewRegistryTest, UnregisteredAndNullDataHaveNoView)
{
    registry.Register<TestPage>(View("DerivedView.qml"));
    // No match still gives a view for a real object: the fallback, naming its class. Null data
    // gives no view.
    EXPECT_FALSE(registry.Match(&plain));
    EXPECT_EQ(BuiltText(&plain), QStringLiteral("No view registered for QObject"));
    EXPECT_FALSE(registry.Match(nullptr));
    EXPECT_EQ(registry.Build(engine, nullptr), nullptr);
}

TEST_F(ViewRegistryTest, AViewThatFailsToLoadIsAnErrorNotACrash)
{
    registry.Register<TestPage>(View("NoSuchView.qml"));
    // Registering the missing file succeeds; the failure only surfaces on Build.
    EXPECT_THROW((void)registry.Build(engine, &page), quorin::core::InvalidOperationException);
}

} // namespace
