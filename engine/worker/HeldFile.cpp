/*
 * Keeps one descriptor open for the object's life and replaces the path given with a /proc path to
 * that descriptor.
 */
#include "engine/worker/HeldFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorin::pdfengine::worker {

HeldFile::HeldFile(const QString &path)
    : m_path(path)
{
    // Without blocking: opening a FIFO for reading would otherwise wait for a writer.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        return;
    }
    struct stat status {
    };
    // Asked of the descriptor, not the path, so the file checked is the file held.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return;
    }
    // Earlier returns leave -1 and the path given.
    m_descriptor = descriptor;
    m_path = QStringLiteral("/proc/%1/fd/%2").arg(::getpid()).arg(m_descriptor);
}

HeldFile::~HeldFile()
{
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
    }
}

} // namespace quorin::pdfengine::worker
