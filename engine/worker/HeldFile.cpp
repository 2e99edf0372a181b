#include "engine/worker/HeldFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorin::pdfengine::worker {

HeldFile::HeldFile(const QString &path)
{
    // Without blocking: opening a FIFO for reading would otherwise wait for a writer.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        return;
    }
    struct stat status {
    };
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return;
    }
    m_descriptor = descriptor;
}

HeldFile::~HeldFile()
{
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
    }
}

QString HeldFile::ProcessPath() const
{
    return m_descriptor < 0 ? QString() : QStringLiteral("/proc/%1/fd/%2").arg(::getpid()).arg(m_descriptor);
}

} // namespace quorin::pdfengine::worker
