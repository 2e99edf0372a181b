/*
 * Counts running changes through shared tokens: when the last copy of a token goes, the count
 * drops, and reaching zero wakes the coroutines waiting in Idle.
 */
#include "ui/commands/ChangeTracker.h"

#include <QPointer>

#include <QCoro/QCoroSignal>

namespace quorin::ui::commands {

ChangeTracker::ChangeTracker(QObject *parent)
    : QObject(parent)
{ }

ChangeTracker::Token ChangeTracker::Begin()
{
    ++m_running;
    // A shared_ptr made from null still runs its deleter, and the QPointer covers a token that
    // outlives the tracker.
    return Token(nullptr, [tracker = QPointer(this)](void *) {
        if (tracker) {
            tracker->End();
        }
    });
}

void ChangeTracker::End()
{
    if (--m_running == 0) {
        Q_EMIT BecameIdle();
    }
}

QCoro::Task<bool> ChangeTracker::Idle(std::chrono::milliseconds timeout)
{
    if (IsIdle()) {
        co_return true;
    }
    const auto ended = co_await qCoro(this, &ChangeTracker::BecameIdle, timeout);
    co_return ended.has_value();
}

} // namespace quorin::ui::commands
