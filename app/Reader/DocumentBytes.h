#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorin::pdfengine::worker {
class IRemotePdfDocument;
}

namespace lumivelle::reader {

// The whole file at path, for the signer and the validator, which read a document in one piece; an
// IOException when it cannot be read.
[[nodiscard]] QByteArray ReadDocumentBytes(const QString &path);

// The password a reader of the document's file needs: the one it was opened with when it is encrypted
// (empty for one that only restricts permissions, or that opened without one), none otherwise.
[[nodiscard]] std::optional<QString> OpeningPassword(const quorin::pdfengine::worker::IRemotePdfDocument &document);

} // namespace lumivelle::reader
