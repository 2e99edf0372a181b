/*
 * Names update failures for the log and builds the exception that carries one with its cause.
 */
#include "platform/updates/UpdateException.h"

namespace quorin::core::updates {

QString FailureName(UpdateFailure failure)
{
    // Indexed by the enum's value, so the order must match UpdateFailure: 3 gives "BadDownload", 7
    // gives "7".
    static const char *const names[] = {
        "Network", "BadSignature", "BadFeed", "BadDownload", "InstallFailed", "InstallCancelled", "NotWritable"};
    const auto index = qsizetype(failure);
    return index >= 0 && index < qsizetype(std::size(names)) ? QString::fromLatin1(names[index])
                                                              : QString::number(index);
}

UpdateException::UpdateException(UpdateFailure failure, const QString &message, std::exception_ptr inner)
    : Exception(message)
    , m_failure(failure)
    , m_inner(std::move(inner))
{ }

} // namespace quorin::core::updates
