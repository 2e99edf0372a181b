/*
 * Schedules work through QTimer::singleShot, which ties the call to context's thread and lifetime.
 */
#include "ui/services/DelayedCall.h"

#include <QTimer>

namespace quorin::ui::services {

DelayedCall UiTimer()
{
    return [](QObject *context, std::chrono::milliseconds delay, std::function<void()> work) {
        QTimer::singleShot(delay, context, std::move(work));
    };
}

} // namespace quorin::ui::services
