#include "platform/core/filesystem/CheckedFileDevice.h"

#include "platform/core/Errors.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <utility>

namespace quorin::core::filesystem {

namespace {

// The test seam. armed spares every write of a normal run the lock.
std::atomic<bool> armed {false};

std::mutex &FaultSync()
{
    static std::mutex sync;
    return sync;
}

CheckedFileDevice::DiskFault &Fault()
{
    static CheckedFileDevice::DiskFault fault;
    return fault;
}

// The errno value the seam asks for at a step of the file standing in for target, or 0.
int Injected(DiskStep step, const QString &target)
{
    if (!armed.load(std::memory_order_acquire)) {
        return 0;
    }
    const std::lock_guard lock(FaultSync());
    return Fault() ? Fault()(step, target) : 0;
}

// Hands all of data to the descriptor; the errno value of a failure, or 0.
int WriteAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        data += written;
        size -= written;
    }
    return 0;
}

[[noreturn]] void ThrowWriteFailure(int error, const QString &target)
{
    ThrowForWriteErrno(error, target, QStringLiteral("Could not write the file %1:").arg(target));
}

} // namespace

CheckedFileDevice::CheckedFileDevice(const QString &path, QString target)
    : m_path(path)
    , m_target(std::move(target))
{
    m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        ThrowForWriteErrno(errno, m_target, QStringLiteral("Could not create the file %1:").arg(path));
    }
    m_buffer.reserve(BufferBytes);
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

CheckedFileDevice::~CheckedFileDevice()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void CheckedFileDevice::ThrowIfFailed() const
{
    if (m_error != 0) {
        ThrowWriteFailure(m_error, m_target);
    }
}

void CheckedFileDevice::Finish()
{
    if (m_fd >= 0 && Drain()) {
        int error = Injected(DiskStep::Sync, m_target);
        if (error == 0 && ::fsync(m_fd) != 0) {
            error = errno;
        }
        if (error != 0) {
            Fail(error);
        }
    }
    if (m_fd >= 0) {
        int error = Injected(DiskStep::Close, m_target);
        // On Linux the descriptor is gone even when close reports EINTR; any other error means that
        // written data may be lost (a network file system reports a failed write-back here).
        if (::close(std::exchange(m_fd, -1)) != 0 && errno != EINTR && error == 0) {
            error = errno;
        }
        if (error != 0) {
            Fail(error);
        }
    }
    QIODevice::close();
    ThrowIfFailed();
}

void CheckedFileDevice::SetDiskFaultForTests(DiskFault fault)
{
    const std::lock_guard lock(FaultSync());
    armed.store(static_cast<bool>(fault), std::memory_order_release);
    Fault() = std::move(fault);
}

qint64 CheckedFileDevice::readData(char *, qint64)
{
    return -1; // opened for writing only
}

qint64 CheckedFileDevice::writeData(const char *data, qint64 size)
{
    if (m_error != 0 || m_fd < 0) {
        return -1;
    }
    m_buffer.append(data, static_cast<qsizetype>(size));
    if (m_buffer.size() >= BufferBytes && !Drain()) {
        return -1;
    }
    return size;
}

bool CheckedFileDevice::Drain()
{
    if (m_error != 0) {
        return false;
    }
    if (m_buffer.isEmpty()) {
        return true;
    }
    int error = Injected(DiskStep::Write, m_target);
    if (error == 0) {
        error = WriteAll(m_fd, m_buffer.constData(), m_buffer.size());
    }
    m_buffer.resize(0); // keeps the allocation for the next piece
    return error == 0 || Fail(error);
}

bool CheckedFileDevice::Fail(int error)
{
    if (m_error == 0) {
        m_error = error;
        try {
            ThrowWriteFailure(error, m_target);
        } catch (const Exception &failure) {
            // Writers that report a failed write by the device's text tell the same sentence.
            setErrorString(failure.Message());
        }
    }
    return false;
}

} // namespace quorin::core::filesystem
