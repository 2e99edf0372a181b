/*
 * Checks how work and failures travel to the UI thread, and that failures end in the SafetyNet
 * handler rather than in the event loop. The fixture installs a handler that records every failure
 * it receives in m_deliveries. Tests that post or report look at the results before or after
 * calling processEvents themselves, because queued work runs only while events are processed. The
 * test bodies run on the application's thread, which counts as the UI thread here.
 */
#include "platform/core/Errors.h"
#include "ui/SafetyNet.h"
#include "ui/UiDispatcher.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

using namespace quorin;

namespace {

struct Delivery {
    QString Where;
    QString Message;
    bool OnUiThread = false;
};

class UiDispatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ui::SafetyNet::SetHandler([this](std::exception_ptr failure, const QString &where) {
            Delivery delivery{where, {}, QThread::currentThread() == QCoreApplication::instance()->thread()};
            try {
                // An exception_ptr cannot be read directly; rethrowing it is the way to reach the
                // message.
                std::rethrow_exception(failure);
            } catch (const std::exception &e) {
                delivery.Message = QString::fromUtf8(e.what());
            }
            m_deliveries.push_back(delivery);
        });
    }
    // The handler captures the fixture, so it must be removed before the fixture is destroyed, or
    // a later report would write into a dead list.
    void TearDown() override { ui::SafetyNet::SetHandler({}); }

    std::vector<Delivery> m_deliveries;
};

TEST_F(UiDispatcherTest, WorkPostedFromAnotherThreadRunsOnTheUiThreadAndItsFailureIsCaught)
{
    bool ranOnUiThread = false;
    // A plain thread: waiting on a QtConcurrent task may run it on the waiting thread instead.
    std::thread([&ranOnUiThread] {
        ui::PostToUiThread([&ranOnUiThread] {
            ranOnUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        });
        ui::PostToUiThread([] { throw core::IOException(QStringLiteral("lost")); }, QStringLiteral("refresh"));
    }).join();
    // The join guarantees that both posts have been made by now, so false means queued, not late.
    EXPECT_FALSE(ranOnUiThread) << "posted work must wait for the UI thread's event loop";

    QCoreApplication::processEvents();
    EXPECT_TRUE(ranOnUiThread);
    ASSERT_EQ(m_deliveries.size(), 1u);
    EXPECT_EQ(m_deliveries[0].Where, QStringLiteral("refresh"));
    EXPECT_EQ(m_deliveries[0].Message, QStringLiteral("lost"));
}

TEST_F(UiDispatcherTest, AFailureReportedOnAnotherThreadReachesTheHandlerOnTheUiThread)
{
    std::thread([] {
        ui::SafetyNet::Report(std::make_exception_ptr(core::TimeoutException(QStringLiteral("slow"))),
                              QStringLiteral("worker"));
    }).join();
    // An empty list shows that the report was queued and not handled on the worker thread.
    EXPECT_TRUE(m_deliveries.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(m_deliveries.size(), 1u);
    EXPECT_TRUE(m_deliveries[0].OnUiThread);
}

TEST_F(UiDispatcherTest, AGuardedSlotKeepsItsFailureOutOfTheEventLoop)
{
    auto sender = std::make_unique<QObject>();
    const QObject *received = nullptr;
    QObject::connect(sender.get(), &QObject::destroyed,
                     ui::GuardedSlot(QStringLiteral("cleanup"), [&received](QObject *gone) {
                         received = gone;
                         throw core::InvalidDataException(QStringLiteral("bad state"));
                     }));
    // Saved first because reset empties the pointer; afterwards the value serves only as an
    // address to compare.
    const QObject *expected = sender.get();
    // The destructor emits destroyed directly, so the slot has already run when this returns and
    // no event processing is needed.
    sender.reset();
    EXPECT_EQ(received, expected) << "the slot receives the signal's arguments";
    ASSERT_EQ(m_deliveries.size(), 1u);
    EXPECT_EQ(m_deliveries[0].Where, QStringLiteral("cleanup"));
    EXPECT_EQ(m_deliveries[0].Message, QStringLiteral("bad state"));
}

TEST_F(UiDispatcherTest, WorkForAContextThatDiedIsDropped)
{
    bool ran = false;
    auto context = std::make_unique<QObject>();
    ui::PostTo(context.get(), [&ran] { ran = true; });
    // The context dies while its work is still queued, so processing events afterwards must not
    // run it.
    context.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

} // namespace
