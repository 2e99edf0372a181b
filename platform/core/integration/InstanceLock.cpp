/*
 * Holds a file lock through an open descriptor that has one owner at a time. TryAcquire opens the
 * file and tries the lock without waiting; moves hand the descriptor on and leave -1 behind, which
 * the destructor, the assignment and Holds take as "nothing held".
 */
#include "platform/core/integration/InstanceLock.h"

#include "platform/core/Errors.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace quorin::core::platform {

std::optional<InstanceLock> InstanceLock::TryAcquire(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link.
    const int descriptor = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        ThrowForErrno(errno, QStringLiteral("Could not open the lock file %1:").arg(path));
    }
    // The object owns the descriptor before the lock is tried, so it is closed on the busy and the
    // error path too.
    InstanceLock lock(descriptor);
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
        return lock;
    }
    const int error = errno;
    if (error == EWOULDBLOCK) {
        return std::nullopt;
    }
    ThrowForErrno(error, QStringLiteral("Could not lock the file %1:").arg(path));
}

InstanceLock::InstanceLock(int descriptor)
    : m_descriptor(descriptor)
{
}

InstanceLock::InstanceLock(InstanceLock &&other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1))
{
}

InstanceLock &InstanceLock::operator=(InstanceLock &&other) noexcept
{
    if (this != &other) {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
        m_descriptor = std::exchange(other.m_descriptor, -1);
    }
    return *this;
}

InstanceLock::~InstanceLock()
{
    if (m_descriptor >= 0) {
        ::close(m_descriptor); // closing the last descriptor of the open file releases the lock
    }
}

bool InstanceLock::Holds(const QString &path) const
{
    struct stat locked {
    };
    struct stat named {
    };
    // Device and inode together identify a file, so a new file created under the same name does
    // not match the locked one.
    return m_descriptor >= 0 && ::fstat(m_descriptor, &locked) == 0
        && ::lstat(QFile::encodeName(path).constData(), &named) == 0 && locked.st_dev == named.st_dev
        && locked.st_ino == named.st_ino;
}

} // namespace quorin::core::platform
