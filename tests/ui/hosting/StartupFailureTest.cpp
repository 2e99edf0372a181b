/*
 * Checks the sentence made from a start-up exception and the window that shows it. Show blocks
 * until that window closes, so a timer has to play the user.
 */
#include "ui/hosting/StartupFailure.h"

#include "platform/core/Errors.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

using namespace quorin::ui::hosting;

namespace {

TEST(StartupFailureTest, DescribesOurFailuresByTheirSentence)
{
    const auto ours = std::make_exception_ptr(quorin::core::IOException(QStringLiteral("The data folder cannot be created.")));
    // An int is no exception type of the program, so it carries no sentence to show and gets the
    // general one.
    const auto foreign = std::make_exception_ptr(42);

    EXPECT_EQ(StartupFailure::Describe(ours), QStringLiteral("Vellix could not start: The data folder cannot be created."));
    EXPECT_EQ(StartupFailure::Describe(foreign), QStringLiteral("Vellix could not start because of an unexpected error."));
}

TEST(StartupFailureTest, ShowsTheMessageInAWindowUntilTheUserClosesIt)
{
    QString shown;
    // Runs once the message window is up, inside Show's wait: reads it and closes it like the user.
    QTimer::singleShot(0, [&shown] {
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (window->objectName() == QLatin1String("StartupFailureWindow") && window->isVisible()) {
                shown = window->property("message").toString();
                window->close();
            }
        }
    });

    StartupFailure::Show(QStringLiteral("Vellix could not start: disk full."));

    EXPECT_EQ(shown, QStringLiteral("Vellix could not start: disk full."));
}

} // namespace
