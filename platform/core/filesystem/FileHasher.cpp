/*
 * Computes SHA-256 digests by feeding a stream block by block into one running hash and turning
 * the result into hex text. The path form opens the file and passes it to the stream form, and
 * both async forms do nothing but run these blocking functions through RunOnPool. Failures and
 * cancellation leave as exceptions, so no partial digest is returned.
 */
#include "platform/core/filesystem/FileHasher.h"

#include "platform/core/Errors.h"
#include "platform/core/RunOnPool.h"

#include <QCryptographicHash>
#include <QFile>

namespace quorin::core::filesystem::FileHasher {

namespace {

constexpr qint64 BufferSize = 65536;

} // namespace

QString Sha256(QIODevice &stream, const Progress &progress, std::stop_token stop)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray buffer(BufferSize, Qt::Uninitialized);
    // A sequential stream has no known length, so 0 stands for unknown and turns off the reports
    // inside the loop. A file of 100000 bytes read in blocks of 65536 and 34464 reports 0.65536,
    // then 1.0, and 1.0 once more after the loop.
    const qint64 expected = stream.isSequential() ? 0 : stream.size();
    qint64 total = 0;
    for (;;) {
        if (stop.stop_requested()) {
            throw OperationCanceledException();
        }
        const qint64 read = stream.read(buffer.data(), BufferSize);
        if (read < 0) {
            throw IOException(QStringLiteral("Could not read the data to hash: %1").arg(stream.errorString()));
        }
        if (read == 0) {
            break;
        }
        // Hash just the bytes this read delivered; the rest of the buffer is uninitialized or left
        // from the block before.
        hash.addData(QByteArrayView(buffer.constData(), read));
        total += read;
        if (expected > 0 && progress) {
            progress(static_cast<double>(total) / static_cast<double>(expected));
        }
    }
    if (progress) {
        progress(1.0);
    }
    return QString::fromLatin1(hash.result().toHex());
}

QString Sha256File(const QString &path, const Progress &progress, std::stop_token stop)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Existence is asked after the failed open, to tell a missing file from one that cannot be
        // opened.
        if (!file.exists()) {
            throw FileNotFoundException(QStringLiteral("Could not find file '%1'.").arg(path), path);
        }
        throw IOException(QStringLiteral("Could not open the file %1: %2").arg(path, file.errorString()));
    }
    return Sha256(file, progress, stop);
}

QCoro::Task<QString> Sha256Async(QString path, Progress progress, std::stop_token stop)
{
    co_return co_await RunOnPool([path, progress, stop] { return Sha256File(path, progress, stop); });
}

QCoro::Task<QString> Sha256Async(QIODevice *stream, Progress progress, std::stop_token stop)
{
    if (stream == nullptr) {
        throw ArgumentNullException(QStringLiteral("stream"));
    }
    co_return co_await RunOnPool([stream, progress, stop] { return Sha256(*stream, progress, stop); });
}

} // namespace quorin::core::filesystem::FileHasher
