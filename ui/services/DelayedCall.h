#pragma once

#include <chrono>
#include <functional>

class QObject;

namespace quorin::ui::services {

// Runs work once after a delay on the thread of context, and not at all when context dies first. The
// shell's toast and clipboard timers go through it so tests can drive time themselves.
using DelayedCall = std::function<void(QObject *context, std::chrono::milliseconds delay, std::function<void()> work)>;

// A one-shot UI-thread timer.
[[nodiscard]] DelayedCall UiTimer();

} // namespace quorin::ui::services
