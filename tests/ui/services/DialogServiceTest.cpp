/*
 * Drives DialogService through real dialog windows over a QML main window and checks what its
 * tasks give back. A test starts a task, then Answer finds the dialog, lets a lambda use a key, a
 * button or the close box, and waits for the result. Acting comes before waiting, since the task
 * stays open until its dialog is ended. Ownership, the clipboard and argument errors are checked
 * without Answer.
 */
#include "ui/services/DialogService.h"

#include "platform/core/Errors.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/QmlHarness.h"
#include "tests/ui/theming/ThemeFixture.h"
#include "tests/ui/services/DialogDriver.h"

#include <QQmlComponent>

#include <gtest/gtest.h>

using namespace quorin::ui::services;
using vellix::testing::AwaitInTest;
using vellix::testing::DialogPart;
using vellix::testing::OpenCodeDialog;
using vellix::testing::PressKey;
using vellix::testing::QmlHarness;

namespace {

class DialogServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_main.LoadText("import QtQuick\nimport QtQuick.Window\nWindow { width: 1000; height: 800 }");
        m_service = std::make_unique<DialogService>(m_main.Window());
    }

    // Waits for the dialog the task opened and lets act end it.
    template<typename T, typename Act>
    T Answer(QCoro::Task<T> task, Act act)
    {
        QCoreApplication::processEvents();
        QQuickWindow *dialog = OpenCodeDialog();
        // EXPECT rather than ASSERT, because ASSERT returns without a value and Answer must return
        // a T; the check below then keeps act from getting null.
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            act(dialog);
        }
        return AwaitInTest(std::move(task));
    }

    // Members are destroyed from last to first, so the service goes before the main window it was
    // given.
    vellix::testing::CurrentTheme m_theme;
    QmlHarness m_main;
    std::unique_ptr<DialogService> m_service;
};

TEST_F(DialogServiceTest, ClosingWithTheCloseBoxGivesEachNeutralResult)
{
    const auto closeBox = [](QQuickWindow *dialog) { dialog->close(); };
    const QString t = QStringLiteral("t");

    EXPECT_FALSE(Answer(m_service->ConfirmAsync(t, t, t, t), closeBox));
    EXPECT_EQ(Answer(m_service->ChooseAsync(t, t, t, t, t), closeBox), DialogChoice::Cancel);
    // The proposed text does not come back: closing gives no value although "value" was in the
    // prompt.
    EXPECT_EQ(Answer(m_service->PromptAsync(t, t, QStringLiteral("value")), closeBox), std::nullopt);
}

TEST_F(DialogServiceTest, ChoiceFollowsTheButtonPressed)
{
    const QString t = QStringLiteral("t");
    const auto press = [](const char *button) {
        return [button](QQuickWindow *dialog) { QMetaObject::invokeMethod(DialogPart(dialog, button), "clicked"); };
    };

    EXPECT_EQ(Answer(m_service->ChooseAsync(t, t, t, t, t), press("DialogConfirm")), DialogChoice::Primary);
    EXPECT_EQ(Answer(m_service->ChooseAsync(t, t, t, t, t), press("DialogSecondary")), DialogChoice::Secondary);
    EXPECT_EQ(Answer(m_service->ChooseAsync(t, t, t, t, t), press("DialogCancel")), DialogChoice::Cancel);
}

TEST_F(DialogServiceTest, PasswordPromptConfirmedEmptyGivesEmptyTextNotNothing)
{
    const QString t = QStringLiteral("t");
    const auto enter = [](QQuickWindow *dialog) { PressKey(dialog, Qt::Key_Return); };
    const auto escape = [](QQuickWindow *dialog) { PressKey(dialog, Qt::Key_Escape); };

    // Return gives an optional holding an empty text, Escape one holding nothing, so a caller can
    // tell an empty password from a cancelled prompt.
    EXPECT_EQ(Answer(m_service->PromptPasswordAsync(t, t), enter), std::optional(QString()));
    EXPECT_EQ(Answer(m_service->PromptPasswordAsync(t, t), escape), std::nullopt);
}

TEST_F(DialogServiceTest, OnlyAVisibleSecondaryWindowOwnsDialogs)
{
    QmlHarness secondary;
    secondary.LoadText("import QtQuick\nimport QtQuick.Window\nWindow { width: 400; height: 300 }");
    QQuickWindow *other = secondary.Window();

    m_service->UseOwner(other);
    EXPECT_EQ(m_service->Owner(), other);
    other->hide();
    EXPECT_EQ(m_service->Owner(), m_main.Window());
    // Shown again first, so that the next result comes from UseOwner and not from the fallback for
    // a hidden owner.
    other->show();
    m_service->UseOwner(m_main.Window());
    EXPECT_EQ(m_service->Owner(), m_main.Window());
}

TEST_F(DialogServiceTest, ClipboardKeepsAndClearsText)
{
    AwaitInTest(m_service->CopyTextAsync(QStringLiteral("copied")));
    EXPECT_EQ(AwaitInTest(m_service->GetClipboardTextAsync()), std::optional(QStringLiteral("copied")));
    AwaitInTest(m_service->ClearClipboardAsync());
    EXPECT_EQ(AwaitInTest(m_service->GetClipboardTextAsync()), std::nullopt);
}

TEST_F(DialogServiceTest, ShowDialogWithoutAWindowIsAnArgumentError)
{
    EXPECT_THROW(AwaitInTest(m_service->ShowDialogAsync(nullptr)), quorin::core::ArgumentNullException);
    // An object that is not a window gives the same error as null.
    QObject notAWindow;
    EXPECT_THROW(AwaitInTest(m_service->ShowDialogAsync(&notAWindow)), quorin::core::ArgumentNullException);
}

} // namespace
