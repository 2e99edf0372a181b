/*
 * Reads a document's file whole into memory and works out which password, if any, is needed to
 * read that file again.
 */
#include "app/Reader/DocumentBytes.h"

#include "engine/worker/IRemotePdfDocument.h"
#include "platform/core/Errors.h"

#include <QFile>

namespace lumivelle::reader {

QByteArray ReadDocumentBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw quorin::core::IOException(QStringLiteral("The document could not be read: %1").arg(file.errorString()));
    }
    QByteArray bytes = file.readAll();
    // readAll reports no failure of its own and returns what it got so far, so only this check
    // tells a broken read from a complete or an empty file.
    if (file.error() != QFileDevice::NoError) {
        throw quorin::core::IOException(QStringLiteral("The document could not be read: %1").arg(file.errorString()));
    }
    return bytes;
}

std::optional<QString> OpeningPassword(const quorin::pdfengine::worker::IRemotePdfDocument &document)
{
    if (!document.Info().IsEncrypted) {
        return std::nullopt;
    }
    return document.Password().value_or(QString());
}

} // namespace lumivelle::reader
