/*
 * Turns a caught exception into an error record and writes such a record as one line of text.
 * FromException refuses a null pointer.
 */
#include "platform/core/OperationError.h"

#include "platform/core/Errors.h"

namespace quorin::core {

OperationError OperationError::FromException(const QString &code, const std::exception *ex, bool canRetry)
{
    if (ex == nullptr) {
        throw ArgumentNullException(QStringLiteral("ex"));
    }
    // The values are positional and must follow the order of the members.
    return OperationError {code, ExceptionMessage(*ex), ExceptionTypeName(*ex), std::nullopt, canRetry, std::nullopt};
}

QString OperationError::ToString() const
{
    // A detail that is not set prints as empty text.
    const auto text = [](const std::optional<QString> &value) { return value.value_or(QString()); };
    return QStringLiteral(
        "OperationError { Code = %1, WhatHappened = %2, LikelyCause = %3, Remedy = %4, CanRetry = %5, "
        "DetailsLocation = %6 }")
        .arg(Code, WhatHappened, text(LikelyCause), text(Remedy),
            CanRetry ? QStringLiteral("True") : QStringLiteral("False"), text(DetailsLocation));
}

} // namespace quorin::core
