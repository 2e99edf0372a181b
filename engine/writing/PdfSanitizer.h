#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorin::pdfengine::writing::PdfSanitizer {

// Appends one incremental update that strips what a reader does not see but that can carry information
// or behaviour: document and page metadata, automatic actions, application private data, document
// JavaScript, embedded files (the document's list, and file attachment annotations with their pop-ups),
// and an open action that is anything but going to a destination. The new trailer drops the document
// information entry. The earlier revision still holds the removed parts, so
// the caller rewrites the result completely afterwards.
// An encrypted file is opened with password and the update is encrypted under the file's key. Throws
// PdfException (PasswordRequired) for an encrypted file without the right password and InvalidDataException
// when the file has no document catalog or cannot be read; nothing is produced on failure.
[[nodiscard]] QByteArray RemoveHidden(const QByteArray &pdf, const std::optional<QString> &password = std::nullopt);

// Appends one incremental update without the document's metadata: the document information entry and the
// XMP metadata of the catalog and of every page. Opening and failures as for RemoveHidden; the earlier
// revision still holds the metadata, so the caller rewrites the result completely afterwards.
[[nodiscard]] QByteArray RemoveMetadata(const QByteArray &pdf, const std::optional<QString> &password = std::nullopt);

} // namespace quorin::pdfengine::writing::PdfSanitizer
