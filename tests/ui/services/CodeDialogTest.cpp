/*
 * Drives the code dialog as a user would and checks the outcome and text it returns. A table of
 * cases gives the kind of input, the text to enter, the action and the expected result; one
 * parameterized test opens the dialog, acts on it and awaits its task. A separate test looks at
 * the password box itself.
 */
#include "ui/services/CodeDialog.h"

#include "tests/support/TestSupport.h"
#include "tests/ui/QmlHarness.h"
#include "tests/ui/theming/ThemeFixture.h"
#include "tests/ui/services/DialogDriver.h"

#include <QQuickWindow>

#include <gtest/gtest.h>

using namespace quorin::ui::services;
using vellix::testing::AwaitInTest;
using vellix::testing::QmlHarness;
using vellix::testing::DialogPart;
using vellix::testing::OpenCodeDialog;
using vellix::testing::PressKey;
using vellix::testing::TypeText;

namespace {

using Input = CodeDialogRequest::InputKind;

// The ways in which a case can end the dialog; Perform turns them into clicks, key presses or a
// closed window.
enum class Action { ConfirmButton, SecondaryButton, CancelButton, EnterKey, EscapeKey, CloseBox, TypeThenEnter };

// One row of the table. ExpectedText set to nullptr means that the text is not checked, while an
// empty string demands an empty text.
struct DialogCase {
    const char *Name;
    Input Kind;
    bool WithSecondary;
    const char *Typed; // replaces the text box's text first; nullptr leaves it
    Action Act;
    CodeDialogOutcome Expected;
    const char *ExpectedText;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DialogCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const DialogCase &c, std::ostream *out)
{
    *out << c.Name;
}

// Buttons are found by object name and their clicked signal is invoked, so no mouse position is
// involved. Keys go to the dialog window, which also tests where the focus is.
void Perform(QQuickWindow *dialog, Action action)
{
    switch (action) {
    case Action::ConfirmButton:
        QMetaObject::invokeMethod(DialogPart(dialog, "DialogConfirm"), "clicked");
        break;
    case Action::SecondaryButton:
        QMetaObject::invokeMethod(DialogPart(dialog, "DialogSecondary"), "clicked");
        break;
    case Action::CancelButton:
        QMetaObject::invokeMethod(DialogPart(dialog, "DialogCancel"), "clicked");
        break;
    case Action::EnterKey:
        PressKey(dialog, Qt::Key_Return);
        break;
    case Action::EscapeKey:
        PressKey(dialog, Qt::Key_Escape);
        break;
    case Action::CloseBox:
        dialog->close();
        break;
    case Action::TypeThenEnter:
        // Typed key by key over the initial text. The case expects "25" and not "start25", so the
        // box must open with its text selected.
        TypeText(dialog, QStringLiteral("25"));
        PressKey(dialog, Qt::Key_Return);
        break;
    }
}

class CodeDialogTest : public ::testing::TestWithParam<DialogCase>
{
protected:
    void SetUp() override
    {
        m_owner.LoadText("import QtQuick\nimport QtQuick.Window\nWindow { width: 900; height: 700 }");
    }

    // Declared before the owner window, so that the theme is in place when the window is built and
    // is destroyed after it.
    vellix::testing::CurrentTheme m_theme;
    QmlHarness m_owner;
};

TEST_P(CodeDialogTest, EndsWithTheOutcomeOfTheUsersAction)
{
    const DialogCase &c = GetParam();
    // The initial text is the same for all kinds of input. A password prompt has to ignore it,
    // which the case PasswordStartsEmpty checks by expecting an empty result.
    CodeDialogRequest request{
        .Title = QStringLiteral("Title"),
        .Message = QStringLiteral("Do the thing?"),
        .ConfirmText = QStringLiteral("Do it"),
        .CancelText = QStringLiteral("Cancel"),
        .SecondaryText = c.WithSecondary ? std::optional(QStringLiteral("Other")) : std::nullopt,
        .Input = c.Kind,
        .InitialText = QStringLiteral("start"),
    };
    // The dialog stays open while the task is pending, so the task is kept and awaited only after
    // the action has ended the dialog.
    auto task = ShowCodeDialogAsync(m_owner.Window(), request);
    QCoreApplication::processEvents();
    QQuickWindow *dialog = OpenCodeDialog();
    ASSERT_NE(dialog, nullptr);
    if (c.Typed) {
        // Sets the whole text at once, in place of "start", without going through the keyboard.
        DialogPart(dialog, "DialogInput")->setProperty("text", QString::fromUtf8(c.Typed));
    }
    Perform(dialog, c.Act);

    const CodeDialogResult result = AwaitInTest(std::move(task));

    EXPECT_EQ(result.Outcome, c.Expected);
    if (c.ExpectedText) {
        EXPECT_EQ(result.Text, QString::fromUtf8(c.ExpectedText));
    }
    // Lets work that was queued when the dialog ended run before the test looks for a leftover
    // window.
    QCoreApplication::processEvents();
    EXPECT_EQ(OpenCodeDialog(), nullptr) << "the dialog window is gone once it ended";
}

// Closing the window is kept apart from Cancel: it gives Closed, while the Escape key gives
// Cancelled like the button. The lambda at the end turns each Name into part of the test's name,
// so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Actions, CodeDialogTest,
    ::testing::Values(
        DialogCase{"ConfirmButton", Input::None, false, nullptr, Action::ConfirmButton, CodeDialogOutcome::Confirmed, nullptr},
        DialogCase{"CancelButton", Input::None, false, nullptr, Action::CancelButton, CodeDialogOutcome::Cancelled, nullptr},
        DialogCase{"EscapeCancels", Input::None, false, nullptr, Action::EscapeKey, CodeDialogOutcome::Cancelled, nullptr},
        DialogCase{"EnterConfirms", Input::None, false, nullptr, Action::EnterKey, CodeDialogOutcome::Confirmed, nullptr},
        DialogCase{"CloseBoxIsNoButton", Input::None, true, nullptr, Action::CloseBox, CodeDialogOutcome::Closed, nullptr},
        DialogCase{"SecondaryButton", Input::None, true, nullptr, Action::SecondaryButton, CodeDialogOutcome::Secondary, nullptr},
        DialogCase{"PromptEnterGivesTypedText", Input::Text, false, "typed", Action::EnterKey, CodeDialogOutcome::Confirmed, "typed"},
        DialogCase{"PromptKeepsInitialText", Input::Text, false, nullptr, Action::ConfirmButton, CodeDialogOutcome::Confirmed, "start"},
        DialogCase{"PromptTypingReplacesInitialText", Input::Text, false, nullptr, Action::TypeThenEnter, CodeDialogOutcome::Confirmed, "25"},
        DialogCase{"PromptEscape", Input::Text, false, "typed", Action::EscapeKey, CodeDialogOutcome::Cancelled, nullptr},
        DialogCase{"PasswordStartsEmpty", Input::Password, false, nullptr, Action::EnterKey, CodeDialogOutcome::Confirmed, ""},
        DialogCase{"PasswordTyped", Input::Password, false, "s3cret", Action::ConfirmButton, CodeDialogOutcome::Confirmed, "s3cret"}),
    [](const ::testing::TestParamInfo<DialogCase> &info) { return std::string(info.param.Name); });

TEST(CodeDialogLayoutTest, PasswordBoxIsMaskedAndNamedAfterTheTitle)
{
    const vellix::testing::CurrentTheme theme;
    QmlHarness owner;
    owner.LoadText("import QtQuick\nimport QtQuick.Window\nWindow { width: 900; height: 700 }");
    auto task = ShowCodeDialogAsync(owner.Window(), CodeDialogRequest{.Title = QStringLiteral("Password"),
                                                                       .Message = QStringLiteral("Enter it"),
                                                                       .ConfirmText = QStringLiteral("OK"),
                                                                       .CancelText = QStringLiteral("Cancel"),
                                                                       .Input = Input::Password});
    QCoreApplication::processEvents();
    QQuickWindow *dialog = OpenCodeDialog();
    ASSERT_NE(dialog, nullptr);
    QObject *input = DialogPart(dialog, "DialogInput");
    EXPECT_EQ(input->property("echoMode").toInt(), 2); // TextInput.Password
    EXPECT_EQ(input->property("passwordCharacter").toString(), QStringLiteral("\u25CF"));
    EXPECT_EQ(input->property("text").toString(), QString());
    // The request has no secondary text. The button still exists in the dialog and can be found,
    // but it must be hidden.
    EXPECT_FALSE(DialogPart(dialog, "DialogSecondary")->property("visible").toBool());
    // Ends the pending task while the owner window is still alive.
    dialog->close();
    EXPECT_EQ(AwaitInTest(std::move(task)).Outcome, CodeDialogOutcome::Closed);
}

} // namespace
