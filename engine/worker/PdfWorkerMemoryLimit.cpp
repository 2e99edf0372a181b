/*
 * Carries a byte count over a process start and turns it into a kernel limit. Argument writes the
 * count as a prefix and decimal digits, Read finds and parses the same form in argv, and Apply
 * lowers RLIMIT_AS with the result. Writer and reader share the prefix and the MinimumBytes floor,
 * so whatever Argument returns, Read accepts.
 */
#include "engine/worker/PdfWorkerMemoryLimit.h"

#include "engine/worker/PdfWorkerProtocol.h"
#include "platform/core/Errors.h"

#include <sys/resource.h>

#include <cerrno>
#include <cstring>

namespace quorin::pdfengine::worker::PdfWorkerMemoryLimit {

QString Argument(qint64 bytes)
{
    if (bytes < MinimumBytes) {
        throw core::ArgumentOutOfRangeException(
            QStringLiteral("bytes"), QStringLiteral("The worker memory limit is too small."));
    }
    return QString::fromLatin1(PdfWorkerProtocol::MemoryLimitArgument) + QString::number(bytes);
}

std::optional<qint64> Read(int argc, const char *const *argv)
{
    const char *prefix = PdfWorkerProtocol::MemoryLimitArgument;
    const size_t prefixLength = std::strlen(prefix);
    // Starts at 1 because argv[0] is conventionally the program's name. The first argument with
    // the prefix decides.
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, prefixLength) != 0) {
            continue;
        }
        bool ok = false;
        // ok stays false for an empty rest, for trailing letters and for a number beyond qint64.
        const qint64 bytes = QByteArray(argv[i] + prefixLength).toLongLong(&ok);
        if (!ok || bytes < MinimumBytes) {
            throw core::InvalidDataException(QStringLiteral("The worker memory limit is not valid."));
        }
        return bytes;
    }
    return std::nullopt;
}

void Apply(qint64 bytes)
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0) {
        core::ThrowForErrno(errno, QStringLiteral("Could not read the worker memory limit:"));
    }
    // Both the soft and the hard limit, so that nothing the worker runs can lift it; a tighter limit already
    // in force stays.
    const auto wanted = static_cast<rlim_t>(bytes);
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > wanted) {
        limit.rlim_max = wanted;
    }
    // The soft limit may not exceed the hard one, or setrlimit fails. With 2 GiB wanted, hard 4
    // and soft 1 become hard 2 and soft 1.
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
    }
    if (::setrlimit(RLIMIT_AS, &limit) != 0) {
        core::ThrowForErrno(errno, QStringLiteral("Could not set the worker memory limit:"));
    }
}

} // namespace quorin::pdfengine::worker::PdfWorkerMemoryLimit
