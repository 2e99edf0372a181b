#pragma once

#include "platform/core/Errors.h"

#include <exception>

namespace quorin::core::updates {

enum class UpdateFailure : qint32 {
    Network = 0,
    BadSignature = 1,
    BadFeed = 2,
    BadDownload = 3,
    InstallFailed = 4,
    InstallCancelled = 5,
    NotWritable = 6,
};

// "Network", "BadSignature", … as the log names the kind.
[[nodiscard]] QString FailureName(UpdateFailure failure);

// A foreseen failure of checking, downloading or installing an update; the kind decides what the user reads.
class UpdateException : public Exception
{
public:
    UpdateException(UpdateFailure failure, const QString &message, std::exception_ptr inner = nullptr);

    [[nodiscard]] UpdateFailure Failure() const noexcept { return m_failure; }
    [[nodiscard]] const std::exception_ptr &Inner() const noexcept { return m_inner; }

private:
    UpdateFailure m_failure;
    std::exception_ptr m_inner;
};

} // namespace quorin::core::updates
