/*
 * Drives a real window through its close requests and checks when the gate asks, saves and lets
 * the window go. A close reaches the gate, which awaits the asker's task; the test then supplies
 * the answer and looks at visibility and the two counters. Answers must come after the question,
 * because a signal emitted with nobody waiting is lost.
 */
#include "ui/shell/WindowCloseGate.h"

#include "tests/support/TestSupport.h"
#include "tests/ui/QmlHarness.h"

#include <QQuickWindow>

#include <QCoro/QCoroSignal>

#include <gtest/gtest.h>

using quorin::ui::shell::WindowCloseGate;
using vellix::testing::AwaitInTest;
using vellix::testing::QmlHarness;

namespace {

// Plays the pages and the running-jobs question: counts how often it is asked and answers when the
// test says so.
class Asker : public QObject
{
    Q_OBJECT
public:
    int Asked = 0;

    // Counts the call at once, then suspends until the next Answered signal, whose argument
    // becomes the result.
    QCoro::Task<bool> AskAsync()
    {
        ++Asked;
        co_return co_await qCoro(this, &Asker::Answered);
    }
    void Answer(bool agreed)
    {
        Q_EMIT Answered(agreed);
        // Runs whatever the resumed coroutine has queued, so tests can check the window straight
        // after this call.
        QCoreApplication::processEvents();
    }

Q_SIGNALS:
    void Answered(bool agreed);
};

class WindowCloseGateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_view.LoadText("import QtQuick\nimport QtQuick.Window\nWindow { width: 800; height: 600 }");
        m_gate = std::make_unique<WindowCloseGate>(
            m_view.Window(), [this] { return m_asker.AskAsync(); }, [this] { ++m_saved; });
    }

    void RequestClose()
    {
        m_view.Window()->close();
        QCoreApplication::processEvents();
    }

    QmlHarness m_view;
    Asker m_asker;
    int m_saved = 0;
    // Declared last and so destroyed first: its callbacks use the asker and the save counter, and
    // it was given the harness's window.
    std::unique_ptr<WindowCloseGate> m_gate;
};

TEST_F(WindowCloseGateTest, TwoCloseRequestsAskOnce)
{
    RequestClose();
    // Arrives while the first question is still open, so it must not raise the count to 2.
    RequestClose();
    EXPECT_EQ(m_asker.Asked, 1);
    EXPECT_TRUE(m_view.Window()->isVisible()) << "the window waits for the answer";

    m_asker.Answer(true);

    EXPECT_FALSE(m_view.Window()->isVisible());
    EXPECT_EQ(m_saved, 1);
    EXPECT_TRUE(m_gate->IsConfirmed());
}

TEST_F(WindowCloseGateTest, RefusalKeepsTheWindowOpenAndSavesNothing)
{
    RequestClose();
    m_asker.Answer(false);

    EXPECT_TRUE(m_view.Window()->isVisible());
    EXPECT_EQ(m_saved, 0);

    RequestClose();
    EXPECT_EQ(m_asker.Asked, 2) << "a later close asks again";
    m_asker.Answer(true);
    EXPECT_FALSE(m_view.Window()->isVisible());
}

TEST_F(WindowCloseGateTest, AfterAConfirmedCloseNothingIsAskedAgain)
{
    // The task is held rather than awaited here: it has already started and asked, and awaiting it
    // before the answer is sent would leave nothing to resume it.
    auto first = m_gate->CloseAfterConfirmAsync();
    m_asker.Answer(true);
    EXPECT_TRUE(AwaitInTest(std::move(first)));

    m_view.Window()->show();
    // Nobody answers this time, so the task can only finish if the gate remembers the earlier
    // confirmation.
    EXPECT_TRUE(AwaitInTest(m_gate->CloseAfterConfirmAsync()));
    RequestClose();

    EXPECT_EQ(m_asker.Asked, 1);
    EXPECT_EQ(m_saved, 1);
}

TEST_F(WindowCloseGateTest, CloseAfterConfirmJoinsTheQuestionOnScreen)
{
    RequestClose();
    // The close request has already asked, so one answer must complete both the event's path and
    // this task, with a single save.
    auto programmatic = m_gate->CloseAfterConfirmAsync();
    m_asker.Answer(true);

    EXPECT_TRUE(AwaitInTest(std::move(programmatic)));
    EXPECT_EQ(m_asker.Asked, 1);
    EXPECT_EQ(m_saved, 1);
}

// Pages that agree at once answer before the close event that asked has returned; the window must
// still close then.
TEST(WindowCloseGateImmediateTest, AnAnswerGivenAtOnceStillClosesTheWindow)
{
    QmlHarness view;
    view.LoadText("import QtQuick\nimport QtQuick.Window\nWindow { width: 800; height: 600 }");
    int asked = 0;
    const WindowCloseGate gate(
        view.Window(),
        [&asked]() -> QCoro::Task<bool> {
            ++asked;
            co_return true;
        },
        [] {});

    view.Window()->close();
    view.Window()->close();
    QCoreApplication::processEvents();

    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(view.Window()->isVisible());
    EXPECT_TRUE(gate.IsConfirmed());
}

} // namespace

#include "WindowCloseGateTest.moc"
