#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace quorin::core {

// A failed operation described for a user: what happened, the likely cause, a remedy, whether a
// retry may help and where the details are.
struct OperationError {
    QString Code;
    QString WhatHappened;
    std::optional<QString> LikelyCause;
    std::optional<QString> Remedy;
    bool CanRetry = false;
    std::optional<QString> DetailsLocation;

    // Fills the record from a caught error: its message, and its class name as the likely cause.
    [[nodiscard]] static OperationError FromException(const QString &code, const std::exception *ex, bool canRetry);

    [[nodiscard]] QString ToString() const;
    friend bool operator==(const OperationError &, const OperationError &) = default;
};

} // namespace quorin::core
