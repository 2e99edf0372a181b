#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace lumivelle::exporting {

// What a task gave, or how it failed.
template <class T>
struct Outcome {
    std::optional<T> Value;
    std::exception_ptr Failure;
};

// Awaits task and keeps its failure instead of throwing it, so that the caller can await it through
// WhileAlive and tell the user about the failure only while it still exists.
template <class T>
[[nodiscard]] QCoro::Task<Outcome<T>> Caught(QCoro::Task<T> task)
{
    try {
        co_return Outcome<T> {co_await std::move(task), nullptr};
    } catch (...) {
        co_return Outcome<T> {std::nullopt, std::current_exception()};
    }
}

} // namespace lumivelle::exporting
