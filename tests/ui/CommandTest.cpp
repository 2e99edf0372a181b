/*
 * Checks how the synchronous and the asynchronous command decide whether to run, report their
 * state and pass on failures. The asynchronous actions wait on a QTimer that is never started: a
 * test emits its timeout by hand and then processes events, so it decides exactly when an action
 * goes on. Failures that no caller awaits end up in the process-wide SafetyNet handler, which a
 * recorder local to the test replaces and turns into text.
 */
#include "platform/core/Errors.h"
#include "tests/support/TestSupport.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/SafetyNet.h"

#include <QCoro/QCoroSignal>
#include "tests/ui/SignalCounter.h"
#include <QTimer>

#include <gtest/gtest.h>

using namespace quorin;
using quorin::ui::AsyncRelayCommand;
using quorin::ui::RelayCommand;
using quorin::ui::SafetyNet;

namespace {

// Collects what reaches the safety net during one test and restores the default handler afterwards.
class SafetyNetRecorder
{
public:
    SafetyNetRecorder()
    {
        // The handler captures this, so the recorder must stay at its address until the destructor
        // has replaced the handler.
        SafetyNet::SetHandler([this](std::exception_ptr failure, const QString &where) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception &e) {
                // Messages have the form "where: what"; the tests see the command's object name as
                // the where part, as in "saveCommand: boom".
                Messages.append(where + QStringLiteral(": ") + QString::fromUtf8(e.what()));
            }
        });
    }
    ~SafetyNetRecorder() { SafetyNet::SetHandler({}); }

    QStringList Messages;
};

// A coroutine the test releases by emitting the gate's timeout signal, so nothing depends on timing.
QCoro::Task<> WaitForGate(QTimer *gate)
{
    co_await qCoro(gate, &QTimer::timeout);
}

} // namespace

TEST(RelayCommandTest, RunsOnlyWhenAllowedAndRoutesFailuresToTheSafetyNet)
{
    SafetyNetRecorder net;
    bool allowed = false;
    QVariant received;
    RelayCommand command([&](const QVariant &parameter) { received = parameter; }, [&] { return allowed; });
    // The predicate still answers false, so the action must leave received as an invalid QVariant.
    command.Execute(42);
    EXPECT_FALSE(received.isValid()) << "a command that cannot execute must not run";

    vellix::testing::SignalCounter changed(&command, &RelayCommand::CanExecuteChanged);
    allowed = true;
    // The command can't see that the captured flag changed; the signal comes from this call.
    command.RaiseCanExecuteChanged();
    EXPECT_EQ(changed.count(), 1);
    command.execute(42); // the QML entry point
    EXPECT_EQ(received.toInt(), 42);

    RelayCommand failing([] { throw core::InvalidOperationException(QStringLiteral("boom")); });
    failing.setObjectName(QStringLiteral("saveCommand"));
    // The exception must stop inside Execute and arrive at the recorder instead of the caller.
    EXPECT_NO_THROW(failing.Execute());
    ASSERT_EQ(net.Messages.size(), 1);
    EXPECT_EQ(net.Messages.first(), QStringLiteral("saveCommand: boom"));
}

TEST(RelayCommandTest, AThrowingPredicateMeansCannotExecute)
{
    SafetyNetRecorder net;
    RelayCommand command([] {}, []() -> bool { throw core::InvalidOperationException(QStringLiteral("broken")); });
    EXPECT_FALSE(command.CanExecute());
    EXPECT_EQ(net.Messages.size(), 1);
}

TEST(AsyncRelayCommandTest, IsBusyWhileRunningAndRefusesASecondStart)
{
    SafetyNetRecorder net;
    QTimer gate;
    int started = 0;
    AsyncRelayCommand command([&](std::stop_token) -> QCoro::Task<> {
        ++started;
        co_await WaitForGate(&gate);
    });
    vellix::testing::SignalCounter busy(&command, &AsyncRelayCommand::IsBusyChanged);

    command.Execute();
    EXPECT_TRUE(command.IsBusy());
    EXPECT_FALSE(command.CanExecute());
    command.Execute();
    EXPECT_EQ(started, 1) << "a busy command must not start twice";

    // The braces build the private argument of QTimer's signal, which lets code outside the timer
    // emit it.
    Q_EMIT gate.timeout({});
    QCoreApplication::processEvents();
    EXPECT_FALSE(command.IsBusy());
    EXPECT_TRUE(command.CanExecute());
    // One change to busy and one back; the refused second Execute adds none.
    EXPECT_EQ(busy.count(), 2);
    EXPECT_TRUE(net.Messages.isEmpty());
}

TEST(AsyncRelayCommandTest, FailuresReachTheSafetyNetAndCancellationIsQuiet)
{
    SafetyNetRecorder net;
    QTimer gate;
    AsyncRelayCommand cancellable([&](std::stop_token stop) -> QCoro::Task<> {
        co_await WaitForGate(&gate);
        if (stop.stop_requested()) {
            throw core::OperationCanceledException();
        }
    });
    cancellable.Execute();
    // Cancelling comes before the gate opens, because the action looks at its stop token only
    // once, right after it resumes.
    cancellable.Cancel();
    Q_EMIT gate.timeout({});
    QCoreApplication::processEvents();
    EXPECT_TRUE(net.Messages.isEmpty()) << "cancelling is not a failure";
    EXPECT_FALSE(cancellable.IsBusy());

    AsyncRelayCommand failing([&](std::stop_token) -> QCoro::Task<> {
        co_await WaitForGate(&gate);
        throw core::IOException(QStringLiteral("disk full"));
    });
    // The name is set before the run because the recorded message is expected to start with it.
    failing.setObjectName(QStringLiteral("exportCommand"));
    failing.Execute();
    Q_EMIT gate.timeout({});
    QCoreApplication::processEvents();
    ASSERT_EQ(net.Messages.size(), 1);
    EXPECT_EQ(net.Messages.first(), QStringLiteral("exportCommand: disk full"));
    EXPECT_FALSE(failing.IsBusy()) << "a failed run must leave the command usable";
}

TEST(AsyncRelayCommandTest, ExecuteAsyncLetsTheCallerSeeTheFailure)
{
    AsyncRelayCommand failing([](std::stop_token) -> QCoro::Task<> {
        throw core::IOException(QStringLiteral("disk full"));
        // This line is never reached, but it makes the lambda a coroutine, so the exception is
        // stored in the task and surfaces when the task is awaited.
        co_return;
    });
    // No recorder is needed here: whoever awaits ExecuteAsync receives the exception itself.
    EXPECT_THROW(vellix::testing::AwaitInTest(failing.ExecuteAsync()), core::IOException);
    EXPECT_FALSE(failing.IsBusy());
}

TEST(AsyncRelayCommandTest, ACommandDestroyedWhileItsActionRunsIsNotTouched)
{
    SafetyNetRecorder net;
    QTimer gate;
    bool finished = false;
    auto *command = new AsyncRelayCommand([&](std::stop_token) -> QCoro::Task<> {
        co_await WaitForGate(&gate);
        finished = true;
    });
    command->Execute();
    // The action is suspended at the gate now. It must still run to its end when the gate opens,
    // without reporting to the deleted command.
    delete command;
    Q_EMIT gate.timeout({});
    QCoreApplication::processEvents();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(net.Messages.isEmpty());
}
