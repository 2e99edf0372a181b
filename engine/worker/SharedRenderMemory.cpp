#include "engine/worker/SharedRenderMemory.h"

#include "platform/core/Errors.h"

#include <QByteArray>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quorin::pdfengine::worker {

namespace {

// A segment of ours carries this seal and no other file does, which is what Open checks.
constexpr int ourSeals = F_SEAL_SHRINK;

core::InvalidOperationException NotOurs()
{
    return core::InvalidOperationException(QStringLiteral("The render memory offered to the PDF worker is refused."));
}

} // namespace

SharedRenderMemory::SharedRenderMemory(int fd)
    : m_fd(fd)
{ }

SharedRenderMemory::~SharedRenderMemory()
{
    Unmap();
    ::close(m_fd);
}

std::unique_ptr<SharedRenderMemory> SharedRenderMemory::Create()
{
    const int fd = ::memfd_create("vellix-render", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        core::ThrowForErrno(errno, QStringLiteral("Could not create the render memory:"));
    }
    std::unique_ptr<SharedRenderMemory> memory(new SharedRenderMemory(fd));
    if (::fcntl(fd, F_ADD_SEALS, ourSeals) != 0) {
        core::ThrowForErrno(errno, QStringLiteral("Could not seal the render memory:"));
    }
    return memory;
}

std::unique_ptr<SharedRenderMemory> SharedRenderMemory::Open(qint64 pid, qint32 fd)
{
    if (pid != ::getppid() && pid != ::getpid()) {
        throw NotOurs();
    }
    const QByteArray path = "/proc/" + QByteArray::number(pid) + "/fd/" + QByteArray::number(fd);
    const int opened = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (opened < 0) {
        core::ThrowForErrno(errno, QStringLiteral("Could not open the render memory:"));
    }
    std::unique_ptr<SharedRenderMemory> memory(new SharedRenderMemory(opened));
    // Any file but a memfd fails F_GET_SEALS; a memfd of someone else lacks our seal.
    if (::fcntl(opened, F_GET_SEALS) != ourSeals) {
        throw NotOurs();
    }
    return memory;
}

char *SharedRenderMemory::Reserve(qsizetype bytes)
{
    struct stat status {
    };
    if (::fstat(m_fd, &status) != 0) {
        core::ThrowForErrno(errno, QStringLiteral("Could not read the render memory's size:"));
    }
    if (status.st_size < bytes && ::ftruncate(m_fd, bytes) != 0) {
        core::ThrowForErrno(errno, QStringLiteral("Could not grow the render memory:"));
    }
    return Map(bytes);
}

char *SharedRenderMemory::Map(qsizetype bytes)
{
    struct stat status {
    };
    if (::fstat(m_fd, &status) != 0) {
        core::ThrowForErrno(errno, QStringLiteral("Could not read the render memory's size:"));
    }
    if (status.st_size < bytes) {
        throw NotOurs();
    }
    if (m_data == nullptr || m_mapped != status.st_size) {
        Unmap();
        void *data = ::mmap(nullptr, static_cast<size_t>(status.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
        if (data == MAP_FAILED) {
            core::ThrowForErrno(errno, QStringLiteral("Could not map the render memory:"));
        }
        // Faulting megabytes of fresh memory in page by page costs as much as drawing the page (far more on a
        // virtual machine); one population call makes the mapping present at once, on both sides. Advice only:
        // an older system faults as before.
        (void)::madvise(data, static_cast<size_t>(status.st_size), MADV_POPULATE_WRITE);
        m_data = static_cast<char *>(data);
        m_mapped = status.st_size;
    }
    return m_data;
}

void SharedRenderMemory::Unmap() noexcept
{
    if (m_data != nullptr) {
        ::munmap(m_data, static_cast<size_t>(m_mapped));
        m_data = nullptr;
        m_mapped = 0;
    }
}

} // namespace quorin::pdfengine::worker
