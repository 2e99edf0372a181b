/*
 * Opens two kinds of dialog in each screenshot theme and saves a picture of each. Nothing compares
 * the pictures; the test fails by itself only if a dialog does not appear. For each request the
 * dialog is started, left to settle, photographed and closed, and its task is awaited before the
 * next one begins.
 */
#include "ui/services/CodeDialog.h"

#include "tests/support/TestSupport.h"
#include "tests/ui/QmlHarness.h"
#include "tests/ui/services/DialogDriver.h"
#include "tests/ui/theming/ThemeFixture.h"
#include "ui/theming/ThemeManager.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

using namespace quorin::ui::services;
using namespace quorin::ui::theming;
using vellix::testing::AwaitInTest;
using vellix::testing::OpenCodeDialog;
using vellix::testing::QmlHarness;

namespace {

// Pictures of a three-way choice and a password prompt in the light, dark and high-contrast themes, for a person to
// look at (build/screenshots).
TEST(CodeDialogScreenshotTest, SavesPicturesInLightAndDark)
{
    const auto app = vellix::testing::MakeThemeResources();
    // Only a raw pointer is handed over, so it is cleared at the end of the test, before app is
    // destroyed.
    ThemeResources::SetCurrent(app.get());
    QmlHarness owner;
    owner.LoadText("import QtQuick\nimport QtQuick.Window\nWindow { width: 900; height: 700 }");

    using quorin::core::settings::ThemePreference;
    for (const auto &[theme, name] : vellix::testing::screenshotThemes) {
        ThemeManager::ApplyAppearance(app.get(), vellix::testing::Appearance(theme), QString());
        const CodeDialogRequest requests[] = {
            {.Title = QStringLiteral("Unsaved changes"),
             .Message = QStringLiteral("Save the changes to “report.pdf” before closing?"),
             .ConfirmText = QStringLiteral("Save"),
             .CancelText = QStringLiteral("Cancel"),
             .SecondaryText = QStringLiteral("Don't save")},
            {.Title = QStringLiteral("Password"),
             .Message = QStringLiteral("“secret.pdf” is protected. Enter its password."),
             .ConfirmText = QStringLiteral("OK"),
             .CancelText = QStringLiteral("Cancel"),
             .Input = CodeDialogRequest::InputKind::Password},
        };
        // Starts again for each theme: 1 is the three-way choice, 2 the password prompt. The
        // theme's name in the file name keeps the pictures apart.
        int index = 0;
        for (const CodeDialogRequest &request : requests) {
            // Not awaited yet: the task ends only when the dialog does, and the picture has to be
            // taken while it is open.
            auto task = ShowCodeDialogAsync(owner.Window(), request);
            owner.Settle();
            QQuickWindow *dialog = OpenCodeDialog();
            ASSERT_NE(dialog, nullptr);
            vellix::testing::SaveScreenshot(
                *dialog, QStringLiteral("dialog-%1-%2.png").arg(++index).arg(QString::fromLatin1(name)));
            // Closing the window lets the task finish, so that OpenCodeDialog finds the next
            // dialog and not this one.
            dialog->close();
            (void)AwaitInTest(std::move(task));
        }
    }
    ThemeResources::SetCurrent(nullptr);
}

} // namespace
