/*
 * Tests the command layer: commands declared in a controller, their use from QML and the command
 * palette, and the helpers WhileAlive and ChangeTracker. SampleController declares three commands
 * that all end in Bump, so the run total shows which of them have run. Asynchronous steps wait on
 * the timeout signal of a timer that is never started; the tests emit that signal by hand and then
 * process events, so nothing depends on real time except one short timeout check.
 */
#include "tests/ui/QmlHarness.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/commands/ChangeTracker.h"
#include "ui/commands/FeatureController.h"
#include "ui/commands/PaletteEntries.h"
#include "ui/commands/WhileAlive.h"
#include "ui/shell/ShellCommand.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QQmlContext>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quorin::ui::commands;

namespace {

// A feature with one state property and a command of each kind; Flag enables the plain one.
class SampleController : public FeatureController
{
    Q_OBJECT
    Q_PROPERTY(int runs READ Runs NOTIFY RunsChanged)

public:
    explicit SampleController(QObject *parent = nullptr)
        : FeatureController(this, parent)
    {
        // The order counts, because tests address declarations by position: 0 is countCommand and
        // 2 is waitCommand. The second entry has a null id, which keeps it out of the palette.
        Declare({
            {"countCommand", "sample.count", "sample.count.title", "Ctrl+K", nullptr, [this] { return Flag; },
                Plain([this] { Bump(1); })},
            {"addCommand", nullptr, nullptr, nullptr, nullptr, {},
                WithParameter([this](const QVariant &by) { Bump(by.toInt()); })},
            {"waitCommand", "sample.wait", "sample.wait.title", nullptr, nullptr, {},
                Async([this]() -> QCoro::Task<> {
                    // The command counts as running until this signal arrives, and the bump comes
                    // only afterwards.
                    co_await qCoro(&Gate, &QTimer::timeout);
                    Bump(10);
                })},
        });
    }

    [[nodiscard]] int Runs() const { return m_runs; }

    // A plain member that announces nothing: after changing it, call RaiseCanExecute so that
    // bindings and palette entries pick up the new answer.
    bool Flag = false;
    QTimer Gate;

Q_SIGNALS:
    void RunsChanged();

private:
    // The commands add different amounts (1, the given parameter, 10), so a total identifies its
    // sources: pressing both buttons in the QML test gives 1 + 5 = 6.
    void Bump(int by)
    {
        m_runs += by;
        Q_EMIT RunsChanged();
    }

    int m_runs = 0;
};

QCoro::Task<int> AnswerWhenReleased(QTimer *gate)
{
    // A timeout emitted before this await begins is missed, so the task has to be started before
    // the gate is released.
    co_await qCoro(gate, &QTimer::timeout);
    co_return 42;
}

} // namespace

TEST(FeatureControllerTest, EachDeclarationIsACommandTheViewBindsByNameAndCannotReplace)
{
    SampleController controller;
    vellix::testing::QmlHarness harness;
    // The context property must exist before the text is loaded, as the bindings in it refer to
    // "feature" from the start.
    harness.Engine().rootContext()->setContextProperty(QStringLiteral("feature"), &controller);
    harness.LoadText(R"(
        import QtQuick
        Item {
            objectName: "root"
            property bool countEnabled: feature.countCommand.canExecute
            property int runs: feature.runs
            function press() { feature.countCommand.execute(); feature.addCommand.execute(5) }
            function replace() { feature.countCommand = null }
        }
    )");
    QObject *root = harness.Root();
    EXPECT_FALSE(root->property("countEnabled").toBool());

    controller.Flag = true;
    controller.RaiseCanExecute();
    EXPECT_TRUE(root->property("countEnabled").toBool()) << "the binding follows the enabling rule";

    QMetaObject::invokeMethod(root, "press");
    EXPECT_EQ(root->property("runs").toInt(), 6) << "the plain and the parameter command both ran";

    QMetaObject::invokeMethod(root, "replace");
    // The assignment from QML must leave the map entry pointing to the controller's own command.
    EXPECT_EQ(controller.value(QStringLiteral("countCommand")).value<QObject *>(), controller.Command("countCommand"));

    ASSERT_EQ(controller.Declarations().size(), 3U);
    EXPECT_STREQ(controller.Declarations()[0].Gesture, "Ctrl+K");
    EXPECT_EQ(controller.CommandAt(2), controller.Command("waitCommand"));
    EXPECT_EQ(controller.Command("missingCommand"), nullptr);
}

TEST(FeatureControllerTest, AnAsynchronousCommandIsUnavailableWhileItRuns)
{
    SampleController controller;
    auto *wait = qobject_cast<quorin::ui::AsyncRelayCommand *>(controller.Command("waitCommand"));
    ASSERT_NE(wait, nullptr);
    // Runs the coroutine up to its first await, so the command is already unavailable on the next
    // line.
    wait->Execute();
    EXPECT_FALSE(wait->CanExecute());
    // The braces build the private argument that QTimer::timeout carries, which lets a test emit
    // it. Processing events then completes whatever part of the resumption is queued.
    Q_EMIT controller.Gate.timeout({});
    QCoreApplication::processEvents();
    EXPECT_TRUE(wait->CanExecute());
    EXPECT_EQ(controller.Runs(), 10);
}

TEST(FeatureControllerTest, ThePaletteOffersTheCommandsWithAnIdAndRunsThemThroughTheController)
{
    SampleController controller;
    controller.Flag = true;
    const auto entries = PaletteEntries(controller);
    ASSERT_EQ(entries.size(), 2U) << "the command without an id is the view's alone";
    EXPECT_EQ(entries[0]->Id(), QStringLiteral("sample.count"));
    EXPECT_EQ(entries[0]->TitleKey(), QStringLiteral("sample.count.title"));
    EXPECT_EQ(entries[0]->DefaultGesture(), QStringLiteral("Ctrl+K"));
    EXPECT_TRUE(entries[0]->TryExecute());
    EXPECT_EQ(controller.Runs(), 1);

    // The entries are not rebuilt here: the one created while Flag was true must now refuse to
    // run.
    controller.Flag = false;
    controller.RaiseCanExecute();
    EXPECT_FALSE(entries[0]->TryExecute()) << "the entry follows the command's availability";
}

TEST(WhileAliveTest, GivesTheResultWhileTheOwnerLivesAndEndsQuietlyOnceItIsGone)
{
    QTimer gate;
    auto owner = std::make_unique<QObject>();
    std::optional<int> answer;
    bool ended = false;
    bool cancelled = false;
    auto run = [&](QObject *who) -> QCoro::Task<> {
        try {
            answer = co_await WhileAlive(who, AnswerWhenReleased(&gate));
        } catch (const quorin::core::OperationCanceledException &) {
            cancelled = true;
        }
        // Placed after the try block, so it is reached on both outcomes; only cancelled tells a
        // result from a cancellation.
        ended = true;
    };

    auto first = run(owner.get());
    Q_EMIT gate.timeout({});
    QCoreApplication::processEvents();
    EXPECT_TRUE(ended);
    EXPECT_EQ(answer, 42);

    answer.reset();
    ended = false;
    auto second = run(owner.get());
    // The owner goes while the inner task is still waiting, so its answer of 42 arrives with
    // nobody left to receive it.
    owner.reset();
    Q_EMIT gate.timeout({});
    QCoreApplication::processEvents();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(cancelled) << "the await ends as a cancellation";
    EXPECT_FALSE(answer.has_value()) << "nothing after the await ran";
}

// A task started through a callable may destroy its owner before it first suspends, or end at once: the
// owner is guarded before the task runs, so the await ends quietly once the owner is gone.
TEST(WhileAliveTest, AnOwnerGoneBeforeTheTaskFirstSuspendsEndsTheAwaitQuietly)
{
    struct Case {
        const char *Name;
        bool DestroysOwner;
        bool Suspends;
    };
    for (const Case &test : {Case {"destroys, then suspends", true, true}, Case {"destroys and ends", true, false},
             Case {"suspends", false, true}, Case {"ends at once", false, false}}) {
        SCOPED_TRACE(test.Name);
        QTimer gate;
        auto owner = std::make_unique<QObject>();
        auto answerOnBehalf = [&]() -> QCoro::Task<int> {
            if (test.DestroysOwner) {
                owner.reset();
            }
            // Without suspension the task is finished before the gate is signalled, and the
            // emission below has no listener.
            if (test.Suspends) {
                co_return co_await AnswerWhenReleased(&gate);
            }
            co_return 42;
        };
        std::optional<int> answer;
        bool cancelled = false;
        auto run = [&](QObject *who) -> QCoro::Task<> {
            try {
                answer = co_await WhileAlive(who, [&] { return answerOnBehalf(); });
            } catch (const quorin::core::OperationCanceledException &) {
                cancelled = true;
            }
        };

        auto running = run(owner.get());
        Q_EMIT gate.timeout({});
        QCoreApplication::processEvents();
        EXPECT_TRUE(running.isReady());
        // Only the loss of the owner decides the outcome; whether the task suspended must make no
        // difference.
        EXPECT_EQ(cancelled, test.DestroysOwner);
        EXPECT_EQ(answer, test.DestroysOwner ? std::nullopt : std::optional(42));
    }
}

TEST(ChangeTrackerTest, IdleWaitsForRunningChangesWithinItsTimeout)
{
    ChangeTracker tracker;
    EXPECT_TRUE(QCoro::waitFor(tracker.Idle(std::chrono::milliseconds(0))));

    // The change counts as running for as long as this token is held.
    ChangeTracker::Token running = tracker.Begin();
    EXPECT_FALSE(tracker.IsIdle());
    // waitFor keeps the event loop turning while it blocks, so the 20 ms timeout can fire and
    // yield false.
    EXPECT_FALSE(QCoro::waitFor(tracker.Idle(std::chrono::milliseconds(20)))) << "still running at the timeout";

    std::optional<bool> idle;
    auto waiting = [&]() -> QCoro::Task<> { idle = co_await tracker.Idle(std::chrono::seconds(60)); }();
    // Releasing the token is what ends the wait. The 60 second limit is far off, and running into
    // it would give false, not true.
    running.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(idle, true);
    EXPECT_TRUE(tracker.IsIdle());
}

#include "FeatureControllerTest.moc"
