/*
 * Tests a clipboard wrapper that wipes sensitive text after a delay, using a hand-driven timer and
 * a fake dialog service whose Clipboard field stands for the system clipboard. A test copies text,
 * advances the timer, then compares that field with what should remain. A secret still in place at
 * its deadline is wiped, while a foreign or newer copy survives. Queued events must run after each
 * advance, because the clearing is a task of its own.
 */
#include "ui/services/SensitiveClipboard.h"

#include "tests/support/TestSupport.h"
#include "tests/ui/shell/ShellDoubles.h"
#include "ui/services/NullDialogService.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace quorin::ui::services;
using vellix::testing::AwaitInTest;
using vellix::testing::FakeDialogService;
using vellix::testing::ManualTimer;

namespace {

class SensitiveClipboardTest : public ::testing::Test
{
public:
    FakeDialogService desktop;
    ManualTimer timer;
    int delaySeconds = 15;
    // Declared last because its initialiser calls timer.Call() and its callbacks read desktop and
    // delaySeconds through this, and members are built in declaration order.
    SensitiveClipboard clipboard{[this]() -> IDialogService & { return desktop; }, [this] { return delaySeconds; },
                                 timer.Call()};

    void Copy(const QString &text, bool sensitive) { AwaitInTest(clipboard.CopyAsync(text, sensitive)); }
    // The timed clearing starts a task of its own; let it finish.
    void AdvanceSeconds(int seconds)
    {
        timer.Advance(std::chrono::seconds(seconds));
        QCoreApplication::processEvents();
    }
};

TEST_F(SensitiveClipboardTest, ClearsAnUntouchedSecretAfterTheDelay)
{
    Copy(QStringLiteral("hunter2"), true);
    // At 14 of 15 seconds the text must still be there; one more second reaches the delay exactly.
    AdvanceSeconds(14);
    EXPECT_EQ(desktop.Clipboard, QStringLiteral("hunter2"));
    AdvanceSeconds(1);
    EXPECT_EQ(desktop.Clipboard, std::nullopt);
    EXPECT_FALSE(clipboard.IsHoldingSecret());
}

TEST_F(SensitiveClipboardTest, LeavesTheClipboardAloneWhenSomethingElseWasCopied)
{
    struct Case {
        const char *Name;
        std::function<void(SensitiveClipboardTest &)> Between;
        std::optional<QString> Expected;
    };
    // The cases share one fixture, so each begins with a new secret that replaces what the
    // previous case left. The last one differs from the secret only in letter case, so the
    // comparison must be case sensitive.
    const Case cases[] = {
        {"UserCopiedElsewhere", [](auto &t) { t.desktop.Clipboard = QStringLiteral("from another app"); },
         QStringLiteral("from another app")},
        {"PlainCopyThroughUs", [](auto &t) { t.Copy(QStringLiteral("plain"), false); }, QStringLiteral("plain")},
        {"SameTextDifferentCase", [](auto &t) { t.desktop.Clipboard = QStringLiteral("HUNTER2"); },
         QStringLiteral("HUNTER2")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Copy(QStringLiteral("hunter2"), true);
        c.Between(*this);
        AdvanceSeconds(15);
        EXPECT_EQ(desktop.Clipboard, c.Expected);
    }
}

TEST_F(SensitiveClipboardTest, ANewerSecretOutlivesTheEarlierTimer)
{
    // A is due at 15 seconds and B, copied at 10, at 25; the later advances stop at exactly those
    // two moments.
    Copy(QStringLiteral("A"), true);
    AdvanceSeconds(10);
    Copy(QStringLiteral("B"), true);
    AdvanceSeconds(5); // A's timer fires and finds itself outdated
    EXPECT_EQ(desktop.Clipboard, QStringLiteral("B"));
    EXPECT_TRUE(clipboard.IsHoldingSecret());
    AdvanceSeconds(10);
    EXPECT_EQ(desktop.Clipboard, std::nullopt);
}

TEST_F(SensitiveClipboardTest, ZeroDelayNeverClears)
{
    delaySeconds = 0;
    Copy(QStringLiteral("forever"), true);
    // A zero delay schedules no timer at all, yet the secret counts as held until a plain copy
    // replaces it.
    EXPECT_EQ(timer.PendingCount(), 0u);
    EXPECT_TRUE(clipboard.IsHoldingSecret());
    Copy(QStringLiteral("plain"), false);
    EXPECT_FALSE(clipboard.IsHoldingSecret());
}

TEST_F(SensitiveClipboardTest, ClearingWithoutAGenerationTakesTheCurrentSecret)
{
    Copy(QStringLiteral("s3cret"), true);
    // Called without an argument, this clears at once, before the timer moves, and returns true;
    // the second call finds no secret left and returns false.
    EXPECT_TRUE(AwaitInTest(clipboard.ClearIfOwnedAsync()));
    EXPECT_EQ(desktop.Clipboard, std::nullopt);
    EXPECT_FALSE(AwaitInTest(clipboard.ClearIfOwnedAsync()));
}

// Built before the window exists, the clipboard must not stay bound to the do-nothing service: it would
// report every copy as done while nothing reached the clipboard.
TEST_F(SensitiveClipboardTest, UsesTheDialogServiceInForceAtEachCopy)
{
    IDialogService *current = &NullDialogService::Instance();
    SensitiveClipboard late([&current]() -> IDialogService & { return *current; }, [] { return 30; }, timer.Call());
    current = &desktop;
    AwaitInTest(late.CopyAsync(QStringLiteral("copied"), false));
    EXPECT_EQ(desktop.Clipboard, QStringLiteral("copied"));
}

TEST_F(SensitiveClipboardTest, ANullTextIsRefusedAndNothingIsCopied)
{
    EXPECT_THROW(Copy(QString(), true), quorin::core::ArgumentNullException);
    EXPECT_EQ(desktop.Clipboard, std::nullopt);
}

} // namespace
