/*
 * Reads whole files and copies one file over another, turning each Qt file error into one of the
 * core exceptions.
 */
#include "engine/ocr/OcrFiles_p.h"

#include "platform/core/Errors.h"
#include "platform/core/filesystem/AtomicFileWriter.h"

#include <QFile>

namespace quorin::pdfengine::ocr {

namespace {

// The file's existence is looked at only after opening has failed, to choose between the two
// exceptions.
void OpenForReading(QFile &file)
{
    if (file.open(QIODevice::ReadOnly)) {
        return;
    }
    if (!file.exists()) {
        throw core::FileNotFoundException(
            QStringLiteral("Could not find the file %1.").arg(file.fileName()), file.fileName());
    }
    throw core::IOException(QStringLiteral("Could not read the file %1: %2").arg(file.fileName(), file.errorString()));
}

} // namespace

QByteArray ReadFileBytes(const QString &path)
{
    QFile file(path);
    OpenForReading(file);
    QByteArray bytes = file.readAll();
    // readAll reports no failure itself and may return just the part it got, so the error state
    // decides whether the bytes count.
    if (file.error() != QFileDevice::NoError) {
        throw core::IOException(QStringLiteral("Could not read the file %1: %2").arg(path, file.errorString()));
    }
    return bytes;
}

void CopyReplacing(const QString &source, const QString &target)
{
    QFile input(source);
    OpenForReading(input);
    // AtomicFileWriter calls this with the device to fill. It ignores the stop token, so a copy
    // that has begun is not cancelled through it.
    const auto copy = [&input, &target](QIODevice &output, std::stop_token) {
        // Pieces of 1 MiB (1,048,576 bytes) keep a large model file from being held in memory
        // whole.
        constexpr qint64 chunk = 1 << 20;
        while (!input.atEnd()) {
            const QByteArray bytes = input.read(chunk);
            if (bytes.isEmpty() && input.error() != QFileDevice::NoError) {
                throw core::IOException(
                    QStringLiteral("Could not read the file %1: %2").arg(input.fileName(), input.errorString()));
            }
            // A short write counts as a failure too, since the rest of the piece would be lost.
            if (output.write(bytes) != bytes.size()) {
                throw core::IOException(
                    QStringLiteral("Could not write the file %1: %2").arg(target, output.errorString()));
            }
        }
    };
    core::filesystem::AtomicFileWriter::Write(target, copy, true);
}

} // namespace quorin::pdfengine::ocr
