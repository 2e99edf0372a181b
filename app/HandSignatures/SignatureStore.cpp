/*
 * Loads the saved signatures from one file and writes them back through a background task. The two
 * directions are tied by m_replaceable: Load decides whether the file on disk may be replaced, and
 * SaveAsync refuses to write until it may. Parsing and serialising run on the calling thread, and
 * only the write goes to the pool.
 */
#include "app/HandSignatures/SignatureStore.h"

#include "app/HandSignatures/SignatureJson.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Errors.h"
#include "platform/core/RunOnPool.h"
#include "platform/core/filesystem/AtomicFileWriter.h"
#include "platform/core/filesystem/SetAside.h"
#include "platform/core/logging/Logging.h"

#include <QDir>
#include <QFile>

namespace lumivelle::signing {

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw quorin::core::IOException(QStringLiteral("The saved signatures could not be read."));
    }
    QByteArray bytes = file.readAll();
    // readAll has no failure result of its own, so a read that broke off partway shows only in the
    // file's error state.
    if (file.error() != QFileDevice::NoError) {
        throw quorin::core::IOException(QStringLiteral("The saved signatures could not be read."));
    }
    return bytes;
}

} // namespace

SignatureStore::SignatureStore(QString folder, std::shared_ptr<quorin::core::ILogger> logger)
    : m_folder(std::move(folder))
    , m_logger(std::move(logger))
{ }

QString SignatureStore::FilePath() const
{
    return QDir(m_folder).filePath(QString::fromLatin1(FileName));
}

std::vector<HandSignature> SignatureStore::Load()
{
    const QString path = FilePath();
    if (!QFile::exists(path)) {
        m_replaceable = true;
        return {};
    }
    try {
        std::vector<HandSignature> signatures = SignatureJson::Parse(ReadAll(path));
        m_replaceable = true;
        return signatures;
    } catch (const quorin::core::FormatException &) {
        // The flag follows the move: if the damaged file is still in place, a later save must not
        // write over it.
        m_replaceable = SetAside();
    } catch (const quorin::core::IOException &) {
        m_replaceable = SetAside();
    }
    return {};
}

bool SignatureStore::SetAside()
{
    const QString path = FilePath();
    QString aside;
    try {
        aside = quorin::core::filesystem::SetAside(path);
    } catch (const quorin::core::IOException &error) {
        m_logger->Warning(error, u"The saved signatures could not be read, nor moved aside from {Path}", path);
        return false;
    }
    m_logger->Warning(u"The saved signatures could not be read; the file was moved to {Path}", aside);
    return true;
}

QCoro::Task<> SignatureStore::SaveAsync(std::vector<HandSignature> signatures)
{
    // The flag starts false, so a save with no earlier Load examines the file first. After a
    // failed move this also tries the move again.
    if (!m_replaceable) {
        (void)Load(); // sets the file aside when it turns out unreadable
        if (!m_replaceable) {
            throw quorin::core::IOException(
                QStringLiteral("The saved signatures could not be read, so they were not replaced."));
        }
    }
    // Twelve signatures become the first ten. The list is a parameter taken by value, so the
    // caller's own is not shortened.
    if (signatures.size() > std::size_t(Max)) {
        signatures.resize(Max);
    }
    const QByteArray bytes = SignatureJson::Serialize(signatures);
    // The lambda holds copies of the folder, path and bytes instead of the store, so the pool
    // thread shares no members with the UI thread.
    co_await quorin::core::RunOnPool([folder = m_folder, path = FilePath(), bytes] {
        quorin::core::CreatePrivateFolder(folder);
        quorin::core::filesystem::AtomicFileWriter::Write(
            path,
            [&bytes](QIODevice &output, std::stop_token) {
                // A short write must throw, or a cut-off file would pass for a complete one.
                if (output.write(bytes) != bytes.size()) {
                    throw quorin::core::IOException(QStringLiteral("The saved signatures could not be written."));
                }
            },
            true);
    });
}

} // namespace lumivelle::signing
