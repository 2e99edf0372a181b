#include "engine/creation/PdfImageExport.h"

#include "platform/core/Errors.h"
#include "platform/core/filesystem/AtomicFileWriter.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace quorin::pdfengine::creation::PdfImageExport {

namespace {

// Opens (creating or truncating) the partial file for reading and writing.
int OpenPartial(const QString &partial)
{
    const QByteArray name = QFile::encodeName(partial);
    const int descriptor = ::open(name.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        core::ThrowForErrno(errno, QStringLiteral("Could not create the file %1:").arg(partial));
    }
    return descriptor;
}

} // namespace

void WriteAll(QIODevice &output, const QByteArray &data)
{
    if (output.write(data) != data.size()) {
        throw core::IOException(QStringLiteral("Could not write the file: %1").arg(output.errorString()));
    }
}

void WriteAtomic(const QString &path, const ContentWriter &write)
{
    if (!write) {
        throw core::ArgumentNullException(QStringLiteral("write"));
    }
    const QString partial = path + QStringLiteral(".partial");
    const int descriptor = OpenPartial(partial);
    {
        QFile file;
        if (!file.open(descriptor, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
            ::close(descriptor);
            throw core::IOException(QStringLiteral("Could not open the file %1.").arg(partial));
        }
        write(file);
        if (!file.flush()) {
            throw core::IOException(QStringLiteral("Could not write the file %1: %2").arg(partial, file.errorString()));
        }
        if (::fsync(descriptor) != 0) {
            core::ThrowForErrno(errno, QStringLiteral("Could not write the file %1:").arg(partial));
        }
    }
    core::filesystem::MoveReplace(partial, path);
}

} // namespace quorin::pdfengine::creation::PdfImageExport
