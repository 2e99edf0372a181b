#include "engine/creation/PdfImageExport.h"

#include "platform/core/Errors.h"
#include "platform/core/filesystem/AtomicFileWriter.h"

#include <QIODevice>

namespace quorin::pdfengine::creation::PdfImageExport {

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
    // The shared writer names its temporary file uniquely beside the target and removes it on failure, so
    // two writers of one path never share a partial file and nothing is left behind.
    core::filesystem::AtomicFileWriter::Write(
        path, [&write](QIODevice &output, std::stop_token) { write(output); }, true);
}

} // namespace quorin::pdfengine::creation::PdfImageExport
