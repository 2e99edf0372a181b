#pragma once

#include <exception>
#include <functional>

namespace quorin::core::diagnostics {

// Receives failures of background work whose result nobody waits for. The crash monitor installs one
// that writes a crash report; without a receiver such failures are dropped.
using UnobservedFailureHandler = std::function<void(const std::exception &)>;

// Replaces the process-wide receiver; thread-safe.
void SetUnobservedFailureHandler(UnobservedFailureHandler handler);

// Hands one unobserved failure to the receiver. A failure that is not a std::exception is dropped;
// so is anything the receiver itself throws, since there is no one left to tell.
void ReportUnobservedFailure(const std::exception_ptr &failure);

// Runs work on the global thread pool with nobody waiting for it. A failure goes to
// ReportUnobservedFailure instead of vanishing, and does not end the process. The work must capture
// values and shared pointers only: it may outlive whoever started it.
void RunDetachedOnPool(std::function<void()> work);

} // namespace quorin::core::diagnostics
