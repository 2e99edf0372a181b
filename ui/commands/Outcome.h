#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

namespace quorin::ui::commands {

// What a task gave, or how it failed.
template <class T>
struct Outcome {
    std::optional<T> Value;
    std::exception_ptr Failure;
};

// How a task without a result failed; no failure when it succeeded.
template <>
struct Outcome<void> {
    std::exception_ptr Failure;
};

// Awaits task and keeps its failure instead of throwing it, so that the caller can await it through
// WhileAlive and tell the user about the failure only while it still exists.
template <class T>
[[nodiscard]] QCoro::Task<Outcome<T>> Caught(QCoro::Task<T> task)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            co_return Outcome<T> {nullptr};
        } else {
            co_return Outcome<T> {co_await std::move(task), nullptr};
        }
    } catch (...) {
        if constexpr (std::is_void_v<T>) {
            co_return Outcome<T> {std::current_exception()};
        } else {
            co_return Outcome<T> {std::nullopt, std::current_exception()};
        }
    }
}

} // namespace quorin::ui::commands
